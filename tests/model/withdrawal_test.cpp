// Withdrawals on their turn and the release of held-back divisions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/rules/withdrawals.h"

using namespace tavik;

TEST(Withdrawal, ListedUnitsOnTheMapLeaveOnTheirTurn) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->state.turn = 6;
    m->state.forceToMove = forceAxis;
    for (int slot = 1; slot <= 4; ++slot) {
        m->unit(slot).id = static_cast<int16_t>(slot);
        m->unit(slot).setForce(forceAxis);
        m->unit(slot).setFlag(unitOnMap, slot != 3);   // slot 3 is still off the map
        m->unit(slot).moveClass = 1;
    }
    m->victory.withdrawals[0] = withdrawalEntry{forceAxis, 6, {1, 3, 0, 0, 0, 0}};
    m->victory.withdrawals[1] = withdrawalEntry{forceUS, 6, {2, 0, 0, 0, 0, 0}};      // not the force to move
    m->victory.withdrawals[2] = withdrawalEntry{forceAxis, 7, {4, 0, 0, 0, 0, 0}};    // not yet
    int after = 0, told = 0;
    WithdrawalHooks hooks;
    hooks.afterWithdrawal = [&after, &told](GameModel&, int units) {
        ++after;
        told = units;
    };
    EXPECT_EQ(applyWithdrawals(*m, hooks), 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(told, 1) << "the hook is told how many went";
    EXPECT_TRUE(m->unit(1).withdrawn() && m->unit(1).eliminated());
    EXPECT_FALSE(m->unit(1).hasFlag(unitOnMap));
    EXPECT_FALSE(m->unit(3).withdrawn());
    EXPECT_FALSE(m->unit(2).withdrawn());
    EXPECT_FALSE(m->unit(4).withdrawn());
    std::vector<std::string> lines;
    showWithdrawalMsg(told, [&lines](const char* a, const char* b, const char* c, const char* d) { lines = {a, b, c, d}; });
    EXPECT_EQ(lines, (std::vector<std::string>{"Vorhal Directive", "", "1 units have been", "withdrawn to other areas!"}));
    EXPECT_EQ(findWithdrawalOfUnit(*m, 4), 7);
    EXPECT_EQ(findWithdrawalOfUnit(*m, 2), 0);   // the U.S. list is not the force to move's
    // A withdrawn unit is no loss.
    m->victory.classValues[2].group1 = 5;
    computeVictoryTotals(*m);
    EXPECT_EQ(m->victory.tallyOf(sideAxis).word[12], 0);
    // Nothing to withdraw: no hook, the count is reset.
    m->state.turn = 8;
    EXPECT_EQ(applyWithdrawals(*m, hooks), 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(lastWithdrawalCount(), 0);
}

TEST(Withdrawal, HeldBackDivisionsComeOneAtATime) {
    auto m = std::make_unique<GameModel>();
    m->clear();
    m->state.turn = 5;
    m->state.forceToMove = forceBritish;
    // Five divisions of two units each, ids 100 + 10k + i.
    int slot = 1;
    for (int k = 0; k < 5; ++k) {
        divisionRecord& d = m->block.divisions[k];
        d.key = static_cast<int16_t>(1001 + k);
        for (int i = 0; i < 2; ++i) {
            d.members[i] = static_cast<int16_t>(100 + 10 * k + i);
            m->unit(slot).id = d.members[i];
            m->unit(slot).setForce(forceAxis);
            m->unit(slot).setFlag(unitOnMap, true);
            ++slot;
        }
    }
    scriptElement& e = m->block.script[3];
    e.type = 24;
    e.force = forceAxis;
    e.value[1] = 2;   // e3 armour bonus
    e.value[2] = 3;   // e4 infantry bonus
    const int16_t keys[5] = {1001, 1002, 1003, 1004, 1005};
    for (int i = 0; i < 5; ++i) e.value[4 + i] = keys[i];
    holdBackScenarioDivisions(*m);
    for (int s = 1; s < slot; ++s) EXPECT_TRUE(m->unit(s).withdrawn() && m->unit(s).eliminated() && !m->unit(s).hasFlag(unitOnMap));
    e.value[4] = 0;   // the first division came already

    // 14 British units eliminated or free (one more on hold does not count): n = 4.
    for (int i = 0; i < 15; ++i) {
        unitRecord& u = m->unit(slot + i);
        u.setForce(forceBritish);
        if (i < 6) u.setEliminated(true);
        else u.setFlag(unitOnMap, true);
        if (i == 14) u.setFlag(unitBritishHold, true);
    }
    scheduleEntry& next = m->block.schedule[0];
    next.setTurn(6);
    next.setForce(forceAxis);
    next.setArmourSteps(5);
    next.setInfantrySteps(1);
    releaseHeldBackDivisions(*m);
    // The first still-held key among the first four (1002) is released, its units arrive next phase.
    EXPECT_EQ(e.value[5], 0);
    EXPECT_EQ(e.value[6], 1003);
    EXPECT_FALSE(m->unit(3).withdrawn() || m->unit(3).eliminated());
    EXPECT_EQ(m->unit(3).arrivalCountdown, 1);
    EXPECT_TRUE(m->unit(5).withdrawn());
    EXPECT_EQ(e.value[0], 1);
    EXPECT_EQ(next.armourSteps(), 6u);
    EXPECT_EQ(next.infantrySteps(), 4u);
    EXPECT_EQ(next.supplyLevel(), 4u);

    // The next phase releases one more; the counter (1) is below n (4), so the bonus comes
    // once per phase until the counter reaches n.
    m->state.turn = 5;
    releaseHeldBackDivisions(*m);
    EXPECT_EQ(e.value[6], 0);
    EXPECT_EQ(e.value[0], 2);
    EXPECT_EQ(next.infantrySteps(), 6u);
    // Key 1005 is beyond the first four: with n = 4 only 1004 can still come.
    releaseHeldBackDivisions(*m);
    releaseHeldBackDivisions(*m);
    EXPECT_EQ(e.value[7], 0);
    EXPECT_EQ(e.value[8], 1005);
    EXPECT_EQ(e.value[0], 4);
    releaseHeldBackDivisions(*m);
    EXPECT_EQ(e.value[0], 4);   // n did not rise: no more bonus
    // Only the British phase start releases.
    m->state.forceToMove = forceAxis;
    for (int i = 0; i < 6; ++i) m->unit(slot + 6 + i).setEliminated(true);   // n becomes 5
    releaseHeldBackDivisions(*m);
    EXPECT_EQ(e.value[8], 1005);
}
