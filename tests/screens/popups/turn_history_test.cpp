// The overview's markers on the fixture game: the lowest unit of a hex as the viewer sees it,
// only what changed drawn again, borders only with their flag and for the present turn. And
// the turn history over a hot-seat game of the data set played through the program's one
// composition: the scroll bar and the replay are off on the first turn, the points shown are
// the game's own for every turn, the markers stand on the overview, a key or a close request
// ends a replay at once, and history words of a loaded file that name hexes beyond the
// overview draw nothing there.
#include "tests/screens/gameDataFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/input/xcTimer.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/map/view/overviewMarkers.h"
#include "game/screens/popups/turnHistory.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;
using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

// The markers' painter, writing down what it is asked to draw, hex by hex.
struct RecordingPainter final : OverviewPainter {
    std::vector<std::string> ops;
    void add(const char* what, int col, int row, int a = -1, int b = -1) {
        std::string op = std::string(what) + " " + std::to_string(col) + "," + std::to_string(row);
        if (a >= 0) op += " " + std::to_string(a);
        if (b >= 0) op += " " + std::to_string(b);
        ops.push_back(op);
    }
    void unit(int col, int row, int picture, int force) override { add("unit", col, row, picture, force); }
    void defended(int col, int row, int owner) override { add("defended", col, row, owner); }
    void border(int col, int row, int side) override { add("border", col, row, side); }
    void combatMark(int col, int row) override { add("mark", col, row); }
    void restore(int col, int row) override { add("restore", col, row); }
    std::vector<std::string> take() { return std::exchange(ops, {}); }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& op : ops) n += op.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

using Ops = std::vector<std::string>;

// The fixture game seen by the Axis at its first turn, recorded: the U.S. units 2 and 3 share
// 5,5, unit 1 is seen partly, the British unit not at all, the Axis hex 8,5 is defended.
std::unique_ptr<GameModel> markerGame() {
    auto m = std::make_unique<GameModel>();
    buildFixtureModel(*m);
    m->unit(1).unitClass = classInfantry;
    m->unit(2).unitClass = classMotorised;
    m->unit(3).unitClass = classArmour;
    for (int slot = 5; slot <= 8; ++slot) m->unit(slot).unitClass = classInfantry;
    m->unit(1).setHiddenLevel(2);
    m->unit(4).setHiddenLevel(3);
    m->cell(8, 5).flags |= cellAxisWeakDefended;
    resetHistoryAtStart(*m);
    recordHistoryTurn(*m);
    setHistoryView(*m, -1, -1);
    return m;
}

TEST(OverviewMarkers, TheLowestUnitOfAHexShowsAsSeenAndOnlyWhatChangedIsDrawnAgain) {
    auto m = markerGame();
    OverviewStamps stamps;
    ASSERT_TRUE(stamps.allocOverviewStamps());
    RecordingPainter p;
    drawOverviewMarkers(*m, stamps, p, true, false);
    EXPECT_EQ(p.take(), (Ops{"unit 3,3 16 1", "unit 5,5 4 1", "unit 8,5 9 3", "unit 9,2 9 3", "unit 10,8 9 3",
                             "defended 8,5 2"}));
    EXPECT_EQ(stamps.at(5, 5), 4);
    EXPECT_EQ(stamps.at(8, 5), overviewStamp::defended);

    // Nothing changed: only the defended hex with its unit under it is drawn again, from the
    // backdrop up.
    drawOverviewMarkers(*m, stamps, p, true, false);
    EXPECT_EQ(p.take(), (Ops{"restore 8,5", "unit 8,5 9 3", "defended 8,5 2"}));

    // Unit 2 is now seen only partly and unit 6 moved: the old pictures are put back first.
    m->unit(2).setHiddenLevel(2);
    m->unit(6).hexY = 3;
    drawOverviewMarkers(*m, stamps, p, true, false);
    EXPECT_EQ(p.take(), (Ops{"restore 5,5", "unit 5,5 16 1", "restore 8,5", "unit 8,5 9 3", "unit 9,3 9 3", "defended 8,5 2", "restore 9,2"}));
    EXPECT_EQ(stamps.at(9, 2), 0);

    // After the last turn every unit shows its own picture, the hidden ones too.
    m->state.turn = static_cast<int16_t>(m->state.lastTurn + 1);
    drawOverviewMarkers(*m, stamps, p, true, false);
    EXPECT_EQ(p.take(), (Ops{"restore 3,3", "unit 3,3 9 1", "restore 5,5", "unit 5,5 4 1", "unit 2,8 9 2", "restore 8,5",
                             "unit 8,5 9 3", "defended 8,5 2"}));

    // Without stamps nothing is drawn.
    stamps.freeOverviewStamps();
    drawOverviewMarkers(*m, stamps, p, true, false);
    EXPECT_TRUE(p.take().empty());
}

TEST(OverviewMarkers, BordersShowOnlyWithTheirFlagAndOnlyForThePresentTurn) {
    struct Case {
        bool flag, present;
        bool borders;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
        auto m = markerGame();
        if (!c.present) {
            m->state.turn = 2;
            recordHistoryTurn(*m);
            setHistoryView(*m, -1, 1);
        }
        OverviewStamps stamps;
        ASSERT_TRUE(stamps.allocOverviewStamps());
        RecordingPainter p;
        drawOverviewMarkers(*m, stamps, p, c.present, c.flag);
        EXPECT_EQ(p.count("border"), c.borders ? 2u * fixtureRows : 0u) << c.flag << c.present;
        if (c.borders) {
            EXPECT_EQ(std::count(p.ops.begin(), p.ops.end(), "border 6,1 1"), 1);
            EXPECT_EQ(std::count(p.ops.begin(), p.ops.end(), "border 7,1 2"), 1);
        }
        EXPECT_EQ(p.count("unit"), 5u) << "the recorded turn 1 shows the same units";
    }
}

class TurnHistory : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
        doMapScreen(mapStartNew);
        event();
        event();
        ASSERT_TRUE(turnScreenIsOpen()) << log();
        event(xk_EVENT_KEY, ' ');
        event();
    }
    void TearDown() override {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
        GameDataTest::TearDown();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0) { xScreenStack->xDispatchEvent(xcEvent::make(kind, code, 0, 0, 0, 0, 0)); }

    // End Turn and the turn screens until `turn` is under way.
    void playTo(int turn) {
        for (int guard = 0; guard < 200; ++guard) {
            if (turnScreenIsOpen()) {
                event(xk_EVENT_KEY, ' ');
                event();
                continue;
            }
            if (gameModel().state.turn >= turn && mapScreenIsTop()) return;
            event(xk_EVENT_CLICK, mapControl::endTurn);
            event();
            event();
        }
        FAIL() << "turn " << turn << " was not reached\n" << log();
    }
    bool historyOpen() const { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupTurnHistory); }
    void openFromTheMap() {
        auto* button = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(mapControl::history));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->xGetState(), 2) << "the map's history button takes presses";
        event(xk_EVENT_CLICK, mapControl::history);
        ASSERT_TRUE(historyOpen()) << log();
    }
    std::string label(int32_t id) const {
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(id));
        return l != nullptr ? l->xText() : "?";
    }
    bool enabled(int32_t id) const {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr && c->xGetState() != 2;
    }
    xcScrollBar* bar() const { return dynamic_cast<xcScrollBar*>(xScreenStack->xFindElement(historyControl::turnBar)); }
    static std::string points(int value) { return value == 0 ? "-" : std::to_string(value); }
    uint8_t shown(int32_t x, int32_t y) { return platform.nullPresenter().pixelAt(x, y); }
    static uint8_t pixelOf(int32_t bitmap, int32_t x, int32_t y) {
        xcBmap* b = xFindBmap(bitmap);
        if (b == nullptr || b->xLoad(0) != 0 || b->xSurface() == nullptr) return 0;
        return b->xSurface()[static_cast<size_t>(y) * b->xSurfacePitch() + x];
    }
};

TEST_F(TurnHistory, OnTheFirstTurnTheScrollBarAndTheReplayAreOff) {
    ASSERT_EQ(gameModel().state.turn, 1);
    openFromTheMap();
    EXPECT_EQ(turnHistoryView().turnShown, 1);
    EXPECT_EQ(label(historyControl::turnLabel), "Turn 1");
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(bar()->xIsEnabled());
    for (int32_t id : {historyControl::previous, historyControl::next, historyControl::replay})
        EXPECT_FALSE(enabled(id)) << "control " << id;
    EXPECT_TRUE(enabled(historyControl::close));
    EXPECT_FALSE(showHistoryTurn(2)) << "no turn after the current one";
    event(xk_EVENT_CLICK, historyControl::close);
    EXPECT_TRUE(mapScreenIsTop());
    EXPECT_TRUE(historyIsCurrent(gameModel()));
}

TEST_F(TurnHistory, ThePointsOfEveryTurnAreTheGamesAndTheMarkersStandOnTheOverview) {
    ASSERT_NO_FATAL_FAILURE(playTo(4));
    const GameModel& m = gameModel();
    const uint64_t hashBefore = sharedStateHash(m);
    openFromTheMap();
    EXPECT_EQ(turnHistoryView().turnShown, 4);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->xIsEnabled());
    EXPECT_TRUE(enabled(historyControl::replay));
    EXPECT_TRUE(enabled(historyControl::previous));
    EXPECT_FALSE(enabled(historyControl::next));

    // The present turn shows the present totals.
    victoryBlock now = m.victory;
    computeVictoryTotalsInto(m, now);
    EXPECT_EQ(label(historyControl::alliedPoints), points(now.tallyOf(sideAllied).word[tallyCurrent]));
    EXPECT_EQ(label(historyControl::axisPoints), points(now.tallyOf(sideAxis).word[tallyCurrent]));

    // Earlier turns, reached by the buttons and by the bar, show what the game recorded.
    bool anyPoints = false;
    for (int t = 3; t >= 1; --t) {
        event(xk_EVENT_CLICK, historyControl::previous);
        ASSERT_EQ(turnHistoryView().turnShown, t);
        EXPECT_EQ(bar()->xValue(), t);
        EXPECT_EQ(label(historyControl::turnLabel), "Turn " + std::to_string(t));
        EXPECT_EQ(label(historyControl::alliedPoints), points(m.victory.alliedHistory[t])) << "turn " << t;
        EXPECT_EQ(label(historyControl::axisPoints), points(m.victory.axisHistory[t])) << "turn " << t;
        anyPoints = anyPoints || m.victory.alliedHistory[t] != 0 || m.victory.axisHistory[t] != 0;
    }
    EXPECT_TRUE(anyPoints) << "the scenario's cities pay from the first turn";
    EXPECT_FALSE(enabled(historyControl::previous));
    bar()->xSetValue(2);
    event(xk_EVENT_SCROLL, historyControl::turnBar);
    EXPECT_EQ(turnHistoryView().turnShown, 2);
    EXPECT_EQ(label(historyControl::axisPoints), points(m.victory.axisHistory[2]));

    // Back on the present turn: the lowest unit of the viewer's side on each hex shows the
    // picture of its class in its force's colour.
    bar()->xSetValue(4);
    event(xk_EVENT_SCROLL, historyControl::turnBar);
    ASSERT_TRUE(historyIsCurrent(m));
    int checked = 0;
    for (int slot = 0; slot < unitCount && checked < 5; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (!onMapUnit(u) || u.side() != m.state.viewingSide || u.hexX < 1 || u.hexX > overviewMaxCol || u.hexY < 1 ||
            u.hexY > overviewMaxRow)
            continue;
        bool lower = false;
        for (int other = 0; other < slot; ++other)
            lower = lower || (onMapUnit(m.unit(other)) && m.unit(other).hexX == u.hexX && m.unit(other).hexY == u.hexY);
        if (lower) continue;
        const int g = std::min<int>(u.unitClass + 1, overviewStamp::lastUnit);
        const int32_t row = u.force() == forceUS ? 0 : u.force() == forceBritish ? 7 : 14;
        const OverviewPoint p = overviewPlaceOf(u.hexX, u.hexY);
        EXPECT_EQ(shown(p.x + 1, p.y + 1), pixelOf(overviewSheet::bitmap, 7 * g + 123 + 1, row + 1)) << "unit " << slot;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Looking at the history changes nothing of the game.
    EXPECT_EQ(sharedStateHash(m), hashBefore);
    event(xk_EVENT_CLICK, historyControl::close);
    EXPECT_TRUE(mapScreenIsTop());
    EXPECT_TRUE(historyIsCurrent(m));
}

TEST_F(TurnHistory, AKeyOrACloseRequestEndsTheReplayAtOnce) {
    ASSERT_NO_FATAL_FAILURE(playTo(4));
    openFromTheMap();
    // Undisturbed, the replay shows every recorded turn of the side recorded last.
    EXPECT_FALSE(replayTurns());
    EXPECT_EQ(turnHistoryView().replayTurnsShown, 4);
    EXPECT_FALSE(turnHistoryView().replaying);
    EXPECT_TRUE(historyIsCurrent(gameModel()));
    EXPECT_EQ(turnHistoryView().turnShown, 4);

    struct Case {
        const char* what;
        WindowMessage message;
        bool quits;
    };
    const Case cases[] = {
        {"a key", WindowMessage::keyMessage(MessageKind::Char, 'a'), false},
        {"a close request", WindowMessage::simple(MessageKind::Close, 0), true},
    };
    for (const Case& c : cases) {
        const uint64_t start = clock.nowMs64();
        platform.nullEvents().pushAt(start + 500, c.message);
        EXPECT_TRUE(replayTurns()) << c.what;
        EXPECT_EQ(turnHistoryView().replayTurnsShown, 1) << c.what;
        // Within the first turn's wait, not after the whole replay.
        EXPECT_LT(clock.nowMs64() - start, 1500u) << c.what;
        EXPECT_FALSE(turnHistoryView().replaying) << c.what;
        EXPECT_TRUE(historyIsCurrent(gameModel())) << c.what;
        EXPECT_EQ(xTimer->xQuitting(), c.quits) << c.what;
        EXPECT_TRUE(enabled(historyControl::close)) << c.what;
    }
}

TEST_F(TurnHistory, APopUpClosedUnderARunningReplayEndsIt) {
    ASSERT_NO_FATAL_FAILURE(playTo(4));
    openFromTheMap();
    // As the turn clock does when time is up: the pop-ups close on a tick during a wait.
    static int ticks = 0;
    ticks = 0;
    xTimer->xSetCallback(3, [] {
        if (++ticks == 5) xScreenStack->xCloseAllPopups();
    }, 1);
    EXPECT_TRUE(replayTurns());
    xTimer->xSetCallback(3, nullptr, 0);
    EXPECT_TRUE(mapScreenIsTop());
    EXPECT_LE(turnHistoryView().replayTurnsShown, 1);
    EXPECT_FALSE(turnHistoryView().open);
    EXPECT_TRUE(historyIsCurrent(gameModel()));
}

TEST_F(TurnHistory, HexesOfALoadedFileBeyondTheOverviewDrawNothing) {
    ASSERT_NO_FATAL_FAILURE(playTo(3));
    // A file whose first turn names hexes of the grid that the overview does not show: a
    // unit at 63,52, a defended hex there and combat sites beside and above the map.
    std::vector<uint8_t> bytes = buildSaveFile(gameModel(), "edge", saveViewState{}, nullptr);
    const int block = gameModel().history.recordedSide;
    auto put = [&](int turn, int word, uint16_t value) {
        const size_t at = saveFixedSize + 4 + historyTurnBytes * static_cast<size_t>(turn) +
                          historyTurnBytes / 2 * static_cast<size_t>(block) + 2 * static_cast<size_t>(word);
        ASSERT_LT(at + 1, bytes.size());
        bytes[at] = static_cast<uint8_t>(value & 0xff);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    int firstUnit = 0;
    while (firstUnit < historyUnitWords && gameModel().history.block[block][1][firstUnit] == 0) ++firstUnit;
    ASSERT_LT(firstUnit, historyUnitWords);
    put(1, firstUnit, historyEntry(63, 52, 0));
    put(1, historyUnitWords, static_cast<uint16_t>(63 | 52 << 6 | 8192));
    const uint16_t sites[] = {static_cast<uint16_t>(63 | 52 << 6), static_cast<uint16_t>(64 | 0 << 6), static_cast<uint16_t>(1 | 0 << 6),
                              static_cast<uint16_t>(0 | 20 << 6), static_cast<uint16_t>(62 | 54 << 6), static_cast<uint16_t>(5 | 5 << 6)};
    for (int i = 0; i < 6; ++i) put(1, historyUnitWords + historyDefendedWords + i, sites[i]);
    SaveFileInfo info;
    ASSERT_EQ(loadSaveBytes(gameModel(), bytes, info), saveLoaded) << info.error;

    openFromTheMap();
    const OverviewPoint beyond = overviewPlaceOf(63, 52);
    const uint8_t backdrop = pixelOf(ids::bitmapHistoryWork, beyond.x + 2, beyond.y + 2);
    ASSERT_TRUE(showHistoryTurn(1));
    EXPECT_TRUE(enabled(historyControl::combats));
    EXPECT_FALSE(animateCombatMarks());
    EXPECT_EQ(turnHistoryView().sitesAnimated, 1) << "only the site at 5,5 lies on the overview";
    EXPECT_EQ(shown(beyond.x + 2, beyond.y + 2), backdrop);
    EXPECT_FALSE(replayTurns());
    EXPECT_EQ(shown(beyond.x + 2, beyond.y + 2), backdrop);
}

} // namespace
} // namespace screentest
