// Trial games for measuring the computer opponent (strengthTrial.h).
#include "tools/runner/lib/strengthTrial.h"

#include <cstring>
#include <memory>

#include "engine/core/xDice.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/moveOrders.h"
#include "game/harness/randomPlayer.h"

namespace tavik {

const char* trialPlayerName(TrialPlayer p) {
    switch (p) {
    case TrialPlayer::computer: return "computer";
    case TrialPlayer::pass: return "pass-only";
    case TrialPlayer::random: return "random";
    }
    return "?";
}

int trialPoints(const GameSummary& s, int side) { return side == sideAxis ? s.axisPoints : s.alliedPoints; }

int trialMargin(const GameSummary& s, int side) {
    return trialPoints(s, side) - trialPoints(s, side == sideAxis ? sideAllied : sideAxis);
}

int trialUnitsLost(const GameSummary& s, int side) { return side == sideAxis ? s.axisUnitsLost : s.alliedUnitsLost; }

int trialStepsLost(const GameSummary& s, int side) { return side == sideAxis ? s.axisStepsLost : s.alliedStepsLost; }

TrialGame playTrialGame(const TrialSetup& setup, uint32_t seed, TrialPlayer axis, TrialPlayer allies) {
    TrialGame game;
    auto model = std::make_unique<GameModel>();
    model->clear();
    HeadlessMachine machine(*model);
    SoloMsgPort port;
    machine.dispatcher().setPort(&port);
    machine.dispatcher().hooks().log = [&game](int, const char* text) {
        if (std::strstr(text, "refused") != nullptr) ++game.refused;
    };
    if (!setup.load || !setup.load(machine, game.error)) return game;
    game.loaded = true;

    // The seeds as the tests' machines take them: the rules' dice from the seed, the computer's
    // and the random player's choices from it.
    vorn::Dice modelDice;
    vorn::Dice aiDice;
    modelDice.setSeed(seed);
    aiDice.setSeed(seed * 7919u + 13u);
    model->dice = &modelDice;
    ComputerOpponentHost host;
    host.dispatcher = &machine.dispatcher();
    host.moves = &machine.moves();
    host.dice = &aiDice;
    host.seed = seed;
    const std::shared_ptr<ComputerOpponent> opponent = installComputerOpponent(machine.sequence(), host);
    model->state.axis.controller = axis == TrialPlayer::computer ? controllerComputer : controllerHuman;
    model->state.allied.controller = allies == TrialPlayer::computer ? controllerComputer : controllerHuman;
    if (setup.lastTurn != 0) model->state.lastTurn = static_cast<int16_t>(setup.lastTurn);

    auto inner = machine.sequence().hooks().doAI;
    machine.sequence().hooks().doAI = [&](GameModel& m, bool both) {
        const AttackStats before = opponent->attacks().stats();
        const uint32_t movesBefore = opponent->stats().moves;
        inner(m, both);
        const AttackStats& after = opponent->attacks().stats();
        const int side = m.state.sideToMove == sideAxis ? sideAxis : sideAllied;
        TrialComputerCounts& c = game.computer[side];
        ++c.forceTurns;
        c.moves += opponent->stats().moves - movesBefore;
        c.combats += after.combats - before.combats;
        c.emptyCombats += after.emptyCombats - before.emptyCombats;
        c.undefendedCombats += after.undefendedCombats - before.undefendedCombats;
        c.repeatedAttacks += after.repeatedAttacks - before.repeatedAttacks;
        c.attackStepsLost += after.attackerStepsLost - before.attackerStepsLost;
        if (setup.afterComputerTurn) setup.afterComputerTurn(m);
    };
    std::unique_ptr<RandomPlayer> random;
    if (axis == TrialPlayer::random || allies == TrialPlayer::random) {
        random = std::make_unique<RandomPlayer>(machine.dispatcher(), machine.moves(), seed * 31u + 7u);
    }
    machine.startNewGame();
    for (int guard = 0; guard < 20000; ++guard) {
        machine.runQueuedCommands();
        if (machine.gameOver()) break;
        if (machine.turnScreenShown()) {
            machine.turnScreenKey();
        } else if (machine.phaseRunning()) {
            const TrialPlayer p = model->state.sideToMove == sideAxis ? axis : allies;
            if (machine.sequence().sideToMoveIsComputer()) {
                // A long computer-against-computer game goes on at the map screen's next event.
                machine.sequence().hooks().doAI(*model, machine.sequence().bothComputer());
            } else if (p == TrialPlayer::random) {
                for (int k = 0; k < 40 && random->act() != RandomPlayer::none; ++k) {
                }
                if (machine.moves().undoAvailable()) machine.moves().sendMoveCommit(0);
                machine.moves().clearSelection(false);
            }
            machine.passTurn();
        } else {
            break;
        }
    }
    game.ended = machine.gameOver();
    game.refused += static_cast<int>(machine.dispatcher().refusedCount());
    game.summary = summarizeGame(machine.session());
    return game;
}

StrengthSeed measureSeed(const TrialSetup& setup, int side, TrialPlayer against, uint32_t seed, const TrialGame* passing,
                         const TrialGame* random) {
    StrengthSeed s;
    s.seed = seed;
    const bool axisSide = side == sideAxis;
    s.game = playTrialGame(setup, seed, axisSide ? TrialPlayer::computer : against, axisSide ? against : TrialPlayer::computer);
    TrialGame passed;
    if (passing == nullptr) {
        passed = playTrialGame(setup, seed, TrialPlayer::pass, TrialPlayer::pass);
        passing = &passed;
    }
    if (against != TrialPlayer::random) s.baseline = *passing;
    else if (random != nullptr) s.baseline = *random;
    else s.baseline = playTrialGame(setup, seed, TrialPlayer::random, TrialPlayer::random);
    s.margin = trialMargin(s.game.summary, side);
    s.baselineMargin = trialMargin(s.baseline.summary, side);
    s.passMargin = trialMargin(passing->summary, side);
    s.better = s.margin > s.baselineMargin;
    s.atLeast = s.margin >= s.baselineMargin;
    return s;
}

std::vector<StrengthSeed> measureStrength(const TrialSetup& setup, int side, TrialPlayer against, uint32_t firstSeed,
                                          int count) {
    std::vector<StrengthSeed> out;
    for (int k = 0; k < count; ++k) out.push_back(measureSeed(setup, side, against, firstSeed + static_cast<uint32_t>(k)));
    return out;
}

StrengthSum sumStrength(const std::vector<StrengthSeed>& seeds, int side) {
    StrengthSum sum;
    const int enemy = side == sideAxis ? sideAllied : sideAxis;
    for (const StrengthSeed& s : seeds) {
        ++sum.seeds;
        sum.better += s.better ? 1 : 0;
        sum.atLeast += s.atLeast ? 1 : 0;
        sum.margin += s.margin;
        sum.baselineMargin += s.baselineMargin;
        sum.unitsLost += trialUnitsLost(s.game.summary, side);
        sum.stepsLost += trialStepsLost(s.game.summary, side);
        sum.unitsDestroyed += trialUnitsLost(s.game.summary, enemy);
        sum.stepsDestroyed += trialStepsLost(s.game.summary, enemy);
        const TrialComputerCounts& c = s.game.computer[side];
        sum.combats += c.combats;
        sum.emptyCombats += c.emptyCombats;
        sum.undefendedCombats += c.undefendedCombats;
        sum.repeatedAttacks += c.repeatedAttacks;
        sum.attackStepsLost += c.attackStepsLost;
        sum.refused += s.game.refused + s.baseline.refused;
        sum.notEnded += (s.game.ended ? 0 : 1) + (s.baseline.ended ? 0 : 1);
    }
    return sum;
}

} // namespace tavik
