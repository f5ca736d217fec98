#pragma once
// The turn clock in the map screen's status corner: a countdown of the turn's time limit, or
// else the wall clock. Message 35 starts the countdown (minutes := the time limit), message 36
// shows what is left; once a second the machine that may act counts down, in a network game by
// posting message 36 so that both machines show the same time. When the time is up that
// machine ends the force turn (message 20). Message 20, from whatever source, stops it.
#include <cstdint>
#include <functional>
#include <string>

#include "game/model/records/gameMsg.h"

namespace tavik {
class GameDispatcher;
} // namespace tavik

namespace tavik::screens {

// "%2d:%02d:%02d" on a 12-hour clock (hour 0 is 12) and "am" before noon, "pm" from noon on.
struct WallClockText {
    char time[16];
    char suffix[4];
};
WallClockText wallClockText(int hour, int minute, int second);
// "%d min %02d sec".
std::string remainingTimeText(int32_t minutes, int32_t seconds);

class TurnClock {
public:
    // Handles messages 35 and 36 of `dispatcher` and watches it for message 20.
    explicit TurnClock(GameDispatcher& dispatcher);
    ~TurnClock();
    TurnClock(const TurnClock&) = delete;
    TurnClock& operator=(const TurnClock&) = delete;

    // Once a second (the map screen's slow timer).
    void second();
    // Shows what the clock shows now, counting nothing (a screen that opens over the map
    // before the next second would otherwise find the strip blank).
    void showNow();
    // The countdown stops (the map screen closing, the end of the game).
    void stop() { counting_ = false; }
    // The countdown stops because the force turn ends (message 20 is being handled); what it
    // had left is kept for resumeStoppedTurn.
    void stopAtEndOfTurn();
    // The countdown goes on from where End Turn stopped it: the turn was handed back to this
    // player (its e-mail file could not be written). Nothing when End Turn stopped no countdown
    // (none ran, or its time was up).
    void resumeStoppedTurn();

    bool counting() const { return counting_; }
    int32_t minutesLeft() const { return minutes_; }
    int32_t secondsLeft() const { return seconds_; }

    // How the clock is shown: the remaining time (colour 15) or the wall clock's time and its
    // am/pm (colour 10). Empty: nothing is drawn.
    std::function<void(const char* text, const char* suffix, int colour)> show;
    // Whether the turn may end now (the map screen is the base screen and nothing else is
    // being applied); answers false to try again at the next second.
    std::function<bool()> mayEndTurn;
    // The screens' part of ending the turn: pop-ups closed, the selection dropped, the map
    // redrawn. Message 20 is posted after it.
    std::function<void()> beforeTimeUp;
    // The wall clock's hour, minute and second; false when the local time cannot be read.
    std::function<bool(int& hour, int& minute, int& second)> localTime;

private:
    void onTimerMsg(const gameMsg& msg);
    void showRemaining(int32_t minutes, int32_t seconds);
    // Keeps whether a countdown runs, and its time, for resumeStoppedTurn.
    void keepStoppedTime();
    void timeUp();

    GameDispatcher& dispatcher_;
    int observer_ = 0;
    bool counting_ = false;
    // What End Turn stopped, kept for resumeStoppedTurn until the next countdown starts.
    bool stoppedCounting_ = false;
    // stopAtEndOfTurn kept the time of the message 20 now being handled.
    bool endTurnKept_ = false;
    int32_t stoppedMinutes_ = 0;
    int32_t stoppedSeconds_ = 0;
    bool timeUpPending_ = false;
    int32_t minutes_ = 0;
    int32_t seconds_ = 0;
};

// The program's clock, on gameDispatcher(), drawn into the map screen's status strip.
TurnClock& programTurnClock();
// The countdown of the program's clock stops.
void stopTurnTimer();
// The same at the end of a force turn: a turn handed back afterwards counts on.
void stopTurnTimerAtEndOfTurn();

} // namespace tavik::screens
