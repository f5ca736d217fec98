#pragma once
// Image cuts: named rectangles of bitmaps (resource section 4), drawn opaque, colour-keyed,
// or by the screen's cel-draw handler when special. One list for the whole run.
#include <cstddef>
#include <cstdint>
#include <vector>

class xcResFile;

struct xcCut {
    int32_t id = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t keyed = 0;
    int32_t special = 0;
    int32_t bitmapId = 0;

    void xGetSize(int32_t& w, int32_t& h) const {
        w = width;
        h = height;
    }
    // At the view-relative (x, y); elementId < 0 stands for the cut's own id.
    void xDraw(int32_t x, int32_t y, int32_t elementId) const;
};

class xcCutList {
public:
    // Every entry 1 .. count - 1 of section 4: 0, xk_ERROR_NOCUTSECTION, or
    // xk_ERROR_CUTNOTFOUND when an entry cannot be read (the cuts before it stay).
    int16_t xInit(xcResFile& resources);
    // The first cut with this id, or null. Stays valid until the list is cleared.
    const xcCut* xFind(int32_t id) const;
    void xAdd(const xcCut& cut) { cuts_.push_back(cut); }
    void xClear() { cuts_.clear(); }
    size_t xCount() const { return cuts_.size(); }

private:
    std::vector<xcCut> cuts_;
};

// The engine's cut list while the engine objects hold it; null otherwise.
extern xcCutList* xCutList;
const xcCut* xFindCut(int32_t id);
