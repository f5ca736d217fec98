/*
 * Shows the current game's settings in a read-only pop-up: a picture and five texts for each side,
 * and the time limit. The values are read from the program's model when the pop-up opens and again
 * when another pop-up above it goes away, so it keeps no copy of its own. The text table is loaded
 * and unloaded with the pop-up's phases, and the quit key asks before the game is abandoned.
 */
#include "game/screens/play/settingsSummary.h"

#include "engine/core/xcTextTable.h"
#include "engine/xEngineObjects.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/startScreen.h"

namespace tavik {

namespace {

using namespace summaryControl;

// Left edges of the controller pictures, Allied first, in the order of the sides in the fill loop.
constexpr int32_t kPictureX[2] = {146, 207};
constexpr int32_t kPictureY = 51;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupSettingsSummary);
}

void setLabel(int32_t id, const char* text) {
    if (isTop()) xLabelSetText(id, text);
}

const char* text(int32_t number, int32_t variant) {
    return xTextTable != nullptr ? xTextTable->xGetText(number, variant) : "";
}

void fill() {
    const GameModel& model = gameModel();
    const gameState& s = model.state;
    const sideSetup* sides[2] = {&s.allied, &s.axis};
    const int32_t first[2] = {alliedFirst, axisFirst};
    xcBmap* parts = xFindBmap(ids::bitmapStartParts);
    for (int side = 0; side < 2; ++side) {
        const sideSetup& setup = *sides[side];
        // The index picks the picture and is also the variant of the controller's name below, so
        // picture and name agree.
        const int index = controllerPictureIndex(setup.controller, model.machine.networkGame, model.machine.localPlayer);
        const PictureCell cell = controllerPictureCell(side, index);
        if (parts != nullptr)
            parts->xBlitScr(cell.x, cell.y, controllerPictureWidth, controllerPictureHeight, kPictureX[side], kPictureY);
        // The order is fixed: label and text number both advance with k. The Axis supply bonus is
        // value 2, so it goes to label 6 + 2 = 8 and takes its wording from the controller-name
        // number plus 2.
        const int16_t values[5] = {static_cast<int16_t>(index), setup.fogLevel, setup.supplyBonus, setup.replacementBonus,
                                   setup.combatBonus};
        for (int k = 0; k < 5; ++k) setLabel(first[side] + k, text(ids::textControllerName + k, values[k]));
    }
    char limit[32];
    timeLimitText(s.timeLimit, limit, sizeof limit);
    setLabel(timeLimit, limit);
}

void quitAnswer(int answer) {
    // Any answer other than 1 leaves the game running.
    if (answer == 1) quitNow();
}

} // namespace

void openSettingsSummary() {
    if (xScreenStack == nullptr) return;
    if (xScreenStack->xOpenPopup(ids::popupSettingsSummary, settingsSummaryEvent, settingsSummaryRedraw, screens::setPointerForControls,
                                 settingsSummaryPhase, nullptr) != 0)
        return;
    // Filling has to wait until the pop-up is open, because labels are set only while it is
    // topmost.
    fill();
    settingsSummaryRedraw(nullptr);
}

int16_t settingsSummaryEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        if (event->code == close && xScreenStack != nullptr) xScreenStack->xClosePopup();
        break;
    case xk_EVENT_KEY:
        if (event->code == screens::kKeyQuit) showMsgBox(2, 1, "Quit Game", "", "Do you really want", "to abandon this game?", quitAnswer);
        break;
    default:
        break;
    }
    return 0;
}

void settingsSummaryRedraw(xcElementList* screen) {
    (void)screen;
    if (!isTop()) return;
    xControlSetState(close, 0);
    xScreenStack->xDrawDirty();
}

// Loading and unloading the text table are paired here. On being uncovered the pop-up is filled
// anew before it is redrawn, which also puts back the pictures, as they are drawn straight to the
// screen and belong to no control.
void settingsSummaryPhase(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADING:
        if (xTextTable != nullptr) xTextTable->xLoad();
        break;
    case xk_PHASE_LOADED:
        if (xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
        break;
    case xk_PHASE_UNLOADING:
        if (xTextTable != nullptr) xTextTable->xUnload();
        break;
    case xk_PHASE_UNCOVERED:
        fill();
        settingsSummaryRedraw(nullptr);
        break;
    default:
        break;
    }
}

} // namespace tavik
