#pragma once
// The game's four-line message box (pop-up 8) with up to two answer buttons, the small
// information box (pop-up 2) and the right-click help of any control.
#include "engine/input/xEvent.h"

#include <cstdint>

// Answer of a message box: 1 for the positive button (5), 0 for the negative one (6).
using msgBoxAnswerFn = void (*)(int answer);

namespace tavik::screens {

// Element ids of the message box: four dynamic labels and the two answer buttons.
inline constexpr int32_t kMsgBoxFirstLine = 1;
inline constexpr int32_t kMsgBoxPositive = 5;
inline constexpr int32_t kMsgBoxNegative = 6;
// Element ids of the information box.
inline constexpr int32_t kInfoBoxText = 1;
inline constexpr int32_t kInfoBoxTitle = 2;

// Key codes the game's screens share.
inline constexpr int32_t kKeyQuit = 17;       // Ctrl+Q
inline constexpr int32_t kKeyScreenshot = 19; // Ctrl+S

// Source of each button kind's picture in the button sheet (kind 0 hides the button).
struct MsgBoxPicture {
    int32_t x;
    int32_t y;
};
inline constexpr int32_t kMsgBoxKinds = 6;
inline constexpr MsgBoxPicture kMsgBoxPictures[kMsgBoxKinds] = {{0, 0},   {126, 0}, {0, 0},
                                                                {126, 93}, {0, 93}, {252, 0}};

// The handler of the box now open (null when none or no box is open).
msgBoxAnswerFn currentMsgBoxHandler();

} // namespace tavik::screens

// Opens pop-up 8 over the current screen: labels 1-4 take the four lines (null: empty),
// button 6 shows the negative kind's picture and button 5 the positive kind's; a kind of 0
// (or one outside 1-5) hides its button. The handler, if any, gets the answer after the box
// has closed.
void showMsgBox(int16_t negativeKind, int16_t positiveKind, const char* line1, const char* line2, const char* line3,
                const char* line4, msgBoxAnswerFn answer);

// Shows the two help texts of the control `event->code` of the top screen in the
// information box at the event's x, y. Nothing for an unknown control.
void showControlHelp(const xcEvent* event);

// What every pop-up answers alike: Ctrl+S saves a screenshot, the right button shows the help
// of the control under the pointer (showControlHelp). Any other event is left alone.
void popupCommonEvent(const xcEvent* event);

// The information box with given texts, placed near (x, y) when both are not negative.
void showInfoBox(const char* title, const char* text, int32_t x, int32_t y);

// Closes every pop-up and quits the program without a question.
void quitNow();
