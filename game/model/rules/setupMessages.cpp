/*
 * Applies the set-up messages to the shared game state, editing the settings through small
 * functions and leaving scenario selection and loading to hooks. Starting a game runs in a fixed
 * order: help levels are turned into side bonuses and computer controllers, the scenario is
 * loaded, city and hex defences facing a computer side are adjusted in solo play, and the
 * after-start hook runs last. A failed load ends the sequence early and reopens the set-up.
 */
#include "game/model/rules/setupMessages.h"

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/deterministic.h"

namespace tavik {

void toggleStartOption(GameModel& model, int control) {
    if (control == 29) model.state.variableWeather = model.state.variableWeather != 0 ? 0 : 1;
    if (control == 30) model.state.variableReinforcements = model.state.variableReinforcements != 0 ? 0 : 1;
}

void cycleSideSetting(GameModel& model, int control) {
    gameState& s = model.state;
    if (control == 13 || control == 18) {
        // Controllers are locked while emailMarker is set; the other settings below can still be
        // cycled.
        if (s.emailMarker != 0) return;
        if (model.machine.networkGame) {
            // The two players exchange sides.
            for (sideSetup* side : {&s.allied, &s.axis}) {
                // Help1 and Help2 trade places; any other value becomes Help1.
                side->controller = side->controller == controllerHelp1 ? controllerHelp2 : controllerHelp1;
            }
        } else {
            sideSetup& side = control == 13 ? s.allied : s.axis;
            side.controller = static_cast<int16_t>((side.controller + 1) % 4);
            // The remainder keeps its sign in C++, so a stored -3 gives -2 here and is reset to 0.
            if (side.controller < 0) side.controller = 0;
        }
        return;
    }
    sideSetup* side = nullptr;
    int field = 0;
    if (control >= 14 && control <= 17) {
        side = &s.allied;
        field = control - 14;
    } else if (control >= 19 && control <= 22) {
        side = &s.axis;
        field = control - 19;
    }
    if (side == nullptr) return;
    // The order must follow the control numbers: 14 and 19 reach fogLevel, 17 and 22 combatBonus.
    // Each message steps the value 0, 1, 2, 0; a stored -1 counts as 2 and so becomes 0.
    int16_t* values[4] = {&side->fogLevel, &side->supplyBonus, &side->replacementBonus, &side->combatBonus};
    int16_t& v = *values[field];
    // A value out of range from a file still lands inside 0-2.
    v = static_cast<int16_t>(((v % 3 + 3) % 3 + 1) % 3);
}

void setTimeLimit(GameModel& model, int minutes) {
    // Clamped as an int before narrowing, so 70000 becomes 15 instead of wrapping to 4464.
    model.state.timeLimit = static_cast<int16_t>(minutes < 0 ? 0 : minutes > 15 ? 15 : minutes);
}

HelpLevels startGameSettings(GameModel& model) {
    HelpLevels help{{0, 0}};
    if (model.machine.networkGame) return help;
    sideSetup* sides[2] = {&model.state.allied, &model.state.axis};
    for (int i = 0; i < 2; ++i) {
        sideSetup& s = *sides[i];
        // The level is read before the controller is overwritten below, since afterwards Help1 and
        // Help2 can no longer be told from a plain computer side. Help1 lifts bonuses below 1 and
        // keeps a chosen 2; Help2 sets all three to 2.
        if (s.controller == controllerHelp1) {
            help.level[i] = 1;
            if (s.supplyBonus < 1) s.supplyBonus = 1;
            if (s.replacementBonus < 1) s.replacementBonus = 1;
            if (s.combatBonus < 1) s.combatBonus = 1;
        } else if (s.controller == controllerHelp2) {
            help.level[i] = 2;
            s.supplyBonus = s.replacementBonus = s.combatBonus = 2;
        }
        if (s.controller != controllerHuman) s.controller = controllerComputer;
    }
    return help;
}

namespace {

// Tests the owner's opponent, not the owner, and relies on startGameSettings having already turned
// both help controllers into controllerComputer.
bool facesComputer(const GameModel& model, unsigned owner) {
    return (owner == sideAxis && model.state.allied.controller == controllerComputer) ||
           (owner == sideAllied && model.state.axis.controller == controllerComputer);
}

} // namespace

void prepareDefencesForComputerGame(GameModel& model) {
    for (int i = 0; i < cityCount; ++i) {
        cityRecord& c = model.cities[i];
        if (c.hexX == 0 || !onGrid(c.hexX, c.hexY)) continue;
        mapCell& cell = model.cell(c.hexX, c.hexY);
        if (!facesComputer(model, cell.owner())) continue;
        if (countEnemyHexesAroundHex(model, c.hexX, c.hexY) > 0) {
            // A strong flag is turned into the same side's weak flag before both strong flags are
            // cleared below; if both were set, only the Axis one is carried over.
            if (cell.hasFlag(cellAxisStrongDefended)) cell.setFlag(cellAxisWeakDefended, true);
            else if (cell.hasFlag(cellAlliedStrongDefended)) cell.setFlag(cellAlliedWeakDefended, true);
            cell.setFlag(cellAxisStrongDefended | cellAlliedStrongDefended, false);
            c.turnsHeld = 4;
        } else {
            cell.setFlag(cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended | cellAxisStrongDefended, false);
            c.turnsHeld = 0;
        }
    }
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            mapCell& cell = model.cell(x, y);
            if (cell.owner() == sideNone || !facesComputer(model, cell.owner())) continue;
            if (cell.hastyDefence() == 7) cell.setHastyDefence(3);
        }
    }
}

void registerSetupHandler(GameDispatcher& dispatcher, SetupHooks hooks, HelpLevels* help) {
    dispatcher.openSetup();
    dispatcher.setHandler(GameHandler::setup, [hooks, help](GameDispatcher& d, const gameMsg& msg, int) {
        GameModel& model = d.model();
        switch (msg.type) {
        case gmStartToggle:
            toggleStartOption(model, payloadWord(msg, 0));
            if (hooks.changed) hooks.changed(model, msg.type);
            break;
        case gmStartCycle:
            cycleSideSetting(model, payloadWord(msg, 0));
            if (hooks.changed) hooks.changed(model, msg.type);
            break;
        case gmTimeLimit:
            setTimeLimit(model, payloadWord(msg, 0));
            if (hooks.changed) hooks.changed(model, msg.type);
            break;
        case gmScenarioPick: {
            // The dispatcher has checked that the name is terminated inside its field.
            char name[scenarioNameFieldSize];
            for (int i = 0; i < scenarioNameFieldSize; ++i) name[i] = static_cast<char>(msg.payload[i]);
            name[scenarioNameFieldSize - 1] = '\0';
            if (hooks.selectScenario) hooks.selectScenario(model, name);
            break;
        }
        case gmStartGame: {
            const HelpLevels levels = startGameSettings(model);
            if (help != nullptr) *help = levels;
            const bool loaded = hooks.loadScenario ? hooks.loadScenario(model) : true;
            if (!loaded) {
                // Nothing started: the players stay on the set-up and may start again.
                d.openSetup();
                break;
            }
            // Must follow the load, since it works on the cities and hex owners the scenario
            // brings in.
            if (model.state.emailMarker == 0 && !model.machine.networkGame) prepareDefencesForComputerGame(model);
            if (hooks.afterStart) hooks.afterStart(model);
            break;
        }
        default:
            break;
        }
    });
}

} // namespace tavik
