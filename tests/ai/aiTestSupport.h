#pragma once
// Machines that play whole games with the computer opponent, headless, through game messages
// alone: the historical scenarios compiled once per test program, a recording port, and the
// invariants every computer force turn must leave.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xDice.h"
#include "game/ai/computerOpponent.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/messages/stateHash.h"
#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::test {

// The historical data set, compiled once.
inline MemoryFileStore& historicalArmyData() {
    static MemoryFileStore files;
    static bool compiled = false;
    if (!compiled) {
        armydata::Diagnostics d;
        armydata::compileArmyData(std::string(VORN_SOURCE_DIR) + "/data/armydata", files, d);
        for (const std::string& e : d.errors) ADD_FAILURE() << e;
        compiled = true;
    }
    return files;
}

// A port that keeps every record this machine posts.
class RecordingPort : public GameMsgPort {
public:
    struct Record {
        gameMsg msg;
        int length;
    };
    void send(const gameMsg& msg, int payloadLength) override {
        if (recording) sent.push_back(Record{msg, payloadLength});
    }
    void poll() override {}
    void pause(int) override {}

    bool recording = true;
    std::vector<Record> sent;
};

// One machine: model, the game's composition, the computer opponent on the turn sequence.
struct ComputerMachine {
    ComputerMachine() : model(std::make_unique<GameModel>()) {
        model->clear();
        machine = std::make_unique<HeadlessMachine>(*model);
        machine->dispatcher().setPort(&port);
        machine->dispatcher().hooks().log = [this](int, const char* text) {
            if (std::strstr(text, "refused") != nullptr) {
                ++refusals;
                if (refusals <= 5) ADD_FAILURE() << text;
            }
        };
    }

    bool load(const char* scenario) {
        std::strncpy(model->state.scenarioName, scenario, sizeof(model->state.scenarioName) - 1);
        ScenarioLoadReport report;
        const int r = loadScenario(machine->dispatcher(), historicalArmyData(), ScenarioLoadOptions{}, &report);
        if (r != scenarioLoaded) ADD_FAILURE() << "scenario " << scenario << ": " << report.error;
        return r == scenarioLoaded;
    }

    // The computer plays `axis` and/or `allies`; its dice and the model's are seeded.
    void installOpponent(uint32_t seed) {
        modelDice.setSeed(seed);
        aiDice.setSeed(seed * 7919u + 13u);
        model->dice = &modelDice;
        ComputerOpponentHost host;
        host.dispatcher = &machine->dispatcher();
        host.moves = &machine->moves();
        host.dice = &aiDice;
        host.seed = seed;
        host.quickSave = [this](GameModel& m) {
            if (!keepQuickSaves) return;
            quickSaves.push_back(buildSaveFile(m, "vmt", saveViewState{}, nullptr));
            // The combat dice are the machine's, not the game's: a replay starts them where
            // they stood.
            quickSaveDice.push_back(modelDice.seed());
        };
        host.escapePressed = [this] { return escapeAfterPolls >= 0 && ++polls > escapeAfterPolls; };
        opponent = installComputerOpponent(machine->sequence(), host);
    }

    void setControllers(bool axisComputer, bool alliesComputer) {
        model->state.axis.controller = axisComputer ? controllerComputer : controllerHuman;
        model->state.allied.controller = alliesComputer ? controllerComputer : controllerHuman;
    }

    // Plays to the end: the turn screen is answered, a phase a person plays is passed, and a
    // computer side's phase that the sequence left to the map screen is played by the opponent.
    void playToEnd(int maxPhases = 1000) {
        machine->startNewGame();
        for (int guard = 0; guard < 20000 && machine->phasesStarted() < maxPhases; ++guard) {
            // A long computer-against-computer game goes on at the map screen's next event.
            machine->runQueuedCommands();
            if (machine->gameOver()) break;
            if (machine->turnScreenShown()) {
                machine->turnScreenKey();
            } else if (machine->phaseRunning()) {
                if (machine->sequence().sideToMoveIsComputer()) machine->sequence().hooks().doAI(*model, machine->sequence().bothComputer());
                machine->passTurn();
            } else {
                break;
            }
        }
    }

    std::unique_ptr<GameModel> model;
    std::unique_ptr<HeadlessMachine> machine;
    RecordingPort port;
    vorn::Dice modelDice;
    vorn::Dice aiDice;
    std::shared_ptr<ComputerOpponent> opponent;
    bool keepQuickSaves = false;
    std::vector<std::vector<uint8_t>> quickSaves;
    std::vector<uint32_t> quickSaveDice;
    int refusals = 0;
    int escapeAfterPolls = -1;
    int polls = 0;
};

// The records one machine posted during each computer force turn, with the state hash and the
// opponent's own bookkeeping at its end.
struct ComputerTurnLog {
    struct Turn {
        int turn = 0;
        int force = 0;
        std::vector<RecordingPort::Record> posted;
        uint64_t hash = 0;
        uint8_t unitGroups[unitCount][2];
        int16_t cityGroups[cityCount][2];
    };
    std::vector<Turn> turns;

    // Wraps the machine's computer-turn hook to fill the log.
    void attach(ComputerMachine& a) {
        auto inner = a.machine->sequence().hooks().doAI;
        a.machine->sequence().hooks().doAI = [this, inner, &a](GameModel& m, bool both) {
            const size_t first = a.port.sent.size();
            inner(m, both);
            Turn t;
            t.turn = m.state.turn;
            t.force = m.state.forceToMove;
            t.posted.assign(a.port.sent.begin() + static_cast<long>(first), a.port.sent.end());
            t.hash = sharedStateHash(m);
            for (int i = 0; i < unitCount; ++i) {
                t.unitGroups[i][0] = m.unit(i).aiGroup;
                t.unitGroups[i][1] = m.unit(i).aiObjective;
            }
            for (int c = 0; c < cityCount; ++c) {
                t.cityGroups[c][0] = m.victory.cities[c].axisGroup;
                t.cityGroups[c][1] = m.victory.cities[c].alliedGroup;
            }
            turns.push_back(std::move(t));
        };
    }
};

// Two logs hold the same records, turn by turn.
inline bool samePosts(const std::vector<RecordingPort::Record>& a, const std::vector<RecordingPort::Record>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].length != b[i].length || a[i].msg.type != b[i].msg.type) return false;
        if (std::memcmp(a[i].msg.payload, b[i].msg.payload, static_cast<size_t>(a[i].length)) != 0) return false;
    }
    return true;
}

// What every computer force turn leaves behind; empty when all hold.
inline std::string computerTurnFaults(const GameModel& m) {
    std::string faults;
    auto fault = [&faults](const char* what, int a, int b) {
        char line[120];
        std::snprintf(line, sizeof(line), "%s (%d, %d); ", what, a, b);
        if (faults.size() < 600) faults += line;
    };
    int count[mapCells] = {};
    uint8_t sides[mapCells] = {};
    for (int i = 1; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        if (u.step > u.highestStep) fault("step above the highest step", i, u.step);
        if (!u.hasFlag(unitOnMap)) continue;
        if (!isOnMap(m, u.hexX, u.hexY)) {
            fault("unit off the map", i, u.hexX);
            continue;
        }
        if (u.unitClass == classGarrisonMarker) fault("marker unit left on the map", i, u.id);
        const int c = GameModel::cellIndex(u.hexX, u.hexY);
        ++count[c];
        sides[c] |= static_cast<uint8_t>(u.side() == sideAxis ? 2 : 1);
    }
    for (int c = 0; c < mapCells; ++c) {
        if (count[c] > maxStack) fault("more than three units on a hex", c / mapRows, c % mapRows);
        if (sides[c] == 3) fault("both sides on a hex", c / mapRows, c % mapRows);
    }
    for (int f = forceUS; f <= forceAxis; ++f) {
        const gameState& s = m.state;
        if (s.supplyActions[f] < 0 || s.infantryReplacements[f] < 0 || s.armourReplacements[f] < 0 || s.combatAircraft[f] < 0) {
            fault("negative counter of force", f, 0);
        }
    }
    if (m.order.selectionActive != 0) fault("selection left active", m.order.units[0], 0);
    char why[128] = "";
    if (!checkModelRanges(m, why, sizeof(why))) faults += std::string("range check: ") + why + "; ";
    return faults;
}

} // namespace tavik::test
