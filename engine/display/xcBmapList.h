#pragma once
// Every bitmap the resource file describes (section 2), found by id and loaded on first use.
#include "engine/display/xcBmap.h"

#include <cstdint>
#include <memory>
#include <vector>

class xcDirectDraw;
class xcResFile;

class xcBmapList {
public:
    xcBmapList() = default;
    // Unloads every loaded bitmap, then frees the list.
    ~xcBmapList();
    xcBmapList(const xcBmapList&) = delete;
    xcBmapList& operator=(const xcBmapList&) = delete;

    void xSetDisplay(xcDirectDraw* display) { display_ = display; }
    xcDirectDraw* xGetDisplay() const { return display_; }

    // Builds the list from section 2 (entry 0 is not used); preloads flagged bitmaps.
    // 0, xk_ERROR_NOBMAPSECTION or xk_ERROR_BMAPNOTFOUND.
    int16_t xInit(xcResFile& resources);
    // Appends a record (the engine's own bitmaps, tools and tests).
    xcBmap& xAdd(int32_t id, const char* name, int32_t prefixId, int32_t colourKey, int32_t width, int32_t height,
                 int32_t group);

    xcBmap* xFind(int32_t id);
    xcBmap* xFindLoadedInGroup(int32_t group);
    void xUnloadAll();
    void xClear();
    size_t xCount() const { return bitmaps_.size(); }

private:
    xcDirectDraw* display_ = nullptr;
    std::vector<std::unique_ptr<xcBmap>> bitmaps_;
};

// The engine's one bitmap list while the display objects hold it; null otherwise.
extern xcBmapList* xBmapList;
// The bitmap of that id in the global list, or null.
xcBmap* xFindBmap(int32_t id);
