/*
 * Drives the status strip, which shows either the time left in a timed turn or the local wall
 * clock. Timer messages from the dispatcher start a countdown in TurnClock, calls of second()
 * advance it, and at zero it posts gmEndTurn. Text leaves through the show callback, so the class
 * itself knows nothing of bitmaps; programTurnClock() connects it to the strip drawing, the system
 * time and the map screen. The stopped time is kept aside at the end of a turn so that
 * resumeStoppedTurn() can carry on from it.
 */
#include "game/screens/play/turnClock.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/window/xcVorn.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/gameMsg.h"
#include "game/model/session/gameSession.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/turnScreen.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

// Hours 0 and 12 both read 12: 0:05:09 gives "12:05:09" with "am", and 13:05:09 gives " 1:05:09"
// with "pm".
WallClockText wallClockText(int hour, int minute, int second) {
    WallClockText out{};
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(out.time, sizeof out.time, "%2d:%02d:%02d", h12, minute, second);
    std::snprintf(out.suffix, sizeof out.suffix, "%s", hour < 12 ? "am" : "pm");
    return out;
}

std::string remainingTimeText(int32_t minutes, int32_t seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%d min %02d sec", static_cast<int>(minutes), static_cast<int>(seconds));
    return text;
}

// Both callbacks capture this, so the destructor has to unregister them.
TurnClock::TurnClock(GameDispatcher& dispatcher) : dispatcher_(dispatcher) {
    dispatcher_.setHandler(GameHandler::turnClock, [this](GameDispatcher&, const gameMsg& msg, int) { onTimerMsg(msg); });
    // However the force turn ends (the End Turn button, time up, the other machine), the
    // countdown ends with it.
    observer_ = dispatcher_.addObserver([this](const gameMsg& msg, int, bool) {
        if (msg.type == gmEndTurn) {
            // The program's screens stop it while the turn ends, before observers hear of the
            // message (stopAtEndOfTurn kept the time then); a clock without them stops here.
            if (!endTurnKept_) keepStoppedTime();
            endTurnKept_ = false;
            counting_ = false;
            timeUpPending_ = false;
        }
    });
}

TurnClock::~TurnClock() {
    dispatcher_.setHandler(GameHandler::turnClock, nullptr);
    dispatcher_.removeObserver(observer_);
}

void TurnClock::onTimerMsg(const gameMsg& msg) {
    const gameState& s = dispatcher_.model().state;
    if (msg.type == gmTurnClockStart) {
        seconds_ = 0;
        minutes_ = s.timeLimit;
        stoppedCounting_ = false;
        // No countdown runs with a time limit of 0 or once the turn number has passed lastTurn;
        // second() then shows the wall clock.
        counting_ = s.lastTurn >= s.turn && s.timeLimit > 0;
        timeUpPending_ = false;
        if (counting_) showRemaining(minutes_, seconds_);
    } else if (msg.type == gmTimeLeft) {
        // Only displays the values; the payload is the minutes and seconds pair that second()
        // posts on the machine keeping the time.
        showRemaining(payloadLong(msg, 0), payloadLong(msg, 4));
    }
}

void TurnClock::stopAtEndOfTurn() {
    keepStoppedTime();
    // Tells the gmEndTurn observer not to keep the time again: counting_ is already false by then,
    // and a second copy would make resumeStoppedTurn() do nothing.
    endTurnKept_ = true;
    counting_ = false;
}

void TurnClock::keepStoppedTime() {
    stoppedCounting_ = counting_;
    stoppedMinutes_ = minutes_;
    stoppedSeconds_ = seconds_;
}

// Does nothing if no countdown was running when the time was kept. The flag is cleared on use, so
// a second call cannot set the time back.
void TurnClock::resumeStoppedTurn() {
    if (!stoppedCounting_) return;
    stoppedCounting_ = false;
    minutes_ = stoppedMinutes_;
    seconds_ = stoppedSeconds_;
    timeUpPending_ = false;
    counting_ = true;
    showRemaining(minutes_, seconds_);
}

void TurnClock::showRemaining(int32_t minutes, int32_t seconds) {
    if (show) show(remainingTimeText(minutes, seconds).c_str(), "", 15);
}

// Takes one second off per call while counting; otherwise refreshes the wall clock.
void TurnClock::second() {
    if (counting_) {
        const GameModel& m = dispatcher_.model();
        const bool network = m.machine.networkGame;
        // One machine keeps the time of a network game: the one whose player is to move.
        if (network && dispatcher_.mayPlayerAct(m.machine.localPlayer) == 0) return;
        if (!timeUpPending_ && (minutes_ > 0 || seconds_ > 0)) {
            // Borrows a minute: 3:00 becomes 2:60 and then 2:59.
            if (seconds_ == 0) {
                seconds_ = 60;
                --minutes_;
            }
            --seconds_;
            // In a network game the display is updated by the gmTimeLeft handler, not directly
            // here.
            if (network) {
                const int32_t left[2] = {minutes_, seconds_};
                dispatcher_.post(gmTimeLeft, left, sizeof left);
                dispatcher_.poll();
            } else {
                showRemaining(minutes_, seconds_);
            }
            return;
        }
        // Reached on the call after 0:00 was shown. If mayEndTurn refuses, counting_ stays true
        // and each later call asks again until the turn may end.
        timeUpPending_ = true;
        if (!mayEndTurn || mayEndTurn()) timeUp();
        return;
    }
    int hour = 0, minute = 0, sec = 0;
    if (!localTime || !localTime(hour, minute, sec)) return;
    const WallClockText text = wallClockText(hour, minute, sec);
    if (show) show(text.time, text.suffix, 10);
}

// Shows the current time without advancing the countdown.
void TurnClock::showNow() {
    if (counting_) {
        showRemaining(minutes_, seconds_);
        return;
    }
    int hour = 0, minute = 0, sec = 0;
    if (!localTime || !localTime(hour, minute, sec)) return;
    const WallClockText text = wallClockText(hour, minute, sec);
    if (show) show(text.time, text.suffix, 10);
}

void TurnClock::timeUp() {
    // Cleared before posting, so that another second() cannot end the turn twice and the expired
    // countdown is not kept as resumable.
    counting_ = false;
    timeUpPending_ = false;
    const GameModel& m = dispatcher_.model();
    if (m.machine.networkGame && dispatcher_.mayPlayerAct(m.machine.localPlayer) == 0) return;
    xDebugPrintf(0, "turn clock: time is up\n");
    if (beforeTimeUp) beforeTimeUp();
    dispatcher_.postWord(gmEndTurn, 0);
}

// ---- the program's clock -------------------------------------------------------------------

namespace {

// The status strip: its background lies in the side-panel sheet at 0,20 and is copied to 0,0
// of the same sheet, written on there and shown at the screen's top right.
constexpr int32_t kStripWidth = 76, kStripHeight = 19, kStripScreenX = 540, kStripScreenY = 0;
constexpr int32_t kSidePanelSheet = 15;

// The strip lies outside the turn screen: the clock goes on behind it, but not behind the
// curtain of a hand-over, which keeps the whole screen dark.
bool stripShown() {
    if (tavik::mapScreenIsTop()) return true;
    return tavik::mapScreenIsBase() && xScreenStack->xDepth() == 1 && tavik::turnScreenIsOpen() &&
           !tavik::turnScreenCurtainUp();
}

void drawStrip(const char* text, const char* suffix, int colour) {
    if (!stripShown()) return;
    xcBmap* sheet = xFindBmap(kSidePanelSheet);
    if (sheet == nullptr || sheet->xLoad(0) != 0) return;
    // Restoring the background first wipes the previous text; the source starts at row 20, below
    // the 19 rows written to.
    sheet->xBlit(0, 20, kStripWidth, kStripHeight, *sheet, 0, 0);
    xTextSetStyle(ids::fontSmall, colour, 0, 0, 0);
    xTextDrawBmap(kSidePanelSheet, 4, 3, text);
    if (suffix != nullptr && suffix[0] != 0) xTextDrawBmap(kSidePanelSheet, 54, 3, suffix);
    const int32_t originX = xVorn != nullptr ? xVorn->xGetOriginX() : 0;
    const int32_t originY = xVorn != nullptr ? xVorn->xGetOriginY() : 0;
    // The strip's fixed screen position is made relative to the origin: an origin x of 100 gives
    // 440.
    sheet->xBlitScrAbs(0, 0, kStripWidth, kStripHeight, kStripScreenX - originX, kStripScreenY - originY);
}

// Returns false if the time cannot be read, and the callers then leave the strip as it is.
bool readLocalTime(int& hour, int& minute, int& second) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return false;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    return true;
}

} // namespace

// Built on the first call, which also registers its dispatcher callbacks, and never deleted, so
// they stay valid until the program ends.
TurnClock& programTurnClock() {
    static TurnClock* clock = [] {
        auto* c = new TurnClock(gameDispatcher());
        c->show = drawStrip;
        c->localTime = readLocalTime;
        // Holds an expired turn open while the map is not the base screen or the dispatcher is
        // busy.
        c->mayEndTurn = [] { return tavik::mapScreenIsBase() && !gameDispatcher().busy(); };
        c->beforeTimeUp = tavik::clearMapForTimeUp;
        return c;
    }();
    return *clock;
}

void stopTurnTimer() { programTurnClock().stop(); }

// Has to run before observers see gmEndTurn, while the countdown still holds its running state.
void stopTurnTimerAtEndOfTurn() { programTurnClock().stopAtEndOfTurn(); }

} // namespace tavik::screens
