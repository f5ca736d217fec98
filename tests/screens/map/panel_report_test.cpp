// The combat report's lines as the bottom panel shows them: the figures with what changed
// them, the column's shifts, the column and the dice, and each side's losses as taken off
// the units ("x %d", " R" when the defenders retreat).
#include <gtest/gtest.h>

#include <string>

#include "game/model/records/records.h"
#include "game/screens/map/panels/panelReport.h"

namespace {

using namespace tavik;

struct ReportCase {
    const char* what;
    combatResult record;
    PanelReportLines lines;
};

combatResult fought(int x, int y, int column, int first, int second) {
    combatResult r{};
    r.targetX = static_cast<int16_t>(x);
    r.targetY = static_cast<int16_t>(y);
    r.column = static_cast<int16_t>(column);
    r.firstDie = static_cast<int16_t>(first);
    r.secondDie = static_cast<int16_t>(second);
    r.directionShift = 4;
    return r;
}

TEST(CombatReport, TellsTheFiguresShiftsColumnDiceAndLosses) {
    combatResult modified = fought(23, 14, 5, 4, 0);
    modified.attackBase = 12;
    modified.attackDivisionBonus = 3;
    modified.attackRiverLoss = 1;
    modified.defence = 4;
    modified.defenceEntrenchment = 2;
    modified.defenceNotFull = 1;
    modified.directionShift = 2;
    modified.supportCount = 1;
    modified.artilleryInRange = 1;
    // The table asked for one step of the attackers and one of the defenders; the retreat cost
    // the defender a second one: the report tells what the units lost.
    modified.attackerLosses = 1;
    modified.defenderLosses = 1;
    modified.defenderRetreats = 1;
    modified.attackers[0] = 5;
    modified.attackers[1] = 6;
    modified.attackerLossShare[1] = 1;
    modified.defenders[0] = 9;
    modified.defenderLossShare[0] = 2;

    combatResult plain = fought(5, 6, 0, 1, 6);
    plain.attackBase = 3;
    plain.defence = 6;
    plain.aircraftSupport = 1;
    plain.airStrike = 2;
    plain.defenders[0] = 9;
    // A share beside no unit (a damaged record) is nobody's loss.
    plain.attackerLossShare[4] = 2;
    plain.defenderLossShare[2] = 1;

    const ReportCase cases[] = {
        {"every modifier",
         modified,
         {"Combat at 23,14: attack 14 against defence 5, column 3:1",
          "Attack 12 +3 division -1 river, defence 4 +2 dug in -1 not in full defence",
          "Shifts -2 directions +1 support -1 guns; die 4", "Attackers x 1     Defenders x 2 R"}},
        {"none, two rolls",
         plain,
         {"Combat at 5,6: attack 3 against defence 6, column under 1:1.5", "Attack 3, defence 6",
          "Shifts +0 directions +1 aircraft +1 air strike; dice 1 and 6", "Attackers x 0     Defenders x 0"}},
    };
    for (const ReportCase& c : cases) EXPECT_EQ(combatReportLines(c.record), c.lines) << c.what;
}

TEST(CombatReport, NamesEveryOddsColumn) {
    EXPECT_STREQ(oddsColumnName(0), "under 1:1.5");
    EXPECT_STREQ(oddsColumnName(3), "1.5:1");
    EXPECT_STREQ(oddsColumnName(12), "10:1");
    EXPECT_STREQ(oddsColumnName(13), "-");
    EXPECT_STREQ(oddsColumnName(-1), "-");
}

} // namespace
