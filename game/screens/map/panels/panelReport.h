#pragma once
// Reports in the map screen's bottom panel, under the computer's status line, read without a
// click: the report of a combat that nobody ordered at this machine (every combat of the
// computer, the other player's in a network game) and notices that must not hold up a game of
// two computer sides. A combat's report comes while the view holds its hex in sight and stays
// during the moves after it, until the next report or until the panel is given back (the end
// of a force turn, the stack panel drawn for a selection).
#include <array>
#include <cstdint>
#include <string>

#include "game/model/records/records.h"

namespace tavik {

inline constexpr int32_t panelReportX = 3, panelReportY = 424, panelReportWidth = 472, panelReportHeight = 52;
inline constexpr int32_t panelReportLineHeight = 12;
inline constexpr int panelReportLineCount = 4;
using PanelReportLines = std::array<std::string, panelReportLineCount>;

// The odds column as the screens write it ("3:1"; column 0 "under 1:1.5"; "-" outside 0-12).
const char* oddsColumnName(int column);

// The steps each side lost in the combat as allocated (what was taken off the units).
int combatAttackerStepsLost(const combatResult& record);
int combatDefenderStepsLost(const combatResult& record);

// What a combat's attack (the attackers' own strength, then the division bonus and the loss
// across a river) and defence (the defenders' own, then the division bonus, the gain of the
// dug in and the loss of those not in full defence) were made of, each change named as the
// reports name it: "7 -4 river", "3 +1 dug in". Just the figure when nothing changed it.
std::string combatAttackFigures(const combatResult& record);
std::string combatDefenceFigures(const combatResult& record);

// The combat report of a record: where, the attack and defence figures with what changed them,
// the column's shifts, the column and the dice, and each side's losses ("x %d", " R" when the
// defenders retreat).
PanelReportLines combatReportLines(const combatResult& record);

// Draws the lines over the panel's report area of the panel picture, shown at once when the
// map screen is on top (a pop-up over it sees them when it goes). Nothing without the picture.
void showPanelReport(const PanelReportLines& lines);
void showCombatReport(const combatResult& record);
// The report area gets the panel's backdrop back, when a report is on it.
void clearPanelReport();
// The lines last shown (all empty when none is on the panel), and whether one is.
const PanelReportLines& panelReportShown();
bool panelReportOn();

} // namespace tavik
