// The schedule: the dates of the week from the scenario's start (a start on 30 December runs
// into January 1945), which turn each cell stands for, what a cell of a turn holds for a
// force, the header read from a loaded game's scenario name, and the pop-up over a running
// program with its selection and the reinforcement lamp's count.
#include "tests/screens/gameDataFixture.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/controls/xcButton.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/screens/play/turnScreen.h"
#include "game/model/files/scenarioFiles.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/popups/schedule.h"
#include "game/screens/play/startScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

// Builds the bytes of a scenario file that starts on the given date. A size below the header's own
// cuts the end off, as in a damaged file, and a larger one adds zero bytes after it.
std::vector<uint8_t> headerBytes(int day, int month, int year, size_t size = sizeof(scenarioHeader)) {
    scenarioHeader h{};
    // Copying one byte less than the field into a zeroed header keeps a terminating zero at its
    // end.
    std::strncpy(h.title, "Fixture", sizeof h.title - 1);
    h.turns = 10;
    h.startDay = static_cast<int16_t>(day);
    h.startMonth = static_cast<int16_t>(month);
    h.startYear = static_cast<int16_t>(year);
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.resize(size);
    return bytes;
}

TEST(ScheduleCalendar, AStartOn30DecemberRunsIntoJanuary1945AndTheWeekWrapsFrom31To1) {
    const ScenarioStart start{30, 12, 1944};
    struct Case {
        int turn;
        const char* dateLine;
        const char* firstColumns[3];
    };
    // Two turns make a day, odd ones in the morning, so turn t falls (t - 1) / 2 days after the
    // start. Turn 45 is 22 days after Saturday the 30th: Sunday, 21st January.
    const Case cases[] = {
        {1, "AM Saturday, 30th December 1944", {"Sat 30th", "Sun 31st", "Mon 1st"}},
        {2, "PM Saturday, 30th December 1944", {"Sat 30th", "Sun 31st", "Mon 1st"}},
        {4, "PM Sunday, 31st December 1944", {"Sun 31st", "Mon 1st", "Tue 2nd"}},
        {5, "AM Monday, 1st January 1945", {"Mon 1st", "Tue 2nd", "Wed 3rd"}},
        {6, "PM Monday, 1st January 1945", {"Mon 1st", "Tue 2nd", "Wed 3rd"}},
        {45, "AM Sunday, 21st January 1945", {"Sun 21st", "Mon 22nd", "Tue 23rd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(turnDateText(start, c.turn), c.dateLine) << "turn " << c.turn;
        // The columns count from the day of the current turn, not from the scenario's first day,
        // so on turn 4 the first column is already Sunday the 31st.
        for (int col = 0; col < 3; ++col) EXPECT_EQ(weekColumnText(start, c.turn, col), c.firstColumns[col]) << "turn " << c.turn;
    }
    // The change comes with turn 5, the first one dated in January. Turn 4 is the afternoon of the
    // 31st and still belongs to December.
    for (const auto& [turn, january] : {std::pair{4, false}, std::pair{5, true}, std::pair{45, true}})
        EXPECT_EQ(calendarInJanuary(start, turn), january) << "turn " << turn;
    EXPECT_TRUE(calendarInJanuary(ScenarioStart{2, 1, 1945}, 1));
    // The scenarios of the data set begin on Saturday 16 December.
    EXPECT_EQ(turnDateText(ScenarioStart{16, 12, 1944}, 1), "AM Saturday, 16th December 1944");
    // Turn 31 is 15 days after the 16th, so its first column is the 31st. Six columns on is the
    // 6th, and 21 days from a Saturday is a Saturday again.
    EXPECT_EQ(weekColumnText(ScenarioStart{16, 12, 1944}, 31, 6), "Sat 6th");
}

TEST(ScheduleCalendar, CellsOfAnAfternoonTurnHaveNoFirstMorningAndNoneAfterTheLastTurn) {
    struct Case {
        int turn, lastTurn, column, half, want;
    };
    // A column's morning is the morning turn of the current day plus two for each column, and its
    // afternoon is one more: from turn 3, column 6 in the afternoon is 3 + 12 + 1 = 16. The answer
    // is 0 for a turn gone by, one past the last turn, or a column outside 0 to 6.
    const Case cases[] = {
        {3, 20, 0, halfAM, 3},  {3, 20, 0, halfPM, 4},  {3, 20, 6, halfPM, 16},
        {4, 20, 0, halfAM, 0},  {4, 20, 0, halfPM, 4},  {4, 20, 1, halfAM, 5},
        {3, 5, 1, halfAM, 5},   {3, 5, 1, halfPM, 0},   {3, 20, 7, halfAM, 0},
        {3, 20, -1, halfAM, 0}, {21, 20, 0, halfAM, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scheduleCellTurn(c.turn, c.lastTurn, c.column, c.half), c.want)
            << "turn " << c.turn << " column " << c.column << " half " << c.half;
}

TEST(ScheduleCells, VariableWeatherIsKnownThreeTurnsAheadAndLaterTurnsReadTheSchedule) {
    auto m = std::make_unique<GameModel>();
    buildFixtureModel(*m);
    m->state.turn = 2;
    m->state.variableWeather = 1;
    // This entry is marked for turn 4 and the Axis, two turns after the current one, so the cell
    // for turn 4 has to take its values from the schedule and not from the running counters.
    scheduleEntry& later = m->block.schedule[5];
    later.setTurn(4);
    later.setForce(forceAxis);
    later.setArmourSteps(3);
    later.setInfantrySteps(0);
    // Nine is more than the force has slots for; the cell must show 3 instead.
    later.setMarkerCount(9);
    later.setCombatAircraft(2);
    later.setSupplyLevel(2);

    for (int t = 2; t <= 8; ++t) {
        const ScheduleCell cell = scheduleCellOf(*m, forceAxis, t);
        EXPECT_EQ(cell.turn, t);
        // With the current turn at 2, the weather is known up to turn 2 + 3 = 5 and hidden from
        // turn 6 on.
        EXPECT_EQ(cell.weatherKnown, t <= 5) << "turn " << t;
        if (cell.weatherKnown) {
            // The fixture's weather runs through 1, 2, 3 and starts again, so turn 4 has weather
            // 1. It is compared just for the turns on which it is known.
            EXPECT_EQ(cell.weather, 1 + (t - 1) % 3) << "turn " << t;
        }
    }
    m->state.variableWeather = 0;
    // Without variable weather nothing is hidden, not even turn 9, seven turns ahead.
    EXPECT_TRUE(scheduleCellOf(*m, forceAxis, 9).weatherKnown);

    const ScheduleCell four = scheduleCellOf(*m, forceAxis, 4);
    EXPECT_TRUE(four.hasEntry);
    EXPECT_EQ(four.markers, 3) << "the Axis has three Greif slots";
    // Three armour steps come first and no infantry steps second: a zero is written as a dash, as
    // is a category without an entry.
    EXPECT_EQ(scheduleCellText(four, categoryReplacements, true), "3       -");
    EXPECT_EQ(scheduleCellText(four, categoryMarkers, true), "3");
    EXPECT_EQ(scheduleCellText(four, categoryAircraft, true), "2");
    EXPECT_EQ(scheduleCellText(scheduleCellOf(*m, forceAxis, 6), categoryAircraft, true), "-") << "no entry";
    EXPECT_EQ(scheduleCellOf(*m, forceAxis, 1).turn, 0) << "a turn gone by";
    EXPECT_EQ(scheduleCellOf(*m, forceAxis, 11).turn, 0) << "after the last turn";

    // The current turn of the force to move reads its counters; the unit with a countdown of 3
    // arrives three turns on.
    const ScheduleCell now = scheduleCellOf(*m, forceAxis, 2);
    EXPECT_EQ(scheduleCellText(now, categoryReplacements, true), "1      2");
    EXPECT_EQ(now.markers, 3);
    EXPECT_TRUE(now.reinforcements.empty());
    EXPECT_EQ(scheduleCellOf(*m, forceAxis, 5).reinforcements, std::vector<int>{9});
    // The unit that arrives on turn 5 belongs to the Axis, so the same turn read for another force
    // lists nothing.
    EXPECT_TRUE(scheduleCellOf(*m, forceUS, 5).reinforcements.empty());
}

TEST(ScheduleCells, TheLampCountsArrivalsOnlyForAPersonWhoMayAct) {
    auto m = std::make_unique<GameModel>();
    buildFixtureModel(*m);
    // The count needs a person in control, the second argument true and a turn within the game.
    // The steps below break one condition at a time while the others hold.
    m->state.axis.controller = controllerHuman;
    m->unit(5).setArrived(true);
    m->unit(6).setArrived(true);
    m->unit(1).setArrived(true);  // an Allied unit: not the force to move
    EXPECT_EQ(reinforcementsArrived(*m, true), 2);
    EXPECT_EQ(reinforcementsArrived(*m, false), 0);
    m->state.axis.controller = controllerComputer;
    EXPECT_EQ(reinforcementsArrived(*m, true), 0);
    // Control goes back to a person first, so the 0 that follows can come from nothing but the
    // turn past the end.
    m->state.axis.controller = controllerHuman;
    m->state.turn = 11;
    EXPECT_EQ(reinforcementsArrived(*m, true), 0);
}

TEST(ScheduleHeader, TheNameIsCheckedBeforeItBecomesAPathAndTheHeaderBeforeItIsUsed) {
    MemoryFileStore files;
    files.put(".\\armydata\\late.scn", headerBytes(30, 12, 1944, 400));
    files.put(".\\armydata\\short.scn", headerBytes(30, 12, 1944, 100));
    files.put(".\\armydata\\baddate.scn", headerBytes(32, 12, 1944));
    ScenarioStart start;
    // The 9 is the size of the name's field, not the length of the name: "late" ends at its zero
    // after four characters. Bytes beyond the header do no harm, so the padded file is accepted.
    ASSERT_TRUE(readScenarioStart(files, "late", 9, start));
    EXPECT_EQ(start.day, 30);
    EXPECT_EQ(start.month, 12);
    EXPECT_EQ(start.year, 1944);
    // Nine characters fill the field and leave no room for a zero, so the name has no end and is
    // refused instead of being read further.
    const char unterminated[9] = {'l', 'a', 't', 'e', 'l', 'a', 't', 'e', 'x'};
    const char* refused[] = {"short", "baddate", "missing", "..\\late", "a/b", ""};
    // The names fail for different reasons: a file cut short, a 32nd of December, no such file,
    // characters that could lead out of the folder, and no name at all.
    for (const char* name : refused) EXPECT_FALSE(readScenarioStart(files, name, 9, start)) << name;
    EXPECT_FALSE(readScenarioStart(files, unterminated, sizeof unterminated, start));
}

class SchedulePopup : public GameDataTest {
protected:
    // The data has to exist before the program boots, and the model is filled once the start
    // screen is up. Turn 2 makes the current turn an afternoon, so the first day's morning is
    // already past.
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
        buildFixtureModel(gameModel());
        gameModel().state.turn = 2;
        gameModel().state.variableWeather = 1;
        const std::vector<uint8_t> header = headerBytes(30, 12, 1944);
        // The pop-up takes its dates from the scenario's file, not from the model, so a header
        // must be on disk too. Building the string from two iterators keeps the zero bytes, at
        // which a C string would end.
        vorn::test::TempRoots::write(roots.roots.dataDir / "armydata" / "fixture.scn", std::string(header.begin(), header.end()));
    }
    bool scheduleOpen() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupSchedule); }
    std::string label(int32_t id) {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "?";
    }
    // x and y count from the corner of the control pressed. In the week grid a column is 70 wide,
    // so 2 * 70 + 5 lies in column 2.
    void press(int32_t control, int32_t x, int32_t y, int32_t flags = 0) {
        xcEvent e;
        e.xSet(xk_EVENT_DRAG_START, control, flags, 0, 0, x, y);
        scheduleEvent(&e);
    }
    void click(int32_t control) {
        xcEvent e;
        e.xSet(xk_EVENT_CLICK, control, 0, 0, 0, 0, 0);
        scheduleEvent(&e);
    }
};

TEST_F(SchedulePopup, OpensOnTheAfternoonOfTheTurnWithTheWeekDatedAndCellsPicked) {
    openSchedule();
    ASSERT_TRUE(scheduleOpen()) << log();
    EXPECT_EQ(label(scheduleControl::dateLine), "PM Saturday, 30th December 1944");
    EXPECT_EQ(label(scheduleControl::firstDay), "Sat 30th");
    EXPECT_EQ(label(scheduleControl::firstDay + 2), "Mon 1st");
    // The first selection is the current turn itself: turn 2 is an afternoon, so the lower half of
    // the first column is picked.
    EXPECT_EQ(scheduleView().column, 0);
    EXPECT_EQ(scheduleView().half, halfPM);
    EXPECT_EQ(scheduleView().selected.turn, 2);
    for (int32_t id : {scheduleControl::close, scheduleControl::week, scheduleControl::categories, scheduleControl::reinforcements}) {
        auto* control = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->xGetState(), 0) << "control " << id << " takes the pointer";
    }

    press(scheduleControl::week, 10, 10);  // day 0's morning is gone
    EXPECT_EQ(scheduleView().selected.turn, 2);
    press(scheduleControl::week, 2 * 70 + 5, 10);  // day 2, morning: turn 5
    EXPECT_EQ(scheduleView().column, 2);
    EXPECT_EQ(scheduleView().selected.turn, 5);
    // The week starts at turn 1, so column 2 in the morning is 1 + 4 = turn 5. That is three turns
    // ahead, just when the unit with a countdown of 3 arrives.
    EXPECT_EQ(scheduleView().selected.reinforcements, std::vector<int>{9});
    press(scheduleControl::week, 3 * 70 + 5, 80);  // day 3, afternoon: turn 8, weather unknown
    EXPECT_EQ(scheduleView().selected.turn, 8);
    EXPECT_FALSE(scheduleView().selected.weatherKnown);
    press(scheduleControl::week, 489, 110);  // day 6's afternoon is turn 14, past the last
    // 489 is the last pixel of seven columns of 70, so the press does hit a cell, but one without
    // a turn. Both the column and the turn of the earlier pick must stay.
    EXPECT_EQ(scheduleView().column, 3);
    EXPECT_EQ(scheduleView().selected.turn, 8);

    press(scheduleControl::categories, 70, 60);
    EXPECT_EQ(scheduleView().category, categorySupply);
    press(scheduleControl::categories, 180, 10);
    EXPECT_EQ(scheduleView().category, categoryMarkers);
    press(scheduleControl::reinforcements, 5, 400);  // below the list: nothing to pick
    EXPECT_EQ(scheduleView().selectedRow, 0);

    click(scheduleControl::close);
    EXPECT_FALSE(scheduleOpen());
}

TEST_F(SchedulePopup, AMissingOrUnsafeHeaderOpensNothing) {
    std::strncpy(gameModel().state.scenarioName, "nothing", sizeof gameModel().state.scenarioName);
    openSchedule();
    EXPECT_FALSE(scheduleOpen());
    // Nine bytes are the eight characters and their terminating zero. This name would lead out of
    // the scenario folder, so it has to be refused before it becomes a path.
    std::memcpy(gameModel().state.scenarioName, "..\\tavik", 9);
    openSchedule();
    EXPECT_FALSE(scheduleOpen());
    // A refused header also leaves a line in the log, the one sign of why no pop-up came up.
    EXPECT_NE(log().find("schedule: the scenario's header cannot be read"), std::string::npos) << log();
}


// The map's schedule button over a loaded scenario of the data set.
class ScheduleFromTheMap : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
    }
    void TearDown() override {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
    }
    // Sends the event through the screen stack, so it goes to whichever screen is on top; without
    // arguments it is one tick.
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) { xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0)); }
};

TEST_F(ScheduleFromTheMap, TheButtonOpensTheWeekFromTheScenariosFirstDay) {
    // Starting a new game brings up the turn screen after two ticks. It has to be dismissed with
    // the space key before the map's own buttons can answer.
    doMapScreen(mapStartNew);
    event();
    event();
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();
    auto* button = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(mapControl::schedule));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->xGetState(), 2);
    event(xk_EVENT_CLICK, mapControl::schedule);
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupSchedule)) << log();
    auto* line = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(scheduleControl::dateLine));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line->xText()), "AM Saturday, 16th December 1944");
    // From the map, the schedule opens for the force whose view is being shown, which need not be
    // picked first.
    EXPECT_EQ(scheduleView().force, gameModel().state.viewingForce);
    event(xk_EVENT_CLICK, scheduleControl::close);
    EXPECT_TRUE(mapScreenIsTop());
}

TEST_F(ScheduleFromTheMap, TheButtonTurnsToTheJanuaryLeafWhenTheCalendarDoes) {
    doMapScreen(mapStartNew);
    event();
    event();
    ASSERT_TRUE(turnScreenIsOpen());
    event(xk_EVENT_KEY, ' ');
    event();
    ASSERT_TRUE(mapScreenIsTop());
    auto* button = dynamic_cast<xcBitmapButton*>(xScreenStack->xBase().xFindElement(mapControl::schedule));
    ASSERT_NE(button, nullptr);
    // Refreshed once at the start of the game, so the position read next is known to be that of
    // the December leaf.
    updateTurnIndicators(0);
    const int32_t december = button->xSourceX();
    // Bastogne starts on 16 December: turn 31 is the 31st, turn 33 the 1st of January.
    for (const auto& [turn, january] : {std::pair{31, false}, std::pair{33, true}, std::pair{2, false}}) {
        gameModel().state.turn = static_cast<int16_t>(turn);
        // Changing the turn in the model does not move the button's picture by itself; this call
        // does. Turn 2 comes last to show that the leaf also turns back from January to December.
        updateTurnIndicators(0);
        EXPECT_EQ(button->xSourceX() != december, january) << "turn " << turn;
    }
}

} // namespace
} // namespace screentest
