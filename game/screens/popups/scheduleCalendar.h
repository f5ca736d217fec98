#pragma once
// The schedule's calendar: which turn every cell of the week stands for and the dates the
// pop-up writes, from the start date of the scenario's header. Turns alternate morning
// (odd) and afternoon (even); a day of play is two turns.
#include <cstdint>
#include <string>

#include "game/model/records/fileBytes.h"

namespace tavik {

struct GameModel;

// The scenario's first day; month 1-12, year in full (1944).
struct ScenarioStart {
    int day = 16;
    int month = 12;
    int year = 1944;
};

// Reads the start date from the header of ".\armydata\<name>.scn". The name comes from a
// loaded game, so it is checked before it becomes a path. False when the name is not a plain
// file name, the file is missing or shorter than a header, or the date is not a real date.
bool readScenarioStart(GameFileStore& files, const char* scenarioName, size_t nameField, ScenarioStart& out);

struct CalendarDay {
    int day = 1;       // 1-31
    int month = 12;    // 1-12
    int year = 1944;
    int weekday = 0;   // 0 Saturday .. 6 Friday
};

// The date `days` days after the start (a real calendar: month lengths and leap years).
CalendarDay calendarDayAfter(const ScenarioStart& start, int days);
// The day of play of a turn: turns 1 and 2 are day 0.
inline int dayOfTurn(int turn) { return turn >= 1 ? (turn - 1) / 2 : 0; }

// "st", "nd", "rd" or "th".
const char* daySuffix(int day);
const char* shortWeekday(int weekday);  // "Sat" .. "Fri"
const char* longWeekday(int weekday);   // "Saturday" .. "Friday"
const char* longMonth(int month);       // "January" .. "December"; "" outside 1-12

// Label of column `column` (0-6) of the week shown at `turn`: "Sat 30th".
std::string weekColumnText(const ScenarioStart& start, int turn, int column);
// The date line of `turn`: "AM Saturday, 30th December 1944".
std::string turnDateText(const ScenarioStart& start, int turn);

// Halves of a day: 1 the morning, 0 the afternoon.
inline constexpr int halfAM = 1, halfPM = 0;
// The turn of the cell of `column` (0-6) and `half` in the week shown at `turn`; 0 when the
// cell has no turn (the morning already past on an afternoon turn, or past `lastTurn`).
int scheduleCellTurn(int turn, int lastTurn, int column, int half);

} // namespace tavik
