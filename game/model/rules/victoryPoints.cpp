/*
 * Keeps the score and the replay record inside GameModel. City points build up in the victory
 * block as turns are paid; the totals are rebuilt from those sums, the eliminated units and the
 * supply count, and a projection adds what the present holders would still earn. The totals code
 * works on the model's own block or on a copy, so a caller can look ahead without changing the
 * game. The history half packs units, defended hexes and combat sites into one row of 16-bit words
 * per block and turn, and the lookups read the row that the view selects.
 */
#include "game/model/rules/victoryPoints.h"

#include <algorithm>
#include <cstring>

#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// Shared by the whole process, not kept per model: once one model has been cleared, an unforced
// call for another leaves that one's tables as they are.
bool vpTablesCleared = false;

int valueOfGroup(const classVpEntry& e, int group) {
    switch (group) {
    case 1: return e.group1;
    case 2: return e.group2;
    case 3: return e.group3;
    default: return e.group4;
    }
}

// The side a city's owner counts as: a contested hex is held by the side to move.
int holderOf(const GameModel& model, unsigned owner) {
    // The side credited for a contested hex changes with sideToMove, so totals and projection can
    // shift without a change of owner. Other owners come back unchanged, neutral ones included,
    // which is why callers test the result against both sides.
    if (owner == static_cast<unsigned>(sideContested)) return model.state.sideToMove;
    return static_cast<int>(owner);
}

// Index into classValues: 2 for the Axis, 1 for any other side. Entry 0 is not reached through
// this helper.
int sideIndex(int side) { return side == sideAxis ? 2 : 1; }

int historyBlockOfForce(int force) {
    if (force == forceAxis) return 1;
    if (force == forceUS) return 0;
    return -1;   // British phases are not recorded
}

// Null means the view selects no stored row, as after resetHistoryAtStart or for a turn past the
// table. Callers must test for it before indexing.
const uint16_t* viewedTurnWords(const GameModel& model) {
    const turnHistory& h = model.history;
    if (h.viewedSide < 0 || h.viewedSide > 1 || h.viewedTurn < 0 || h.viewedTurn >= maxTurns) return nullptr;
    return h.block[h.viewedSide][h.viewedTurn];
}

} // namespace

void clearVpTables(GameModel& model, bool force) {
    if (vpTablesCleared && !force) return;
    vpTablesCleared = true;
    victoryBlock& v = model.victory;
    std::memset(static_cast<void*>(v.cities), 0, sizeof(v.cities));
    std::memset(static_cast<void*>(v.withdrawals), 0, sizeof(v.withdrawals));
    std::memset(static_cast<void*>(v.classValues), 0, sizeof(v.classValues));
    // This also zeroes the supply-loss word, which computeVictoryTotalsInto reads but leaves
    // standing from one call to the next.
    std::memset(static_cast<void*>(v.tallies), 0, sizeof(v.tallies));
    std::memset(v.alliedHistory, 0, sizeof(v.alliedHistory));
    std::memset(v.axisHistory, 0, sizeof(v.axisHistory));
}

int locationVpForTurn(const GameModel& model, int city, int side, bool pointsOnly, int turn) {
    if (city < 0 || city >= cityCount) return 0;
    const cityVpRecord& r = model.victory.cities[city];
    if (turn == 0) turn = model.state.turn;
    const bool axis = side == sideAxis;
    const int16_t* first = axis ? r.axisFirst : r.alliedFirst;
    const int16_t* last = axis ? r.axisLast : r.alliedLast;
    const int16_t* points = axis ? r.axisPoints : r.alliedPoints;
    int result = pointsOnly ? 0 : (axis ? r.axisAccumulated : r.alliedAccumulated);
    // The search stops at the first match, so overlapping windows do not add up. With window 1
    // open to turn 5 for 10 points and window 2 open from turn 4 for 3, turn 4 gives 10 and turn 6
    // gives 3. A blank window (first and last both 0) matches too and hides those after it.
    for (int i = 0; i < 3; ++i) {
        if ((first[i] == 0 || first[i] <= turn) && (last[i] == 0 || last[i] >= turn)) {
            result += points[i];
            break;
        }
    }
    return result;
}

// Adds to running sums, so it must run once per turn. computeVictoryTotalsInto counts the current
// turn's points on top of the accumulated ones; totals taken after paying but before the turn
// number moves on would count that turn twice for the holder.
void payCityPoints(GameModel& model) {
    if (model.state.turn > model.state.lastTurn) return;
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!c.used() || !onGrid(c.hexX, c.hexY)) continue;
        const int holder = holderOf(model, model.cell(c.hexX, c.hexY).owner());
        if (holder != sideAllied && holder != sideAxis) continue;
        cityVpRecord& r = model.victory.cities[i];
        const int points = locationVpForTurn(model, i, holder, true, 0);
        if (holder == sideAxis) {
            r.axisAccumulated = static_cast<int16_t>(r.axisAccumulated + points);
            ++r.axisTurnsHeld;
        } else {
            r.alliedAccumulated = static_cast<int16_t>(r.alliedAccumulated + points);
            ++r.alliedTurnsHeld;
        }
    }
}

int unitLossGroup(const unitRecord& unit) {
    // Tested first, so a motorised unit stays in group 3 even when its movement class is 1 or 2.
    if (unit.unitClass == classMotorised || unit.moveClass == 3) return 3;
    if (unit.moveClass == 1) return 1;
    if (unit.moveClass == 2) return 2;
    return 4;
}

// A highest step of 2 counts 3 steps; anything above 2 counts as a single step.
int unitLossSteps(const unitRecord& u) { return u.highestStep <= 2 ? u.highestStep + 1 : 1; }

int lossValueOfGroup(const victoryBlock& v, int side, int group) { return valueOfGroup(v.classValues[sideIndex(side)], group); }

// A unit with highest step 2 in a group worth 4 costs 3 * 4 = 12 points, read from the class entry
// of its own side, the one that lost it.
int unitLossPoints(const victoryBlock& v, const unitRecord& unit) {
    return unitLossSteps(unit) * lossValueOfGroup(v, unit.side(), unitLossGroup(unit));
}

void computeVictoryTotals(GameModel& model) { computeVictoryTotalsInto(model, model.victory); }

VictoryProjection projectVictoryTotals(const GameModel& model) {
    // The totals write into this local copy, which is what lets the model stay const.
    victoryBlock v = model.victory;
    computeVictoryTotalsInto(model, v);
    VictoryProjection p;
    p.current[0] = v.tallyOf(sideAllied).word[tallyCurrent];
    p.current[1] = v.tallyOf(sideAxis).word[tallyCurrent];
    p.projected[0] = v.tallyOf(sideAllied).word[tallyProjected];
    p.projected[1] = v.tallyOf(sideAxis).word[tallyProjected];
    return p;
}

// `v` must hold the same city records as the model: the holder's points are read through
// model.victory, the other side's from `v`. Both may be the same block, since the city records are
// not written here.
void computeVictoryTotalsInto(const GameModel& model, victoryBlock& v) {
    // City points are recomputed whole each time, so word 0 starts again with the losses.
    for (sideTally& t : v.tallies) {
        // Stops at word 15 because the supply count in word 16 is an input kept elsewhere;
        // clearing it would lose those losses.
        for (int w = tallyCityPoints; w <= 15; ++w) t.word[w] = 0;
    }
    for (const unitRecord& u : model.block.units) {
        // Supply units are left out here because they enter through the supply word below;
        // counting them in both places would double them.
        if (!u.eliminated() || u.withdrawn() || u.unitClass == classSupply) continue;
        const int side = u.side();
        if (side != sideAllied && side != sideAxis) continue;
        const int group = unitLossGroup(u);
        sideTally& t = v.tallyOf(side);
        ++t.word[tallyUnitsLost + group - 1];
        t.word[tallyStepsLost + group - 1] = static_cast<int16_t>(t.word[tallyStepsLost + group - 1] + unitLossSteps(u));
        t.word[tallyLossPoints + group - 1] = static_cast<int16_t>(t.word[tallyLossPoints + group - 1] + unitLossPoints(v, u));
    }
    for (int side : {static_cast<int>(sideAllied), static_cast<int>(sideAxis)}) {
        sideTally& t = v.tallyOf(side);
        // Lost supply units join group 1, each as one unit and one step at that group's value. Two
        // of them at a value of 3 add 2 units, 2 steps and 6 points.
        const int supply = t.word[tallySupplyLost];
        t.word[tallyUnitsLost] = static_cast<int16_t>(t.word[tallyUnitsLost] + supply);
        t.word[tallyStepsLost] = static_cast<int16_t>(t.word[tallyStepsLost] + supply);
        t.word[tallyLossPoints] = static_cast<int16_t>(t.word[tallyLossPoints] + supply * valueOfGroup(v.classValues[sideIndex(side)], 1));
    }
    for (int i = 0; i < cityCount; ++i) {
        const cityRecord& c = model.cities[i];
        if (!c.used() || !onGrid(c.hexX, c.hexY)) continue;
        const int holder = holderOf(model, model.cell(c.hexX, c.hexY).owner());
        if (holder != sideAllied && holder != sideAxis) continue;
        const int other = holder == sideAxis ? sideAllied : sideAxis;
        const cityVpRecord& r = v.cities[i];
        sideTally& held = v.tallyOf(holder);
        // The holder gets its accumulated points plus what the current turn pays, the other side
        // just what it accumulated earlier. With 20 and 8 accumulated and a window paying 5, the
        // holder counts 25 and the other side 8.
        held.word[tallyCityPoints] = static_cast<int16_t>(held.word[tallyCityPoints] + locationVpForTurn(model, i, holder, false, 0));
        sideTally& notHeld = v.tallyOf(other);
        notHeld.word[tallyCityPoints] =
            static_cast<int16_t>(notHeld.word[tallyCityPoints] + (other == sideAxis ? r.axisAccumulated : r.alliedAccumulated));
    }
    sideTally& allied = v.tallyOf(sideAllied);
    sideTally& axis = v.tallyOf(sideAxis);
    auto lossPoints = [](const sideTally& t) { return t.word[12] + t.word[13] + t.word[14] + t.word[15]; };
    // Each side scores the enemy's losses, so both tallies must be complete before this step.
    // Allied city points of 30 and Axis loss points of 12 make 42 for the Allies.
    allied.word[tallyCurrent] = static_cast<int16_t>(allied.word[tallyCityPoints] + lossPoints(axis));
    axis.word[tallyCurrent] = static_cast<int16_t>(axis.word[tallyCityPoints] + lossPoints(allied));
    allied.word[tallyOpponentCurrent] = axis.word[tallyCurrent];
    axis.word[tallyOpponentCurrent] = allied.word[tallyCurrent];
    const int turn = model.state.turn;
    if (turn >= 0 && turn < maxTurns) {
        // Overwritten at each computation, so the last one made during a turn is the one that
        // stays.
        v.alliedHistory[turn] = allied.word[tallyCurrent];
        v.axisHistory[turn] = axis.word[tallyCurrent];
    }
    for (int side : {static_cast<int>(sideAllied), static_cast<int>(sideAxis)}) {
        sideTally& t = v.tallyOf(side);
        int projected = t.word[tallyCurrent];
        // Starts at the next turn because the current one is already in tallyCurrent. It assumes
        // that cities keep their present holder, and asks for points only so that the accumulated
        // sums are not added again for each future turn.
        for (int future = turn + 1; future <= model.state.lastTurn; ++future) {
            for (int i = 0; i < cityCount; ++i) {
                const cityRecord& c = model.cities[i];
                if (!c.used() || !onGrid(c.hexX, c.hexY)) continue;
                if (holderOf(model, model.cell(c.hexX, c.hexY).owner()) != side) continue;
                projected += locationVpForTurn(model, i, side, true, future);
            }
        }
        t.word[tallyProjected] = static_cast<int16_t>(projected);
    }
}

// ---- turn history ---------------------------------------------------------------------------

void clearHistory(GameModel& model) {
    std::memset(static_cast<void*>(&model.history), 0, sizeof(model.history));
}

void resetHistoryAtStart(GameModel& model) {
    clearHistory(model);
    // Must follow the clear: zeros would be a valid view of block 0, turn 0, and would match the
    // recorded pair. With -1 the lookups find nothing until setHistoryView is called.
    model.history.viewedSide = -1;
    model.history.viewedTurn = -1;
}

void recordHistoryTurn(GameModel& model) {
    const int block = historyBlockOfForce(model.state.forceToMove);
    const int turn = model.state.turn;
    if (block < 0) return;
    turnHistory& h = model.history;
    // Set before the range check, so the recorded position keeps following the game past the
    // table's end. historyIsCurrent can then still match, and historyUnitPos shows live positions
    // although no row exists.
    h.recordedSide = static_cast<int16_t>(block);
    h.recordedTurn = static_cast<int16_t>(turn);
    // The 70 turns are all the history keeps; later turns are not recorded.
    if (turn < 0 || turn >= maxTurns) return;
    uint16_t* words = h.block[block][turn];
    // Recording a turn again starts from an empty row, so no entry of an earlier recording
    // survives.
    std::memset(words, 0, sizeof(uint16_t) * historyWordsPerTurn);
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (!u.hasFlag(unitOnMap) || (u.hexX == 0 && u.hexY == 0) || !onGrid(u.hexX, u.hexY)) continue;
        // The level is fixed at recording time: units of the viewing side, or all units at fog
        // level 2, get 3, the rest their hidden level of that moment. Later changes of fog or
        // viewer do not alter the row.
        const unsigned level = model.state.phaseFogLevel == 2 || u.side() == model.state.viewingSide ? 3u : u.hiddenLevel();
        words[slot] = historyEntry(u.hexX, u.hexY, level);
    }
    int marks = 0;
    constexpr uint32_t defended = cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended | cellAxisStrongDefended;
    // The scan runs from the highest column and row down and ends when the defended words are
    // full, so with too many defended hexes those in the lowest columns are dropped.
    for (int x = mapColumns - 1; x >= 0 && marks < historyDefendedWords; --x) {
        for (int y = mapRows - 1; y >= 0 && marks < historyDefendedWords; --y) {
            const mapCell& c = model.cell(x, y);
            if (c.owner() == 0 || (c.flags & defended) == 0) continue;
            // Column in bits 0-5, row from bit 6, owner in bit 12 (Allied) or 13 (Axis). Column 5,
            // row 3 gives 5 + 192 = 197, and 4293 when Allied. A contested hex gets neither owner
            // bit.
            uint16_t word = static_cast<uint16_t>(x | y << 6);
            if (c.owner() == static_cast<unsigned>(sideAllied)) word = static_cast<uint16_t>(word | 4096);
            if (c.owner() == static_cast<unsigned>(sideAxis)) word = static_cast<uint16_t>(word | 8192);
            words[historyUnitWords + marks++] = word;
        }
    }
}

void recordCombatSite(GameModel& model, int x, int y) {
    const int block = model.state.forceToMove == forceAxis ? 1 : 0;
    const int turn = model.state.turn;
    if (turn < 0 || turn >= maxTurns || !onGrid(x, y)) return;
    uint16_t* sites = model.history.block[block][turn] + historyUnitWords + historyDefendedWords;
    // A zero word marks a free place, and filling in order keeps the sites in the order fought. A
    // hex fought over twice takes two places; once the row is full, further combats are dropped.
    for (int i = 0; i < historyCombatWords; ++i) {
        if (sites[i] != 0) continue;
        sites[i] = static_cast<uint16_t>(x | y << 6);
        return;
    }
}

std::vector<uint16_t> historyCombatSites(const GameModel& model, bool wholeTurn) {
    std::vector<uint16_t> sites;
    const turnHistory& h = model.history;
    if (h.viewedSide < 0 || h.viewedSide > 1 || h.viewedTurn < 0 || h.viewedTurn >= maxTurns) return sites;
    // The opening side (the Axis) moves first in a turn.
    const int first = model.state.openingSide == sideAllied ? 0 : 1;
    // Visits both blocks in order of play; without wholeTurn the other side's block is skipped.
    for (int block : {first, 1 - first}) {
        if (!wholeTurn && block != h.viewedSide) continue;
        const uint16_t* words = h.block[block][h.viewedTurn] + historyUnitWords + historyDefendedWords;
        for (int i = 0; i < historyCombatWords; ++i)
            if (words[i] != 0) sites.push_back(words[i]);
    }
    return sites;
}

// The -1 is resolved once, at the call: a later recording does not move the view, so it has to be
// set again to keep up.
void setHistoryView(GameModel& model, int side, int turn) {
    turnHistory& h = model.history;
    h.viewedSide = static_cast<int16_t>(side == -1 ? h.recordedSide : side);
    h.viewedTurn = static_cast<int16_t>(turn == -1 ? h.recordedTurn : turn);
}

bool historyIsCurrent(const GameModel& model) {
    const turnHistory& h = model.history;
    return h.viewedSide == h.recordedSide && h.viewedTurn == h.recordedTurn;
}

bool historyHasMarks(const GameModel& model) {
    const uint16_t* words = viewedTurnWords(model);
    if (words == nullptr) return false;
    for (int i = 0; i < historyDefendedWords; ++i) {
        if (words[historyUnitWords + i] != 0) return true;
    }
    return false;
}

bool historyHasUnits(const GameModel& model) {
    const uint16_t* words = viewedTurnWords(model);
    if (words == nullptr) return false;
    for (int i = 0; i < historyUnitWords; ++i) {
        if (words[i] != 0) return true;
    }
    return false;
}

HistoryPosition historyUnitPos(const GameModel& model, int slot) {
    HistoryPosition p;
    if (!validUnitSlot(slot)) return p;
    // Checked before the stored row, so the current turn shows moves made since the recording, at
    // level 3 whatever was recorded. A unit off the map keeps the empty position.
    if (historyIsCurrent(model)) {
        const unitRecord& u = model.unit(slot);
        if (u.hasFlag(unitOnMap)) p = HistoryPosition{u.hexX, u.hexY, 3};
        return p;
    }
    const uint16_t* words = viewedTurnWords(model);
    if (words == nullptr || words[slot] == 0) return p;
    return HistoryPosition{static_cast<int>(historyX(words[slot])), static_cast<int>(historyY(words[slot])),
                           static_cast<int>(historyLevel(words[slot]))};
}

uint16_t historyMarkAt(const GameModel& model, int i) {
    const uint16_t* words = viewedTurnWords(model);
    // The whole chain of tests is the condition of the ?:, so the row is indexed just when it
    // exists and `i` is in range. Defended hexes follow the unit words.
    return words == nullptr || i < 0 || i >= historyDefendedWords ? 0 : words[historyUnitWords + i];
}

uint16_t historyHexAt(const GameModel& model, int i) {
    const uint16_t* words = viewedTurnWords(model);
    // Combat sites lie behind both the unit and the defended words, the same offset that
    // recordCombatSite writes to.
    return words == nullptr || i < 0 || i >= historyCombatWords ? 0 : words[historyUnitWords + historyDefendedWords + i];
}

} // namespace tavik
