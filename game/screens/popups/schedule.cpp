/*
 * Shows a week of half days for one force, six categories of figures for the chosen half day, and
 * a scrolling list of the units arriving then with a small map. The state lives in gView:
 * openSchedule resets it, prepares the parts sheet, opens the pop-up and selects a first cell.
 * Presses and clicks come back through kReport, change the cell, category or list row, and redraw
 * the areas that depend on it. Apart from the pop-up, countReinforcementsDue and
 * updateScheduleButton keep small caches of their own, so repeated calls avoid recounting units or
 * rereading the scenario header.
 */
#include "game/screens/popups/schedule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/xDebug.h"
#include "engine/display/xDraw.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcButton.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/session/gameSession.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/reportCounters.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace scheduleControl;
using namespace scheduleLayout;

// The map screen's schedule button and its two leaves on the button sheet.
constexpr int32_t kMapScheduleButton = 34;
constexpr int32_t kScheduleButtonDecemberX = 228, kScheduleButtonJanuaryX = 304;

ScheduleView gView;

// The last count together with the force and turn it was made for. The starting -1 values make the
// first call count.
struct LampCache {
    int force = -1, turn = -1, count = 0;
};
LampCache gLamp;

constexpr int32_t kPartsBitmap = 57, kEmblemBitmap = 5, kMinimapBitmap = 58, kFlagBitmap = 54;
constexpr uint8_t kTextColour = 16, kFrameColour = 20, kLegendColour = 76, kPaper = 26;
// Pictures of the parts sheet: the weather of the Allied and the Axis view (a legend strip at
// their foot), the supply pictures 0 % to 100 % (a level a picture, the flag and percentage at
// their top), the marker pictures of the two sides.
constexpr int32_t kWeatherAlliedX = 517, kWeatherAxisX = 579, kLegendY = 36;
constexpr int32_t kSupplyX = 208, kSupplyStep = 62, kSupplyY = 304, kSupplyLevels = 5;
constexpr int32_t kMarkerX = 0, kMarkerAxisY = 256, kMarkerAlliedY = 352;
// The nationality flags (11 x 11 at y 106): U.S., British, German.
constexpr int32_t kFlagY = 106, kFlagSize = 11;

const char* const kCategoryTitles[6] = {"Weather", "Armor / Infantry Replacements", "Greif / Interdiction Markers",
                                        "Reinforcements", "Supply", "Combat Aircraft"};
const char* const kCategoryHelp[6] = {"The weather of each half day",
                                      "Armour and foot steps to rebuild units",
                                      "Markers to place on the map",
                                      "Units that arrive",
                                      "The supply level",
                                      "Aircraft for ground attacks"};

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupSchedule);
}

const GameModel& model() { return gameModel(); }

bool axisView() { return gView.force == forceAxis; }

int32_t emblemX(int force) { return force == forceUS ? 70 : force == forceBritish ? 35 : 0; }

// The flags lie 12 apart in the reverse order of the emblems: U.S. first here, last there. In both
// functions a force that is neither U.S. nor British gets the Axis picture.
int32_t flagX(int force) { return force == forceUS ? 13 : force == forceBritish ? 25 : 37; }

// The parts sheet as the viewing force sees it: its flag and the percentage in each supply
// picture, the weather names under the weather pictures. Done at every opening, since the
// next player at this computer may view another force.
void prepareParts(int force) {
    const PixelSurface parts = engineBitmapSurface(kPartsBitmap);
    // One test of the sheet's far edge, 579 + 62 = 641 across, stands in for checking the fills
    // below one by one.
    if (!parts.holds(0, 0, kWeatherAxisX + 62, kMarkerAlliedY + cellHeight)) return;
    static const char* const percent[kSupplyLevels] = {"0 %", "25 %", "50 %", "75 %", "100 %"};
    static const char* const weather[3] = {"Clear", "Overcast", "Bleak"};
    xTextSetStyle(ids::fontSmall, kLegendColour, 0, 0, 0);
    for (int level = 0; level < kSupplyLevels; ++level) {
        const int32_t x = kSupplyX + kSupplyStep * level;
        // The sheet keeps what an earlier opening wrote on it, so the strip is painted over before
        // the new flag and percentage go on.
        fillRect(parts, x + 3, kSupplyY + 3, 55, 15, kPaper);
        xBmapBlit(kFlagBitmap, flagX(force), kFlagY, kFlagSize, kFlagSize, kPartsBitmap, x + 5, kSupplyY + 5);
        xTextDrawBmap(kPartsBitmap, x + 20, kSupplyY + 4, percent[level]);
    }
    for (int32_t x : {kWeatherAlliedX, kWeatherAxisX})
        for (int code = 1; code <= 3; ++code) {
            // Weather codes start at 1 and their pictures are stacked downwards, so the legend of
            // code 2 begins at cellHeight + 36.
            const int32_t y = cellHeight * (code - 1) + kLegendY;
            fillRect(parts, x + 2, y, 58, 10, kPaper);
            xTextDrawBmapCentred(kPartsBitmap, x + 31, y - 1, weather[code - 1]);
        }
}

void drawWeather(const ScheduleCell& cell, int32_t x, int32_t y) {
    xcBmap* parts = xFindBmap(kPartsBitmap);
    if (parts == nullptr || cell.turn == 0) return;
    // Weather not yet known has a picture of its own, one step left of the 0 % supply picture (208
    // - 62 = 146). A known code that is not valid draws nothing.
    if (!cell.weatherKnown) parts->xBlitScr(146, 304, cellWidth, cellHeight, x, y);
    else if (validWeatherCode(cell.weather))
        parts->xBlitScr(axisView() ? 579 : 517, cellHeight * (cell.weather - 1), cellWidth, cellHeight, x, y);
}

// The supply picture of the level the entry gives (above 4 counts as 4).
void drawSupply(const ScheduleCell& cell, int32_t x, int32_t y) {
    // Without an entry the cell stays empty, whereas the categories shown as text print "-".
    if (cell.turn == 0 || !cell.hasEntry) return;
    const int level = std::clamp(cell.supplyLevel, 0, kSupplyLevels - 1);
    if (xcBmap* parts = xFindBmap(kPartsBitmap)) parts->xBlitScr(kSupplyX + kSupplyStep * level, kSupplyY, cellWidth, cellHeight, x, y);
}

// The side's marker picture with the count beside it; "-" alone when none come.
void drawMarkers(const ScheduleCell& cell, int32_t x, int32_t y) {
    if (cell.turn == 0) return;
    const std::string text = scheduleCellText(cell, categoryMarkers, axisView());
    xTextSetStyle(ids::fontMedium, kTextColour, 0, 0, 0);
    if (cell.hasEntry && cell.markers > 0) {
        if (xcBmap* parts = xFindBmap(kPartsBitmap))
            parts->xBlitScr(kMarkerX, axisView() ? kMarkerAxisY : kMarkerAlliedY, cellWidth, cellHeight, x, y);
        // The count is centred at 47, right of the middle, to leave the marker picture visible;
        // the "-" of an empty cell is centred in the full width.
        xTextDrawCentred(x + 47, y + 16, text.c_str());
        return;
    }
    xTextDrawCentred(x + cellWidth / 2, y + 16, text.c_str());
}

// The week and the detail both draw their values through this. Weather, supply and markers have
// pictures; the other three categories print the text from scheduleCellText.
void drawValue(const ScheduleCell& cell, int category, int32_t x, int32_t y) {
    if (category == categoryWeather) return drawWeather(cell, x, y);
    if (category == categorySupply) return drawSupply(cell, x, y);
    if (category == categoryMarkers) return drawMarkers(cell, x, y);
    if (cell.turn == 0) return;
    const std::string text = scheduleCellText(cell, category, axisView());
    if (text.empty()) return;
    xTextSetStyle(ids::fontMedium, kTextColour, 0, 0, 0);
    xTextDrawCentred(x + cellWidth / 2, y + 16, text.c_str());
}

void restoreBackdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (xcBmap* back = xFindBmap(ids::bitmapScheduleBackdrop)) back->xBlitScr(x, y, w, h, x, y);
}

void drawWeek() {
    const GameModel& m = model();
    restoreBackdrop(weekX, weekY, 7 * columnWidth, frameHeight);
    for (int d = 0; d < 7; ++d)
        for (int half : {halfAM, halfPM}) {
            const int t = scheduleCellTurn(m.state.turn, m.state.lastTurn, d, half);
            // Turn 0 means the half day has no turn to show, so its place keeps the bare backdrop.
            if (t == 0) continue;
            drawValue(scheduleCellOf(m, gView.force, t), gView.category, 36 + columnWidth * d, half == halfAM ? amCellY : pmCellY);
        }
    // The frame goes on after the values because it spans the whole column, both halves included.
    // Which half is chosen is told by the picture used, 381 for the morning or 449 for the
    // afternoon.
    if (gView.selected.turn != 0 && xFindBmap(kPartsBitmap) != nullptr)
        xFindBmap(kPartsBitmap)
            ->xTransScr(gView.half == halfAM ? 381 : 449, 0, frameWidth, frameHeight, weekX + columnWidth * gView.column, weekY);
}

void drawSmallMap(int slot) {
    restoreBackdrop(smallMapX, smallMapY, 124, 101);
    xcBmap* minimap = xFindBmap(kMinimapBitmap);
    if (minimap == nullptr) return;
    // The map screen keeps its composition of the minimap at 0,0.
    minimap->xBlitScr(0, 0, 124, 101, smallMapX, smallMapY);
    if (!validUnitSlot(slot)) return;
    const unitRecord& u = model().unit(slot);
    // A unit with hexX 0 or off the grid has no place to mark, so the map is left plain.
    if (!onGrid(u.hexX, u.hexY) || u.hexX == 0) return;
    // A hex takes two pixels each way, and even columns sit one pixel lower for the half-hex
    // offset. Hex 10, 5 lands 2 * 9 = 18 right and 2 * 4 + 1 = 9 down from the map's corner.
    const int32_t x = smallMapX + 2 * (u.hexX - 1), y = smallMapY + 2 * (u.hexY - 1) + (u.hexX % 2 == 0 ? 1 : 0);
    if (x + 4 > smallMapX + 124 || y + 4 > smallMapY + 101) return;
    xFillRectScr(x, y, 4, 4, kFrameColour);
    xRectScr(x - 2, y - 2, 8, 8, 10);
}

void drawList() {
    const auto& units = gView.selected.reinforcements;
    const int n = static_cast<int>(units.size());
    restoreBackdrop(listX, listY, 51, listRows * rowHeight + 2);
    xcBmap* parts = xFindBmap(kPartsBitmap);
    for (int r = 0; r < listRows; ++r) {
        const int32_t y = listY + rowHeight * r;
        // The row picture is drawn before the end of the list is tested, so rows without a unit
        // still show an empty place.
        if (parts != nullptr) parts->xBlitScr(68, 102, 51, 26, listX, y);
        const int k = gView.firstRow + r;
        if (k >= n) continue;
        drawReportCounter(units[static_cast<size_t>(k)], listX + 14, y + 1, false);
        if (k == gView.selectedRow) xRectScr(listX, y, 51, 26, kFrameColour);
    }
    // selectedRow is an index into the list, not a row on the screen. With an empty list it is 0
    // and fails the test, and -1 gives a map without a mark.
    drawSmallMap(gView.selectedRow < n ? units[static_cast<size_t>(gView.selectedRow)] : -1);
    // The down button has state 0 while units remain below the last row shown, the up button while
    // some are scrolled off above; otherwise they get state 2.
    xControlSetState(rowDown, gView.firstRow + listRows < n ? 0 : 2);
    xControlSetState(rowUp, gView.firstRow > 0 ? 0 : 2);
}

void drawDetail() {
    restoreBackdrop(detailX, detailY, 3 * detailStepX, 2 * detailStepY);
    for (int c = 0; c < 6; ++c) {
        // The six categories lie in two rows of three: category 4 falls in column 4 % 3 = 1 of row
        // 4 / 3 = 1.
        const int32_t x = detailX + detailStepX * (c % 3), y = detailY + detailStepY * (c / 3);
        drawValue(gView.selected, c, x, y);
        if (c == gView.category) xRectScr(x - 1, y - 1, cellWidth + 2, cellHeight + 2, kFrameColour);
    }
}

void drawHeader() {
    const GameModel& m = model();
    if (xcBmap* emblems = xFindBmap(kEmblemBitmap)) {
        emblems->xTransScr(emblemX(gView.force), 98, 35, 43, 64, 5);
        emblems->xTransScr(emblemX(gView.force), 98, 35, 43, 461, 5);
    }
    // The seven day labels need consecutive control numbers starting at firstDay.
    for (int d = 0; d < 7; ++d) xLabelSetText(firstDay + d, weekColumnText(gView.start, m.state.turn, d).c_str());
    xLabelSetText(dateLine, turnDateText(gView.start, m.state.turn).c_str());
}

void drawAll() {
    if (!isTop()) return;
    for (int32_t id : {close, week, categories, reinforcements}) xControlSetState(id, 0);
    drawHeader();
    drawWeek();
    drawDetail();
    drawList();
    xScreenStack->xDrawDirty();
}

void stepList(int delta) {
    const int n = static_cast<int>(gView.selected.reinforcements.size());
    // The furthest first row is the one that puts the last unit in the bottom row; a list that
    // fits has a limit of 0 and does not scroll.
    const int first = std::clamp(gView.firstRow + delta, 0, std::max(0, n - listRows));
    if (first == gView.firstRow) return;
    gView.firstRow = first;
    // Scrolling drags the selection along so that it stays among the rows shown. Getting here
    // means the list is longer than the picture, so the result is still a valid index.
    gView.selectedRow = std::clamp(gView.selectedRow, first, first + listRows - 1);
    drawList();
    xScreenStack->xDrawDirty();
}

void pressList(int32_t y) {
    // Rows beyond the picture or beyond the list select nothing.
    const int row = std::clamp(y / rowHeight, 0, listRows - 1);
    // Adds the scroll position: with firstRow 2, a press on the second row shown selects unit 2 +
    // 1 = 3, counted from 0.
    const int k = gView.firstRow + row;
    if (k >= static_cast<int>(gView.selected.reinforcements.size()) || k == gView.selectedRow) return;
    gView.selectedRow = k;
    drawList();
    xScreenStack->xDrawDirty();
}

void onPicture(const xcEvent& event) {
    if (event.kind != xk_EVENT_DRAG_START) return;
    // The right button, Ctrl or Shift asks for help instead.
    if (event.flags != 0) {
        if (event.code == categories) {
            // Inverts the layout of drawDetail: the column is limited to 0 to 2, and a press below
            // the first row of cells adds 3. The same sum picks the category for a plain press
            // further down.
            const int c = std::min(std::max(event.x2, 0) / detailStepX, 2) + (event.y2 > cellHeight + 1 ? 3 : 0);
            showInfoBox(kCategoryTitles[c], kCategoryHelp[c], event.x, event.y);
        } else {
            showControlHelp(&event);
        }
        return;
    }
    if (event.code == week) {
        // The column needs no limiting here because selectScheduleCell refuses one outside 0 to 6.
        // It also leaves the screen update to its caller, unlike showScheduleCategory and
        // pressList, which do their own.
        if (selectScheduleCell(event.x2 / columnWidth, event.y2 < 57 ? halfAM : halfPM)) xScreenStack->xDrawDirty();
    } else if (event.code == categories) {
        const int c = std::min(std::max(event.x2, 0) / detailStepX, 2) + (event.y2 > cellHeight + 1 ? 3 : 0);
        showScheduleCategory(c);
    } else if (event.code == reinforcements) {
        pressList(event.y2);
    }
}

void markClosed() { gView.open = false; }

void onClick(int32_t code) {
    if (code == rowDown) stepList(1);
    if (code == rowUp) stepList(-1);
}

constexpr ReportPopup kReport{.popup = ids::popupSchedule, .closeControl = close, .drawAll = drawAll, .onClose = markClosed,
                              .onUnloading = markClosed, .onClick = onClick, .onDragStart = onPicture};

} // namespace

const ScheduleView& scheduleView() { return gView; }

// Gives the figure as text: empty for a cell without a turn, "-" when nothing comes. Weather and
// supply fall to the default and give an empty string, as they are shown as pictures.
std::string scheduleCellText(const ScheduleCell& cell, int category, bool axis) {
    (void)axis;
    if (cell.turn == 0) return "";
    char text[32];
    switch (category) {
    case categoryReplacements:
        if (!cell.hasEntry || (cell.armourSteps == 0 && cell.footSteps == 0)) return "-";
        // Armour stands left and foot right, with spaces holding the two places apart, since the
        // string is drawn centred as a whole. Two armour steps and no foot steps give a 2, a gap
        // and a "-".
        if (cell.armourSteps != 0 && cell.footSteps != 0) std::snprintf(text, sizeof text, "%d      %d", cell.armourSteps, cell.footSteps);
        else if (cell.armourSteps != 0) std::snprintf(text, sizeof text, "%d       -", cell.armourSteps);
        else std::snprintf(text, sizeof text, "-       %d", cell.footSteps);
        return text;
    case categoryMarkers:
        if (!cell.hasEntry || cell.markers == 0) return "-";
        std::snprintf(text, sizeof text, "%d", cell.markers);
        return text;
    case categoryReinforcements:
        if (cell.reinforcements.empty()) return "-";
        std::snprintf(text, sizeof text, "%d", static_cast<int>(cell.reinforcements.size()));
        return text;
    case categoryAircraft:
        if (!cell.hasEntry || cell.aircraft == 0) return "-";
        std::snprintf(text, sizeof text, "%d", cell.aircraft);
        return text;
    default: return "";
    }
}

void openSchedule() {
    if (xScreenStack == nullptr) return;
    const GameModel& m = model();
    ScenarioStart start;
    // Read into a local before gView is touched, so a header that cannot be read leaves the
    // previous view as it was.
    if (!readScenarioStart(gameFileStore(), m.state.scenarioName, sizeof m.state.scenarioName, start)) {
        xDebugPrintf(0, "schedule: the scenario's header cannot be read\n");
        return;
    }
    gView = ScheduleView{};
    gView.start = start;
    // A viewing force outside the range from U.S. to Axis is replaced by the force to move.
    gView.force = m.state.viewingForce >= forceUS && m.state.viewingForce <= forceAxis ? m.state.viewingForce : m.state.forceToMove;
    prepareParts(gView.force);
    if (xScreenStack->xOpenPopup(ids::popupSchedule, scheduleEvent, scheduleRedraw, setPointerForControls, schedulePhase,
                                 nullptr) != 0) {
        xDebugPrintf(0, "schedule: the pop-up did not open\n");
        return;
    }
    gView.open = true;
    // Day 0 in the half of the turn; on an afternoon turn the morning is gone.
    gView.column = -1;
    selectScheduleCell(0, m.state.turn % 2 != 0 ? halfAM : halfPM);
    drawAll();
}

// Refuses a cell outside the week, without a turn, or already chosen, and then changes nothing.
// Otherwise the new cell's data replaces the old and the list starts again at its top.
bool selectScheduleCell(int column, int half) {
    const GameModel& m = model();
    if (column < 0 || column > 6 || (column == gView.column && half == gView.half)) return false;
    const int t = scheduleCellTurn(m.state.turn, m.state.lastTurn, column, half);
    if (t == 0) return false;
    gView.column = column;
    gView.half = half;
    gView.selected = scheduleCellOf(m, gView.force, t);
    gView.firstRow = gView.selectedRow = 0;
    // The selection is kept even when the pop-up is covered; drawAll shows it once uncovered.
    if (isTop()) {
        drawWeek();
        drawDetail();
        drawList();
    }
    return true;
}

void showScheduleCategory(int category) {
    if (category < 0 || category > 5 || category == gView.category) return;
    gView.category = category;
    if (!isTop()) return;
    // The category decides what the week shows and where the detail's frame sits; the unit list
    // and small map do not depend on it.
    drawWeek();
    drawDetail();
    xScreenStack->xDrawDirty();
}

int countReinforcementsDue(bool refresh) {
    const GameModel& m = model();
    const bool mayAct = gameDispatcher().mayPlayerAct(m.machine.networkGame ? m.machine.localPlayer : 0) != 0;
    // The stored count is matched by force and turn alone, though it also depends on whether the
    // player may act. A caller that knows something else has changed passes refresh to have it
    // counted again.
    if (!refresh && gLamp.force == m.state.forceToMove && gLamp.turn == m.state.turn) return gLamp.count;
    gLamp = LampCache{m.state.forceToMove, m.state.turn, reinforcementsArrived(m, mayAct)};
    return gLamp.count;
}

// A scenario that starts in a month other than December counts as January on every turn; otherwise
// the calendar day of the turn decides.
bool calendarInJanuary(const ScenarioStart& start, int turn) {
    return start.month != 12 || calendarDayAfter(start, dayOfTurn(turn)).month != 12;
}

void updateScheduleButton() {
    static int shownTurn = -1;
    static char shownScenario[sizeof(gameState::scenarioName)] = {};
    if (xScreenStack == nullptr) return;
    // Looked up on the base screen, so the button is found even with a pop-up above it. A missing
    // element or one of another type gives null.
    auto* button = dynamic_cast<xcBitmapButton*>(xScreenStack->xBase().xFindElement(kMapScheduleButton));
    if (button == nullptr) return;
    const GameModel& m = model();
    // The whole name buffer is compared, so loading another scenario at the same turn number still
    // refreshes the button.
    if (shownTurn == m.state.turn && std::memcmp(shownScenario, m.state.scenarioName, sizeof shownScenario) == 0) return;
    // Recorded only once the button has been found, so a call made before it exists does not stop
    // a later one from setting it.
    shownTurn = m.state.turn;
    std::memcpy(shownScenario, m.state.scenarioName, sizeof shownScenario);
    ScenarioStart start;
    // A header that cannot be read gives the December leaf, since the month is not worked out
    // then.
    const bool january = readScenarioStart(gameFileStore(), m.state.scenarioName, sizeof m.state.scenarioName, start) &&
                         calendarInJanuary(start, m.state.turn);
    button->xSetSource(january ? kScheduleButtonJanuaryX : kScheduleButtonDecemberX, 0);
}

int16_t scheduleEvent(const xcEvent* event) { return reportPopupEvent(kReport, event); }
void scheduleRedraw(xcElementList*) { reportPopupRedraw(kReport); }
void schedulePhase(int32_t phase) { reportPopupPhase(kReport, phase); }

} // namespace tavik::screens
