#pragma once
// The schedule (pop-up 17): a week of what the viewing force receives, a column a day and a
// cell a half day (weather, armour and foot replacements, air or Greif markers,
// reinforcements, supply, combat aircraft), dated from the scenario's start. A cell selected
// shows all six values below the week with the list of its reinforcements; one of the six
// chosen fills the week. The map screen's reinforcement lamp counts the arrivals of the phase.
#include <cstdint>

#include "engine/input/xEvent.h"
#include "game/screens/popups/scheduleCalendar.h"
#include "game/screens/popups/scheduleCells.h"

class xcElementList;

namespace tavik::screens {

namespace scheduleControl {
inline constexpr int32_t close = 1, firstDay = 2, week = 9, categories = 10, rowDown = 11, rowUp = 12, dateLine = 13,
                         reinforcements = 14;
} // namespace scheduleControl

// Where the parts lie on the pop-up.
namespace scheduleLayout {
inline constexpr int32_t weekX = 33, weekY = 110, columnWidth = 70, cellWidth = 61, cellHeight = 48;
inline constexpr int32_t amCellY = 113, pmCellY = 170, frameWidth = 67, frameHeight = 111;
inline constexpr int32_t detailX = 259, detailY = 231, detailStepX = 63, detailStepY = 50;
inline constexpr int32_t listX = 170, listY = 228, listRows = 4, rowHeight = 25;
inline constexpr int32_t smallMapX = 33, smallMapY = 228;
} // namespace scheduleLayout

enum scheduleCategory : int {
    categoryWeather = 0, categoryReplacements = 1, categoryMarkers = 2, categoryReinforcements = 3, categorySupply = 4,
    categoryAircraft = 5
};

struct ScheduleView {
    bool open = false;
    ScenarioStart start;
    int force = 0;               // the viewing force when opened
    int column = 0, half = halfAM;
    int category = categoryReinforcements;
    ScheduleCell selected;       // the cell selected
    int firstRow = 0, selectedRow = 0;
};
const ScheduleView& scheduleView();

// Opens the schedule for the viewing force; nothing opens when the scenario's header cannot be
// read (the reason goes to the log).
void openSchedule();

// Selects a cell (a cell without a turn, or the one selected, changes nothing); answers
// whether the selection changed.
bool selectScheduleCell(int column, int half);
// What the week shows; 0-5.
void showScheduleCategory(int category);

// The reinforcement lamp's number: units of the force to move that arrived this phase, kept
// for the force and turn unless `refresh` asks to count again.
int countReinforcementsDue(bool refresh);

// Whether the calendar of `turn` has reached January (a start month other than December, or
// the days of play have passed the 31st).
bool calendarInJanuary(const ScenarioStart& start, int turn);
// The map screen's schedule button shows the December leaf, and the January leaf once the
// calendar has turned. Reads the scenario's header only when the turn changes.
void updateScheduleButton();

// The text of a category's value in a cell ("-" when there is none); the weather and supply
// are pictures and give "".
std::string scheduleCellText(const ScheduleCell& cell, int category, bool axisView);

int16_t scheduleEvent(const xcEvent* event);
void scheduleRedraw(xcElementList* screen);
void schedulePhase(int32_t phase);

} // namespace tavik::screens
