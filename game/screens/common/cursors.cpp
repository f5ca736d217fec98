/*
 * Creates the pointer types from a table of sheet cells, then chooses between them while the
 * screens run. initCursors has to succeed first, since it makes the types the other two functions
 * select. setCursorType sets a given type, while setPointerForControls works one out from the
 * element under the pointer; both act on the shared xAnimCursor and leave things alone when it is
 * null.
 */
#include "game/screens/common/cursors.h"

#include "engine/core/xDebug.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

// The first column is the type number handed to the engine, so kPointerControl = 14 means the row
// with source (391, 18); renumbering a row means changing its constant too.
const PointerCell kPointerCells[kPointerTypeCount] = {
    {1, 7, 7, 306, 18},  {2, 8, 8, 340, 52},  {3, 8, 6, 357, 18},  {4, 8, 8, 357, 35},
    {5, 0, 0, 289, 1},   {6, 0, 0, 289, 18},  {7, 7, 7, 340, 1},   {8, 7, 8, 374, 35},
    {9, 8, 7, 340, 35},  {10, 8, 7, 357, 1},  {11, 8, 6, 357, 69}, {12, 7, 6, 374, 69},
    {13, 7, 7, 374, 52}, {14, 0, 0, 391, 18}, {15, 6, 6, 357, 52}, {16, 7, 7, 374, 18},
    {17, 7, 7, 340, 1},
};

} // namespace tavik::screens

using namespace tavik::screens;

uint8_t initCursors() {
    if (xAnimCursor == nullptr) return 255;
    for (const PointerCell& cell : kPointerCells) {
        const int16_t error = xAnimCursor->xCreateType(cell.type, tavik::ids::bitmapPointerSheet, 16, 16, cell.hotX,
                                                       cell.hotY, 1, 1, cell.sourceX, cell.sourceY);
        if (error != 0) {
            xDebugPrintf(0, "initCursors: pointer type %d failed (%d)\n", static_cast<int>(cell.type),
                         static_cast<int>(error));
            return 255;
        }
    }
    // Has to follow the loop: type 5 is created in its fifth pass.
    xAnimCursor->xSetType(kPointerArrow);
    return 0;
}

int32_t setCursorType(int32_t type) { return xAnimCursor != nullptr ? xAnimCursor->xSetType(type) : 0; }

void tavik::screens::setPointerForControls(int32_t x, int32_t y, int16_t) {
    int32_t type = kPointerArrow;
    if (xScreenStack != nullptr) {
        if (const xcElementList* top = xScreenStack->xTop()) {
            for (size_t i = 0; i < top->xElementCount(); ++i) {
                const auto* control = dynamic_cast<const xcControl*>(top->xElementAt(i));
                // The cast gives null for an element that is no control, so that test must precede
                // the method calls.
                if (control == nullptr || !control->xIsShown() || control->xGetState() == 2 || control->xGetState() < 0) continue;
                if (control->xContains(x, y)) {
                    type = kPointerControl;
                    break;
                }
            }
        }
    }
    // Sets the type only on a change, so repeated calls over one control do not set it again.
    if (xAnimCursor != nullptr && xAnimCursor->xGetType() != type) xAnimCursor->xSetType(type);
}
