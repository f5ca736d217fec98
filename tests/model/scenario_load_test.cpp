// Loading the fixture scenario: what a load puts where, that a refused load changes nothing,
// and the order-dependent parts (control file order, rolls, head starts, city control).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/files/scenarioRecords.h"
#include "game/model/messages/stateHash.h"
#include "tests/model/scenario_fixture.h"

using namespace tavik;
using namespace tavik::test;

namespace {

std::vector<uint8_t> rawBytes(const GameModel& m) {
    std::vector<uint8_t> bytes(sizeof(GameModel));
    std::memcpy(bytes.data(), static_cast<const void*>(&m), sizeof(GameModel));
    return bytes;
}

int slotOfId(const GameModel& m, int id) {
    for (int s = 0; s < unitCount; ++s) {
        if (m.unit(s).id == id) return s;
    }
    return -1;
}

struct Loaded {
    std::unique_ptr<GameModel> model = modelForFixture();
    GameDispatcher dispatcher{*model};
    MemoryFileStore files = fixtureFiles();
    ScenarioLoadReport report;
    std::vector<std::string> boxes;
    vorn::Dice dice;

    Loaded() {
        dice.setSeed(16121944);
        model->dice = &dice;
        dispatcher.hooks().warning = [this](const char* text) { boxes.emplace_back(text); };
    }
    int load(ScenarioLoadOptions options = {}) { return loadScenario(dispatcher, files, options, &report); }
};

} // namespace

TEST(ScenarioLoad, FixtureFillsTheModel) {
    resetScriptOverflowWarning();
    Loaded l;
    ASSERT_EQ(l.load(), scenarioLoaded) << l.report.error;
    const GameModel& m = *l.model;
    EXPECT_TRUE(l.report.warnings.empty());
    EXPECT_EQ(m.state.lastTurn, 8);
    EXPECT_EQ(m.state.viewBounds[0], 1);
    EXPECT_EQ(m.state.viewBounds[3], 12);

    // A deployed unit: on the map, hidden level 3, step counted from 1.
    const unitRecord& panzer = m.unit(slotOfId(m, 1));
    EXPECT_TRUE(panzer.hasFlag(unitOnMap));
    EXPECT_EQ(panzer.hexX, 11);
    EXPECT_EQ(panzer.hexY, 6);
    EXPECT_EQ(panzer.hiddenLevel(), 3u);
    EXPECT_EQ(panzer.step, 2);
    EXPECT_EQ(panzer.highestStep, 2);
    // A two-step unit started at step 3 keeps to its highest step.
    EXPECT_EQ(m.unit(slotOfId(m, 4)).highestStep, 1);
    EXPECT_EQ(m.unit(slotOfId(m, 4)).arrivalCountdown, 3);

    // The held-back division is off the map and marked withdrawn and eliminated.
    for (int id : {11, 12}) {
        const unitRecord& u = m.unit(slotOfId(m, id));
        EXPECT_FALSE(u.hasFlag(unitOnMap)) << id;
        EXPECT_TRUE(u.withdrawn() && u.eliminated()) << id;
        EXPECT_EQ(u.arrivalCountdown, 0) << id;
    }

    // City control from the control file: Corran (12, 4) is Axis-held, Bexley Allied.
    EXPECT_FALSE(m.cities[3].hasFlag(cityHeldByAllies));
    EXPECT_TRUE(m.cities[2].hasFlag(cityHeldByAllies));
    EXPECT_EQ(m.cities[3].turnsHeld, 7);
    // The river is between columns 8 and 9, with the main road bridging it.
    EXPECT_EQ(m.cell(8, 6).hexsideFeature(dirNE), static_cast<unsigned>(hexsideRiver));
    EXPECT_TRUE(m.cell(8, 6).hasRoadToward(dirNE));

    // Victory, withdrawal and class records; withdrawal ids became slots.
    EXPECT_EQ(m.victory.cities[2].axisFirst[1], 5);
    EXPECT_EQ(m.victory.cities[2].initialHolder, sideAllied);
    EXPECT_EQ(m.victory.withdrawals[0].units[0], slotOfId(m, 15));
    EXPECT_EQ(m.victory.withdrawals[1].units[1], slotOfId(m, 14));
    EXPECT_EQ(m.victory.classValues[sideAxis].group1, 3);

    // Map and script records: the Greif point value 2, the type-17 script element.
    EXPECT_EQ(m.block.greifPoints[1].value(), 2u);
    EXPECT_EQ(m.state.truckBonus[forceUS], 6);
    bool found17 = false;
    for (const scriptElement& e : m.block.script) {
        if (e.type == 17) {
            found17 = true;
            EXPECT_EQ(e.force, forceAxis);
            EXPECT_EQ(e.e(2), 2);   // city from r1
            EXPECT_EQ(e.e(6), 2);   // turn from r4
        }
    }
    EXPECT_TRUE(found17);
    EXPECT_TRUE(checkModelRanges(m, nullptr, 0));

    // A partly spotted unit shows only its force's plain colour (Heer 0, U.S. 3, British 4),
    // never another force's or a colour that tells SS or Luftwaffe apart.
    int seen[4] = {};
    for (int s = 0; s < unitCount; ++s) {
        const unitRecord& u = m.unit(s);
        if (u.id == 0 || u.force() < forceUS || u.force() > forceAxis) continue;
        const int expected = u.force() == forceUS ? 3 : u.force() == forceBritish ? 4 : 0;
        EXPECT_EQ(u.partlySpottedPicture, expected) << "unit " << u.id;
        ++seen[u.force()];
    }
    EXPECT_GT(seen[forceUS], 0);
    EXPECT_GT(seen[forceAxis], 0);
}

TEST(ScenarioLoad, GreifPointsAndScriptsOfThePreviousGameAreCleared) {
    Loaded l;
    for (greifPoint& g : l.model->block.greifPoints) g.word = historyEntry(30, 30, 1);
    l.model->block.script[399].force = forceAxis;
    l.model->block.script[399].type = 13;
    ASSERT_EQ(l.load(), scenarioLoaded) << l.report.error;
    int used = 0;
    for (const greifPoint& g : l.model->block.greifPoints) used += g.isFree() ? 0 : 1;
    EXPECT_EQ(used, 2);
    EXPECT_EQ(l.model->block.script[399].force, 0);
}

TEST(ScenarioLoad, MissingOrUnsafeNamesLoadNothing) {
    {
        Loaded l;
        l.files.remove(".\\armydata\\fixture.con");
        const auto before = rawBytes(*l.model);
        EXPECT_EQ(l.load(), scenarioFileMissing);
        EXPECT_EQ(rawBytes(*l.model), before);
    }
    for (const char* name : {"..", "a/b", "a\\b", ".hidden", ""}) {
        Loaded l;
        std::memset(l.model->state.scenarioName, 0, sizeof(l.model->state.scenarioName));
        std::memcpy(l.model->state.scenarioName, name, std::strlen(name));
        const auto before = rawBytes(*l.model);
        EXPECT_EQ(l.load(), scenarioFileMissing) << name;
        EXPECT_EQ(rawBytes(*l.model), before) << name;
    }
}

// Every file cut at every length is refused: the scenario's own files through their readers,
// and every file at a stride through the whole load, which must leave the live model alone.
TEST(ScenarioLoad, TruncatedFilesAreRefusedAndChangeNothing) {
    Loaded l;
    auto staging = modelForFixture();
    for (const char* file : {"fixture.scn", "fixture.con"}) {
        const std::vector<uint8_t> whole = fileIn(l.files, file);
        for (size_t length = 0; length < whole.size(); ++length) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            ScenarioLoadReport report;
            const bool ok = file[8] == 's' ? readScenarioFile(*staging, cut, report, nullptr) : readControlFile(*staging, cut, report);
            ASSERT_FALSE(ok) << file << " cut at " << length;
            ASSERT_EQ(report.result, scenarioMalformed);
            ASSERT_FALSE(report.error.empty());
        }
    }
    const auto before = rawBytes(*l.model);
    for (const char* file : {"fixture.scn", "fixture.con", "tavik.dat", "tavik.nam", "tavik.arm", "tavik.div", "tavik.unt"}) {
        const std::vector<uint8_t> whole = fileIn(l.files, file);
        for (size_t length = 0; length < whole.size(); length += 1 + whole.size() / 40) {
            fileIn(l.files, file).assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            ScenarioLoadReport report;
            ASSERT_EQ(loadScenario(l.dispatcher, l.files, {}, &report), scenarioMalformed) << file << " cut at " << length;
        }
        fileIn(l.files, file) = whole;
        EXPECT_EQ(rawBytes(*l.model), before) << file;
    }
    EXPECT_EQ(l.load(), scenarioLoaded) << l.report.error;
}

TEST(ScenarioLoad, OutOfRangeValuesAreRefused) {
    struct Case {
        const char* what;
        size_t offset;   // in the .scn
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const size_t deploy = 132 + 8;
    const std::vector<Case> cases = {
        {"turns above 70", 118, {71, 0}, "number of turns"},
        {"view bound beyond the map", 132 + 4, {65, 0}, "view bounds"},
        {"deployment hex beyond the map", deploy + 4, {200}, "hex out of range"},
        {"starting step 0", deploy + 12, {0}, "starting step"},
    };
    for (const Case& c : cases) {
        Loaded l;
        std::vector<uint8_t>& scn = fileIn(l.files, "fixture.scn");
        std::copy(c.bytes.begin(), c.bytes.end(), scn.begin() + static_cast<std::ptrdiff_t>(c.offset));
        const auto before = rawBytes(*l.model);
        EXPECT_EQ(l.load(), scenarioMalformed) << c.what;
        EXPECT_NE(l.report.error.find(c.message), std::string::npos) << c.what << ": " << l.report.error;
        EXPECT_EQ(rawBytes(*l.model), before) << c.what;
    }
    Loaded l;
    fileIn(l.files, "fixture.con")[100] = 7;
    EXPECT_EQ(l.load(), scenarioMalformed);

    // A withdrawal on a turn no game reaches: the lists before it are walked to find it.
    Loaded w;
    std::vector<uint8_t>& scn = fileIn(w.files, "fixture.scn");
    auto word = [&scn](size_t at) { return static_cast<int16_t>(scn[at] | scn[at + 1] << 8); };
    size_t at = deploy;
    while (word(at) != 0) at += 14;
    at += 14 + 360 + 1680 + 140;
    while (word(at) != 0) at += 20;
    at += 20;
    while (word(at) != 0) at += 52;
    at += 52;
    ASSERT_NE(word(at), 0) << "the fixture withdraws units";
    scn[at + 2] = 200;
    EXPECT_EQ(w.load(), scenarioMalformed);
    EXPECT_NE(w.report.error.find("withdrawal turn"), std::string::npos) << w.report.error;
}

TEST(ScenarioLoad, UnknownUnitIdWarnsAndLoadingGoesOn) {
    Loaded l;
    std::vector<uint8_t>& scn = fileIn(l.files, "fixture.scn");
    const size_t deploy = 132 + 8;
    scn[deploy] = 0x39;   // unit id 12345 is nobody
    scn[deploy + 1] = 0x30;
    ASSERT_EQ(l.load(), scenarioLoaded) << l.report.error;
    ASSERT_EQ(l.boxes.size(), 1u);
    EXPECT_EQ(l.boxes[0], "Cannot find scenario unit id 12345");
    // The first record was panzer unit 1; it stays where the unit file put it, the rest deployed.
    EXPECT_FALSE(l.model->unit(slotOfId(*l.model, 1)).hasFlag(unitOnMap));
    EXPECT_TRUE(l.model->unit(slotOfId(*l.model, 3)).hasFlag(unitOnMap));
}

// The control file runs column 64 down to 0 and within it row 54 down to 0.
TEST(ScenarioLoad, ControlFileByteOrder) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->cell(5, 7).occupant = 0x1FFF;   // bits 0-12 survive
    std::vector<uint8_t> con(controlFileSize);
    auto expected = [](int x, int y) { return static_cast<unsigned>((x * 7 + y * 3 + (x > y ? 1 : 0)) % 4); };
    size_t i = 0;
    for (int x = 64; x >= 0; --x) {
        for (int y = 54; y >= 0; --y) con[i++] = static_cast<uint8_t>(expected(x, y));
    }
    ScenarioLoadReport report;
    ASSERT_TRUE(readControlFile(*m, con, report));
    for (int x = 0; x < mapColumns; ++x) {
        for (int y = 0; y < mapRows; ++y) ASSERT_EQ(m->cell(x, y).owner(), expected(x, y)) << x << "," << y;
    }
    EXPECT_EQ(m->cell(5, 7).occupant & 0x1FFF, 0x1FFF);
    EXPECT_EQ(con.front(), expected(64, 54));
    EXPECT_EQ(con.back(), expected(0, 0));
}

TEST(ScenarioLoad, WeatherRollFollowsTheScriptedDice) {
    weatherEntry weather[maxTurns] = {};
    for (int t = 0; t < 9; ++t) {
        weather[t].setTurn(static_cast<unsigned>(t + 1));
        weather[t].setCode(weatherOvercast);
    }
    // Entries 0-4 keep their code (current 2). Entry 5: A = 2, roll 49 - 10 = 39 < 40: better (1).
    // Entry 6: A = 5, roll 70 - 25 = 45; then 60 + 0 > 70 no: stays 1.
    // Entry 7: A = 10, roll 95 - 50 = 45; then 71 > 70: worse (2). Entry 8: A = 12, 100 - 60 = 40,
    // B = 0: 100 + 0 > 70: worse (3).
    const std::vector<int> rolls = {49, 70, 60, 95, 71, 100, 100};
    size_t next = 0;
    const auto rolled = rollWeatherCodes(weather, [&] { return rolls.at(next++); });
    EXPECT_EQ(next, rolls.size());
    ASSERT_EQ(rolled.size(), 4u);
    const int expectCodes[4] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rolled[static_cast<size_t>(i)].index, 5 + i);
        EXPECT_EQ(rolled[static_cast<size_t>(i)].value, expectCodes[i]);
    }
    // Clamped at both ends: from clear a "better" roll stays clear; from bleak "worse" stays bleak.
    weatherEntry clear[maxTurns] = {};
    for (int t = 0; t < 6; ++t) {
        clear[t].setTurn(static_cast<unsigned>(t + 1));
        clear[t].setCode(weatherClear);
    }
    EXPECT_EQ(rollWeatherCodes(clear, [] { return 1; }).at(0).value, weatherClear);
    for (int t = 0; t < 6; ++t) clear[t].setCode(weatherBleak);
    EXPECT_EQ(rollWeatherCodes(clear, [] { return 100; }).at(0).value, weatherBleak);
    // Five coded entries or fewer are never rolled.
    clear[5].word = 0;
    EXPECT_TRUE(rollWeatherCodes(clear, [] { return 1; }).empty());
}

TEST(ScenarioLoad, DelayBands) {
    const std::pair<int, int> bands[] = {{1, -2}, {5, -2}, {6, -1}, {25, -1}, {26, 0}, {75, 0}, {76, 1}, {95, 1}, {96, 2}, {100, 2}};
    for (const auto& [roll, shift] : bands) EXPECT_EQ(delayShiftOfRoll(roll), shift) << roll;
}

TEST(ScenarioLoad, DelaysShiftWholeDivisionsAndStayInsideTheGame) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->state.lastTurn = 8;
    // Slots 1-3 in division 1005, slot 4 in no division, slot 5 a garrison marker, slot 6 late.
    for (int s = 1; s <= 6; ++s) {
        m->unit(s).id = static_cast<int16_t>(s);
        m->unit(s).arrivalCountdown = 4;
        m->unit(s).formationKey = s <= 3 ? 1005 : 2001;
    }
    m->unit(5).unitClass = classGarrisonMarker;
    m->unit(6).arrivalCountdown = 8;
    // Division shifts: index 5 rolls 100 (+2); all others 1 (-2); the lone units roll 1 then 100.
    std::vector<int> rolls(100, 1);
    rolls[5] = 100;
    rolls.push_back(1);
    rolls.push_back(100);
    size_t next = 0;
    const auto rolled = rollDelayCountdowns(*m, [&] { return rolls.at(next++); });
    ASSERT_EQ(rolled.size(), 5u);
    EXPECT_EQ(rolled[0].value, 6);
    EXPECT_EQ(rolled[1].value, 6);
    EXPECT_EQ(rolled[2].value, 6);
    EXPECT_EQ(rolled[3].value, 2);   // slot 4: -2
    EXPECT_EQ(rolled[4].index, 6);   // the marker is skipped
    EXPECT_EQ(rolled[4].value, 8);   // +2, capped at the last turn
    m->unit(1).arrivalCountdown = 1;
    std::fill(rolls.begin(), rolls.end(), 1);
    next = 0;
    EXPECT_EQ(rollDelayCountdowns(*m, [&] { return rolls.at(next++); }).at(0).value, 1);
}

TEST(ScenarioLoad, HeadStartsNeverTakeACountdownBelowOne) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->state.axisHeadStart = 3;
    m->unit(1).setForce(forceAxis);
    m->unit(1).arrivalCountdown = 2;
    m->unit(2).setForce(forceAxis);
    m->unit(2).arrivalCountdown = 7;
    m->unit(3).setForce(forceUS);
    m->unit(3).arrivalCountdown = 5;
    applyHeadStarts(*m);
    EXPECT_EQ(m->unit(1).arrivalCountdown, 1);
    EXPECT_EQ(m->unit(2).arrivalCountdown, 4);
    EXPECT_EQ(m->unit(3).arrivalCountdown, 5);
    EXPECT_EQ(m->unit(4).arrivalCountdown, 0);   // on the map already
}

TEST(ScenarioLoad, WeatherAndBonusesOnTheSchedule) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->block.weather[0].setTurn(1);
    m->block.weather[0].setCode(weatherOvercast);
    m->block.weather[1].setTurn(2);
    m->block.weather[1].setCode(weatherBleak);
    auto entry = [&](int i, int turn, int force) -> scheduleEntry& {
        scheduleEntry& s = m->block.schedule[i];
        s.setTurn(static_cast<unsigned>(turn));
        s.setForce(static_cast<unsigned>(force));
        s.setCombatAircraft(5);
        s.setMarkerCount(3);
        s.setSupplyLevel(3);
        s.setInfantrySteps(5);
        s.setArmourSteps(2);
        return s;
    };
    entry(0, 1, forceUS);
    entry(1, 1, forceAxis);
    entry(2, 2, forceBritish);
    entry(3, 3, forceUS);   // no weather entry for turn 3: untouched
    m->state.allied.supplyBonus = 2;
    m->state.allied.replacementBonus = 3;
    applyWeatherToSchedule(*m);
    const scheduleEntry* s = m->block.schedule;
    EXPECT_EQ(s[0].combatAircraft(), 3u);
    EXPECT_EQ(s[0].markerCount(), 2u);
    EXPECT_EQ(s[0].supplyLevel(), 4u);
    EXPECT_EQ(s[0].infantrySteps(), 6u);
    EXPECT_EQ(s[0].armourSteps(), 5u);
    EXPECT_EQ(s[1].combatAircraft(), 3u);
    EXPECT_EQ(s[1].markerCount(), 3u);   // Axis markers are not weather-bound
    EXPECT_EQ(s[1].supplyLevel(), 3u);
    EXPECT_EQ(s[2].combatAircraft(), 0u);
    EXPECT_EQ(s[2].markerCount(), 0u);
    EXPECT_EQ(s[3].combatAircraft(), 5u);
    EXPECT_EQ(s[3].supplyLevel(), 3u);
}

TEST(ScenarioLoad, CityOnAHexWithoutOwnerKeepsItsState) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    cityRecord& c = m->cities[1];
    c.hexX = 5;
    c.hexY = 5;
    c.turnsHeld = 2;
    c.setFlag(cityHeldByAllies, true);
    m->cell(5, 5).setTerrainTile(1);
    applyCityControl(*m);
    EXPECT_EQ(c.turnsHeld, 2);
    EXPECT_TRUE(c.hasFlag(cityHeldByAllies));
    // Owned by the Axis with an Allied neighbour: strong Axis mark, holder flag cleared.
    for (int x = 3; x <= 7; ++x) {
        for (int y = 3; y <= 7; ++y) {
            m->cell(x, y).setTerrainTile(1);
            m->cell(x, y).setOwner(sideAxis);
        }
    }
    m->cell(5, 4).setOwner(sideAllied);
    m->cell(5, 5).setFlag(cellAlliedWeakDefended, true);
    applyCityControl(*m);
    EXPECT_EQ(c.turnsHeld, 7);
    EXPECT_FALSE(c.hasFlag(cityHeldByAllies));
    EXPECT_TRUE(m->cell(5, 5).hasFlag(cellAxisStrongDefended));
    EXPECT_FALSE(m->cell(5, 5).hasFlag(cellAlliedWeakDefended));
}

TEST(ScenarioLoad, ARestartDoesNotRollAgain) {
    Loaded l;
    l.model->state.variableWeather = 1;
    l.model->state.variableReinforcements = 1;
    ASSERT_EQ(l.load({false}), scenarioLoaded);
    EXPECT_EQ(l.dispatcher.handledCount(), 0u);
    ASSERT_EQ(l.load({true}), scenarioLoaded);
    EXPECT_GT(l.dispatcher.handledCount(), 0u);
}

// Host and guest each load the scenario when the start message arrives; only the host rolls,
// and both adjust their schedules to the same rolled weather.
TEST(ScenarioLoad, HostAndGuestLoadTheSameScenario) {
    auto host = modelForFixture();
    auto guest = modelForFixture();
    vorn::Dice hostDice;
    vorn::Dice guestDice;
    hostDice.setSeed(1);
    guestDice.setSeed(999);   // the guest's dice must not matter
    host->dice = &hostDice;
    guest->dice = &guestDice;
    for (GameModel* m : {host.get(), guest.get()}) {
        m->state.variableWeather = 1;
        m->state.variableReinforcements = 1;
        m->state.axisHeadStart = 1;
        m->state.allied.supplyBonus = 1;
        m->state.allied.replacementBonus = 1;
    }
    GameDispatcher hostDispatcher(*host);
    GameDispatcher guestDispatcher(*guest);
    GameMsgBus bus(hostDispatcher, guestDispatcher);
    MemoryFileStore files = fixtureFiles();
    int loads[2] = {0, 0};
    for (GameDispatcher* d : {&hostDispatcher, &guestDispatcher}) {
        d->setHandler(GameHandler::setup, [&files, &loads](GameDispatcher& self, const gameMsg& msg, int) {
            if (msg.type != gmStartGame) return;
            ScenarioLoadReport report;
            EXPECT_EQ(loadScenario(self, files, {}, &report), scenarioLoaded) << report.error;
            ++loads[self.model().machine.localPlayer];
        });
    }
    // The guest gets on with its own load whenever the host waits in the handshake.
    bus.onPause(0, [&] { bus.machine(1).poll(); });
    bus.onPause(1, [&] { bus.machine(0).poll(); });
    ASSERT_TRUE(hostDispatcher.postWord(gmStartGame, 0));
    bus.deliverAll();
    EXPECT_EQ(loads[0], 1);
    EXPECT_EQ(loads[1], 1);
    EXPECT_EQ(hostDispatcher.refusedCount(), 0u) << hostDispatcher.lastRefusal();
    EXPECT_EQ(guestDispatcher.refusedCount(), 0u) << guestDispatcher.lastRefusal();
    EXPECT_EQ(sharedStateHash(*host), sharedStateHash(*guest));
    for (int i = 0; i < maxTurns; ++i) EXPECT_EQ(host->block.weather[i].word, guest->block.weather[i].word) << i;
    for (int i = 0; i < scheduleCount; ++i) {
        EXPECT_EQ(std::memcmp(host->block.schedule[i].word, guest->block.schedule[i].word, 8), 0) << i;
    }
    for (int s = 0; s < unitCount; ++s) EXPECT_EQ(host->unit(s).arrivalCountdown, guest->unit(s).arrivalCountdown) << s;
}

TEST(ScenarioHeader, StartScreenTexts) {
    MemoryFileStore files = fixtureFiles();
    auto m = modelForFixture();
    ScenarioHeaderText text;
    ASSERT_EQ(readScenarioHeader(files, "fixture.scn", 3, *m, &text), 0);
    EXPECT_EQ(text.title, "Fixture Crossing");
    EXPECT_EQ(text.turns, "8 Turns");
    EXPECT_EQ(text.start, "16 Dec 1944, to");
    EXPECT_EQ(text.end, "19 Dec 1944");
    EXPECT_STREQ(m->state.alliedSideText, "U.S. and British");
    EXPECT_STREQ(m->state.axisSideText, "Army Group B");
    // A locked side text stays; mode 0 touches neither.
    auto locked = modelForFixture();
    locked->state.axisTextLock = 1;
    std::strcpy(locked->state.axisSideText, "mine");
    ASSERT_EQ(readScenarioHeader(files, "fixture.scn", 3, *locked, nullptr), 0);
    EXPECT_STREQ(locked->state.axisSideText, "mine");
    auto untouched = modelForFixture();
    ASSERT_EQ(readScenarioHeader(files, "fixture.scn", 0, *untouched, &text), 0);
    EXPECT_EQ(untouched->state.alliedSideText[0], 0);
    // Missing, short, or a name that would leave the folder.
    EXPECT_EQ(readScenarioHeader(files, "nothere.scn", 3, *m, &text), 1);
    EXPECT_EQ(readScenarioHeader(files, "../fixture.scn", 3, *m, &text), 1);
    files.put(".\\armydata\\short.scn", std::vector<uint8_t>(131, 'a'));
    EXPECT_EQ(readScenarioHeader(files, "short.scn", 3, *m, &text), 1);
    EXPECT_STREQ(monthName(13), "???");
}
