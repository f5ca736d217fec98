/*
 * Owns the bitmap records that display code looks up by id. xInit fills the list from the resource
 * section and loads the flagged bitmaps at once. Each record is its own heap object, so a pointer
 * from xFind stays valid while the list grows, until xClear or the destructor frees it. Searches
 * are linear and return the first match in insertion order, so with duplicate ids the earliest
 * record wins.
 */
#include "engine/display/xcBmapList.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"

xcBmapList* xBmapList = nullptr;

xcBmap* xFindBmap(int32_t id) { return xBmapList != nullptr ? xBmapList->xFind(id) : nullptr; }

xcBmapList::~xcBmapList() { xClear(); }

void xcBmapList::xClear() {
    xUnloadAll();
    bitmaps_.clear();
}

int16_t xcBmapList::xInit(xcResFile& resources) {
    xcResSectionHeader header;
    if (resources.xFindSection(xk_RES_BITMAPS, 0, &header) == 0) return xk_ERROR_NOBMAPSECTION;
    xDebugPrintf(10, "xcBmapList::xInit: %d bitmaps\n", static_cast<int>(header.count));
    // An unreadable entry ends the loop with an error, but the records added before it stay in the
    // list.
    for (int32_t i = 1; i < header.count; ++i) {
        uint8_t raw[xk_RES_BITMAP_ENTRY_SIZE];
        if (resources.xReadEntry(xk_RES_BITMAPS, 0, i, raw, xk_RES_BITMAP_ENTRY_SIZE) == 0) {
            xDebugText(0, "xcBmapList::xInit: xk_ERROR_BMAPNOTFOUND\n");
            return xk_ERROR_BMAPNOTFOUND;
        }
        xcResBitmapEntry entry;
        entry.xDecode(raw);
        xAdd(entry.id, entry.fileName, entry.pathPrefix, entry.colourKey, entry.width, entry.height, entry.group);
        if (entry.preload != 0) {
            if (xcBmap* bitmap = xFind(entry.id)) bitmap->xLoad(0);
        }
    }
    return xk_OK;
}

xcBmap& xcBmapList::xAdd(int32_t id, const char* name, int32_t prefixId, int32_t colourKey, int32_t width,
                         int32_t height, int32_t group) {
    auto bitmap = std::make_unique<xcBmap>();
    bitmap->xSetup(id, name, prefixId, colourKey, width, height, group);
    bitmaps_.push_back(std::move(bitmap));
    // The local pointer is null after the move, so the reference has to come from the vector.
    return *bitmaps_.back();
}

xcBmap* xcBmapList::xFind(int32_t id) {
    for (auto& bitmap : bitmaps_)
        if (bitmap->xGetId() == id) return bitmap.get();
    return nullptr;
}

xcBmap* xcBmapList::xFindLoadedInGroup(int32_t group) {
    for (auto& bitmap : bitmaps_)
        if (bitmap->xGetGroup() == group && bitmap->xIsLoaded()) return bitmap.get();
    return nullptr;
}

void xcBmapList::xUnloadAll() {
    for (auto& bitmap : bitmaps_) bitmap->xUnload();
}
