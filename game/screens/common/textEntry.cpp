/*
 * Runs a pop-up that asks for one line of text and reports the result through a callback. Opening
 * it sets up the controls and stores the handler; each event then refreshes the ok button, and a
 * click on ok or cancel closes the pop-up and calls the handler with 1 or 0. The text itself
 * travels through a shared buffer, which this code writes only on ok, so a cancel leaves the
 * earlier contents there.
 */
#include "game/screens/common/textEntry.h"

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace textEntryControl;

textEntryAnswerFn gAnswer = nullptr;
std::string gBuffer;

// The pop-up's stream is 100 + 13 = 113. With another screen on top this is false, and
// textEntryEvent ignores its events.
bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupTextEntry);
}

std::string entryText() {
    char text[xcEntryField::kTextSize] = {};
    xEntryGetText(entry, text, sizeof text);
    return text;
}

void followEntry() {
    if (!isTop()) return;
    xControlSetState(ok, entryText().empty() ? 2 : 0);
    xScreenStack->xDrawDirty();
}

void answer(int value) {
    // The handler is taken out and the pop-up closed before the call, so a handler may open the
    // next text entry; clearing gAnswer afterwards would wipe the one just stored.
    const textEntryAnswerFn handler = gAnswer;
    gAnswer = nullptr;
    xScreenStack->xClosePopup();
    xScreenStack->xRedrawCurrent();
    if (handler != nullptr) handler(value);
}

void redraw(xcElementList*) {
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

void phase(int32_t phase) {
    if (xScreenStack == nullptr) return;
    if (phase == xk_PHASE_LOADED) xScreenStack->xDrawPopupShadow();
    else if (phase == xk_PHASE_UNCOVERED) xScreenStack->xRedraw(nullptr);
}

} // namespace

std::string& textEntryBuffer() { return gBuffer; }

bool textEntryIsOpen() { return isTop(); }

bool openTextEntry(const char* line1, const char* line2, const char* line3, textEntryAnswerFn handler) {
    if (xScreenStack == nullptr) return false;
    if (xScreenStack->xOpenPopup(ids::popupTextEntry, &textEntryEvent, &redraw, &setPointerForControls, &phase, nullptr) != 0) {
        xDebugPrintf(0, "text entry: the pop-up did not open\n");
        return false;
    }
    // Stored only once the pop-up is open, so a failed open leaves the previous handler in place.
    gAnswer = handler;
    const char* lines[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) xLabelSetText(firstLine + i, lines[i] != nullptr ? lines[i] : "");
    xEntrySetText(entry, "");
    xControlSetState(entry, 0);
    xControlSetState(cancel, 0);
    xControlSetState(ok, 2);
    xEntryBeginEdit(entry);
    xScreenStack->xDrawDirty();
    return true;
}

int16_t textEntryEvent(const xcEvent* event) {
    if (event == nullptr || !isTop()) return 0;
    followEntry();
    switch (event->kind) {
    case xk_EVENT_CLICK:
        if (event->code == ok) {
            const std::string text = entryText();
            // An empty entry is no answer: the pop-up stays open and the handler is not called.
            if (text.empty()) break;
            gBuffer = text.substr(0, xcEntryField::kMaxLength);
            answer(1);
        } else if (event->code == cancel) {
            answer(0);
        }
        break;
    default: popupCommonEvent(event); break;
    }
    return 0;
}

} // namespace tavik::screens
