/*
 * Opens the game's two shared pop-ups on the screen stack and handles their events. A message box
 * is opened first, then filled with texts and buttons and drawn; its caller's handler waits in
 * gAnswer until msgBoxEvent sees a click on an answer button. Events that are no answer go to
 * popupCommonEvent, which can open the information box with a control's help on top. Showing a box
 * returns at once, so whatever depends on the answer belongs in the handler.
 */
#include "game/screens/common/messageBox.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcResFile.h"
#include "engine/xEngineObjects.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcButton.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/resourceIds.h"

#include <cstdio>

namespace tavik::screens {

namespace {

// One handler is held at a time; it is set when a box has opened and cleared when an answer is
// clicked.
msgBoxAnswerFn gAnswer = nullptr;

constexpr int32_t kPlaceMargin = 8;

template <typename T>
T* topElement(int32_t id) {
    // Gives null for a missing stack, an unknown id or an element of another class, so callers
    // need a single test.
    return xScreenStack != nullptr ? dynamic_cast<T*>(xScreenStack->xFindElement(id)) : nullptr;
}

void setButton(int32_t id, int16_t kind) {
    auto* button = topElement<xcBitmapButton>(id);
    if (button == nullptr) return;
    // This check also guards the picture table below, which has entries 0 to 5 only.
    if (kind <= 0 || kind >= kMsgBoxKinds) {
        button->xHide();
        return;
    }
    button->xSetSource(kMsgBoxPictures[kind].x, kMsgBoxPictures[kind].y);
    button->xSetState(0);
}

int16_t msgBoxEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    if (event->kind == xk_EVENT_CLICK && (event->code == kMsgBoxPositive || event->code == kMsgBoxNegative)) {
        // The handler is copied and cleared before anything else, and called last, when the box is
        // closed. It may therefore open another message box: clearing gAnswer after the call would
        // wipe out the new box's handler.
        const msgBoxAnswerFn answer = gAnswer;
        gAnswer = nullptr;
        xScreenStack->xClosePopup();
        xScreenStack->xRedrawCurrent();
        if (answer != nullptr) answer(event->code == kMsgBoxPositive ? 1 : 0);
    } else {
        popupCommonEvent(event);
    }
    return 0;
}

void drawDirty(xcElementList*) {
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

void popupPhase(int32_t phase) {
    if (xScreenStack == nullptr) return;
    if (phase == xk_PHASE_LOADED) xScreenStack->xDrawPopupShadow();
    else if (phase == xk_PHASE_UNCOVERED) xScreenStack->xRedraw(nullptr);
}

int16_t infoBoxEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    if (event->kind == xk_EVENT_KEY) {
        // The screenshot is taken before closing, so the box is still open for it; any key, this
        // one included, then closes the box.
        if (event->code == kKeyScreenshot) xSaveScreenshot();
        xScreenStack->xClosePopup();
    } else if (event->kind == xk_EVENT_RBUTTON_UP || event->kind == xk_EVENT_RBUTTON) {
        xScreenStack->xClosePopup();
    }
    return 0;
}

void infoBoxPointer(int32_t, int32_t, int16_t) { setCursorType(kPointerArrow); }

void infoBoxPhase(int32_t phase) {
    if (phase == xk_PHASE_UNCOVERED && xScreenStack != nullptr) xScreenStack->xRedraw(nullptr);
}

// Places a pop-up of the given entry centred on (x, y) of the top view, kept 8 pixels
// inside the screen; false when the entry cannot be read.
bool placeNear(int32_t entry, int32_t x, int32_t y, int32_t& outX, int32_t& outY) {
    uint8_t record[xk_RES_POPUP_ENTRY_SIZE];
    if (xResFile == nullptr ||
        xResFile->xReadEntry(xk_RES_POPUPS, 0, entry, record, xk_RES_POPUP_ENTRY_SIZE) != 1)
        return false;
    // The size stands in the pop-up's resource entry, width at byte 12 and height at byte 16, so
    // it is known before the pop-up opens.
    const int32_t width = vorn::res::readInt32(record + 12);
    const int32_t height = vorn::res::readInt32(record + 16);
    int32_t px = x - width / 2;
    int32_t py = y - height / 2;
    // Has to precede the limits below, which are measured against the whole screen.
    xScreenStack->xModifyForOffset(px, py);
    const int32_t screenW = xVorn != nullptr ? xVorn->xGetWidth() : 640;
    const int32_t screenH = xVorn != nullptr ? xVorn->xGetHeight() : 480;
    // On a screen 640 wide, a box 200 wide with px = 500 would end at 700, past 632, and moves to
    // 640 - 8 - 200 = 432.
    if (px + width > screenW - kPlaceMargin) px = screenW - kPlaceMargin - width;
    if (py + height > screenH - kPlaceMargin) py = screenH - kPlaceMargin - height;
    // The left and top limits come last and so win: a box too large for the screen keeps its upper
    // left corner visible.
    if (px < kPlaceMargin) px = kPlaceMargin;
    if (py < kPlaceMargin) py = kPlaceMargin;
    outX = px;
    outY = py;
    return true;
}

} // namespace

msgBoxAnswerFn currentMsgBoxHandler() { return gAnswer; }

} // namespace tavik::screens

using namespace tavik::screens;

void showMsgBox(int16_t negativeKind, int16_t positiveKind, const char* line1, const char* line2, const char* line3,
                const char* line4, msgBoxAnswerFn answer) {
    if (xScreenStack == nullptr) return;
    const int16_t error = xScreenStack->xOpenPopup(tavik::ids::popupMessageBox, &msgBoxEvent, &drawDirty,
                                                   &setPointerForControls, &popupPhase, nullptr);
    // On failure the answer handler is not called, so the caller gets no reply, and gAnswer keeps
    // its former value.
    if (error != 0) {
        // Without its pop-up the question cannot be asked; the log keeps what it said.
        std::fprintf(stderr, "tavik: message box could not open (%d): %s / %s / %s / %s\n", static_cast<int>(error),
                     line1 ? line1 : "", line2 ? line2 : "", line3 ? line3 : "", line4 ? line4 : "");
        return;
    }
    gAnswer = answer;
    // The log tells what the player was shown (a record of the game, and what scripts wait for).
    xDebugPrintf(0, "message box: %s / %s / %s / %s\n", line1 ? line1 : "", line2 ? line2 : "", line3 ? line3 : "",
                 line4 ? line4 : "");
    const char* lines[4] = {line1, line2, line3, line4};
    // The labels have consecutive ids, so line i goes to element 1 + i, ids 1 to 4.
    for (int32_t i = 0; i < 4; ++i) xLabelSetText(kMsgBoxFirstLine + i, lines[i]);
    setButton(kMsgBoxNegative, negativeKind);
    setButton(kMsgBoxPositive, positiveKind);
    // Drawn once, after all texts and buttons are set.
    xScreenStack->xDrawDirty();
}

void showInfoBox(const char* title, const char* text, int32_t x, int32_t y) {
    if (xScreenStack == nullptr) return;
    // These stay at -1 when the caller gives a negative coordinate or placeNear fails, and are
    // then passed to xOpenPopup as they are.
    int32_t px = -1;
    int32_t py = -1;
    if (x >= 0 && y >= 0 && placeNear(tavik::ids::popupInfoBox, x, y, px, py)) {
        // Boxes on the right part of the view are kept lower: with x = 400, a py limited to 8
        // becomes 19, while with x = 300 it stays 8.
        if (x >= 352 && py <= 10) py = 19;
    }
    if (xScreenStack->xOpenPopup(tavik::ids::popupInfoBox, &infoBoxEvent, &drawDirty, &infoBoxPointer, &infoBoxPhase,
                                 nullptr, px, py) != 0)
        return;
    xLabelSetText(kInfoBoxTitle, title);
    xLabelSetText(kInfoBoxText, text);
    xScreenStack->xDrawDirty();
}

void popupCommonEvent(const xcEvent* event) {
    if (event == nullptr) return;
    if (event->kind == xk_EVENT_KEY && event->code == kKeyScreenshot) {
        xSaveScreenshot();
    } else if (event->kind == xk_EVENT_RBUTTON_DOWN) {
        // For this event kind, the code is used as the id of the element to explain.
        showControlHelp(event);
    }
}

void showControlHelp(const xcEvent* event) {
    if (event == nullptr || xScreenStack == nullptr) return;
    const auto* control = dynamic_cast<const xcControl*>(xScreenStack->xFindElement(event->code));
    if (control == nullptr) return;
    // One byte more than the help field, so the zero written after the call ends the text even
    // when the field is completely filled.
    char title[xcControl::kHelpTitleSize + 1] = {};
    char text[xcControl::kHelpTextSize + 1] = {};
    control->xGetHelp(title, text);
    title[xcControl::kHelpTitleSize] = '\0';
    text[xcControl::kHelpTextSize] = '\0';
    // The box replaces the screen's elements' pointers: copy the texts before it opens.
    showInfoBox(title, text, event->x, event->y);
}

void quitNow() {
    if (xScreenStack != nullptr) xScreenStack->xCloseAllPopups();
    if (xVorn != nullptr) xVorn->xQuit(0);
}
