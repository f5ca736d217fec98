#pragma once
// The bridge result (pop-up 18): the picture of a bridge built, a failed try or a span blown,
// in the viewing side's version, with its sound and caption. It follows a bridge order given
// on this machine; a key or a press anywhere outside a control closes it.
#include <cstdint>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik::screens {

// What a result shows: the picture (a name in views\), the effect started on opening, the one
// played once the pop-up is up (0 none) and the caption.
struct BridgeResultLook {
    const char* picture;
    int32_t openingEffect;
    int32_t upEffect;
    const char* caption;
};
// Result 0 built, 1 failed, 2 destroyed; any other result answers nullptr.
const BridgeResultLook* bridgeResultLook(int result, int viewingForce);

// The result of the order, set by the map screen when its bridge order has been applied.
void setBridgeResult(int result);
int bridgeResultShown();
// Opens the pop-up for the result set; nothing for a result that is none of the three.
void openBridgeResult();

int16_t bridgeResultEvent(const xcEvent* event);
void bridgeResultRedraw(xcElementList* screen);
void bridgeResultPhase(int32_t phase);

} // namespace tavik::screens
