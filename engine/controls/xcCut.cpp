/*
 * Loads image cuts from the resource file into one list and draws them, looking the bitmap up at
 * each draw. Special cuts go to the screen stack's cel-draw call instead.
 */
#include "engine/controls/xcCut.h"

#include "engine/core/xErrors.h"
#include "engine/core/xcResFile.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"

xcCutList* xCutList = nullptr;

const xcCut* xFindCut(int32_t id) { return xCutList != nullptr ? xCutList->xFind(id) : nullptr; }

void xcCut::xDraw(int32_t x, int32_t y, int32_t elementId) const {
    xcScreenBusy busy;
    // Only the cel-draw call uses elementId; it also gets the cut's own id, so the two can differ
    // there.
    if (elementId < 0) elementId = id;
    if (special != 0) {
        if (xScreenStack != nullptr) xScreenStack->xCallCelDraw(elementId, x, y, id);
        return;
    }
    xcBmap* bitmap = xFindBmap(bitmapId);
    if (bitmap == nullptr) return;
    bitmap->xDrawScr(sourceX, sourceY, width, height, x, y, keyed != 0);
}

int16_t xcCutList::xInit(xcResFile& resources) {
    xcResSectionHeader header;
    if (resources.xFindSection(xk_RES_CUTS, 0, &header) == 0) return xk_ERROR_NOCUTSECTION;
    // Entry 0 is passed over, so a header count of 5 loads four cuts.
    for (int32_t i = 1; i < header.count; ++i) {
        uint8_t raw[xk_RES_CUT_ENTRY_SIZE];
        if (resources.xReadEntry(xk_RES_CUTS, 0, i, raw, sizeof raw) == 0) return xk_ERROR_CUTNOTFOUND;
        xcResCutEntry e;
        e.xDecode(raw);
        cuts_.push_back(xcCut{e.id, e.sourceX, e.sourceY, e.width, e.height, e.keyed, e.special, e.bitmapId});
    }
    return 0;
}

const xcCut* xcCutList::xFind(int32_t id) const {
    for (const xcCut& c : cuts_)
        if (c.id == id) return &c;
    return nullptr;
}
