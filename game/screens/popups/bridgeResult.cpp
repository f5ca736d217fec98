/*
 * Picks a picture, a caption and up to two sounds for the outcome of a bridge order and shows them
 * in a pop-up over the map. The outcome has to be stored with setBridgeResult before
 * openBridgeResult is called, because opening reads it from there and does nothing when it has no
 * entry in the tables. Closing stops the sound, clears the stored outcome and asks for the map to
 * be redrawn.
 */
#include "game/screens/popups/bridgeResult.h"

#include "engine/core/xDebug.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/bridges.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/musicService.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

constexpr int32_t kCaption = 1;

int gResult = bridgeNothingTried;

// Indexed directly by the result value, so the rows must stay in the order built, failed,
// destroyed. The Axis table follows the same order.
const BridgeResultLook kAllied[3] = {
    {"views\\aldcon", kEffectBridgeBuilt, 0, "Bridge Repaired"},
    {"views\\aldfail", kEffectEngineers, 0, "Tried But Failed"},
    {"views\\aldblow", kEffectEngineers, kEffectSpanDown, "Bridge Destroyed"},
};
const BridgeResultLook kAxis[3] = {
    {"views\\axscon", kEffectBridgeBuilt, 0, "Bridge Repaired"},
    {"views\\axsfail", kEffectEngineers, 0, "Tried But Failed"},
    {"views\\axsblow", kEffectEngineers, kEffectSpanDown, "Bridge Destroyed"},
};

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupBridgeResult);
}

void closeResult() {
    stopEffect();
    if (isTop()) xScreenStack->xClosePopup();
    gResult = bridgeNothingTried;
    requestMapRedraw(mapRedrawChanged);
}

} // namespace

const BridgeResultLook* bridgeResultLook(int result, int viewingForce) {
    // This range check is what keeps the table index valid; the initial bridgeNothingTried is
    // turned away here too. Every force other than forceAxis gets the Allied pictures.
    if (result < bridgeBuilt || result > bridgeDestroyed) return nullptr;
    return viewingForce == forceAxis ? &kAxis[result] : &kAllied[result];
}

void setBridgeResult(int result) { gResult = result; }
// Answers the stored result only while the pop-up is on top, so a result that is set but not yet
// opened reads as bridgeNothingTried.
int bridgeResultShown() { return isTop() ? gResult : bridgeNothingTried; }

void openBridgeResult() {
    const BridgeResultLook* look = bridgeResultLook(gResult, gameModel().state.viewingForce);
    if (xScreenStack == nullptr || look == nullptr) return;
    // The file is set before xOpenPopup, so the bitmap already names this outcome's picture when
    // the pop-up comes up.
    xBmapSetFile(ids::bitmapTurnPicture, look->picture, 0);
    stopEffect();
    // The engineers are heard at work for a moment (a key or a press cuts it short) before
    // the outcome is shown.
    const bool started = playEffect(look->openingEffect) != 0;
    // Only the engineers' effect is waited for, and only if it really started; a built bridge
    // opens its pop-up at once.
    if (started && look->openingEffect == kEffectEngineers && xTimer != nullptr) (void)xTimer->xWaitOrInput(13, 0);
    if (xScreenStack->xOpenPopup(ids::popupBridgeResult, bridgeResultEvent, bridgeResultRedraw, setPointerForControls,
                                 bridgeResultPhase, nullptr) != 0) {
        xDebugPrintf(0, "bridge result: the pop-up did not open\n");
        return;
    }
    xLabelSetText(kCaption, look->caption);
    xDebugPrintf(1, "bridge result: %s\n", look->caption);
    // Of the three outcomes only a destroyed bridge has a second effect, held back until its
    // picture and caption are in place.
    if (look->upEffect != 0) playEffect(look->upEffect);
    xScreenStack->xDrawDirty();
}

int16_t bridgeResultEvent(const xcEvent* event) {
    if (event == nullptr || !isTop()) return 0;
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_KEY:
        closeResult();
        break;
    case xk_EVENT_LBUTTON:
    case xk_EVENT_RBUTTON: closeResult(); break;
    default: break;
    }
    return 0;
}

void bridgeResultRedraw(xcElementList* screen) {
    (void)screen;
    if (isTop()) xScreenStack->xDrawDirty();
}

void bridgeResultPhase(int32_t phase) {
    if (phase == xk_PHASE_LOADED && xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
}

} // namespace tavik::screens
