/*
 * Turns a combat record into four lines of text and draws them on a board in the panel picture.
 * showCombatReport builds the lines, logs them in full and passes them to showPanelReport, which
 * cuts each to the panel's width, draws it and copies the area to the screen. The lines as drawn
 * stay in gShown, and whether a report is on the panel is read from them alone. clearPanelReport
 * empties them and puts the backdrop back.
 */
#include "game/screens/map/panels/panelReport.h"

#include <cstdio>

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/panelPicture.h"

namespace tavik {

namespace {

// Holds the lines after cutting, so they can be shorter than those passed in or logged.
PanelReportLines gShown;

// " +3 division" for a non-zero change, nothing for none.
void addChange(std::string& out, int value, const char* what) {
    if (value == 0) return;
    char part[48];
    std::snprintf(part, sizeof part, " %+d %s", value, what);
    out += part;
}

// The longest head of `text` that fits the report's width in the small font.
std::string fitted(std::string text) {
    while (!text.empty() && xTextWidth(text.c_str(), ids::fontSmall) > panelReportWidth - 8) text.pop_back();
    // The text starts 5 pixels in, so a limit of 8 less than the width leaves at least 3 free at
    // the right. An empty text ends the loop.
    return text;
}

} // namespace

const char* oddsColumnName(int column) {
    static const char* const names[13] = {"under 1:1.5", "1:1.5", "1:1", "1.5:1", "2:1", "3:1", "4:1",
                                          "5:1",         "6:1",   "7:1", "8:1",   "9:1", "10:1"};
    return column >= 0 && column < 13 ? names[column] : "-";
}

int combatAttackerStepsLost(const combatResult& r) {
    int steps = 0;
    // A slot with unit 0 is empty, and its loss share is left out of the sum.
    for (int k = 0; k < maxAttackers; ++k)
        if (r.attackers[k] != 0) steps += r.attackerLossShare[k];
    return steps;
}

int combatDefenderStepsLost(const combatResult& r) {
    int steps = 0;
    for (int k = 0; k < maxDefenders; ++k)
        if (r.defenders[k] != 0) steps += r.defenderLossShare[k];
    return steps;
}

std::string combatAttackFigures(const combatResult& r) {
    std::string figures = std::to_string(r.attackBase);
    addChange(figures, r.attackDivisionBonus, "division");
    // The record holds the loss as a positive amount, so it is negated for the sign: 4 gives " -4
    // river".
    addChange(figures, -r.attackRiverLoss, "river");
    return figures;
}

std::string combatDefenceFigures(const combatResult& r) {
    std::string figures = std::to_string(r.defence);
    addChange(figures, r.defenceDivisionBonus, "division");
    addChange(figures, r.defenceEntrenchment, "dug in");
    addChange(figures, -r.defenceNotFull, "not in full defence");
    return figures;
}

PanelReportLines combatReportLines(const combatResult& r) {
    PanelReportLines lines;
    char text[160];
    // These totals use the same terms as the figures in the second line, so both must change
    // together: "7 -4 river" there is attack 3 here.
    const int attack = r.attackBase + r.attackDivisionBonus - r.attackRiverLoss;
    const int defence = r.defence + r.defenceDivisionBonus + r.defenceEntrenchment - r.defenceNotFull;
    std::snprintf(text, sizeof text, "Combat at %d,%d: attack %d against defence %d, column %s", static_cast<int>(r.targetX),
                  static_cast<int>(r.targetY), attack, defence, oddsColumnName(r.column));
    lines[0] = text;
    lines[1] = "Attack " + combatAttackFigures(r) + ", defence " + combatDefenceFigures(r);

    // The shifts as the column was worked out: the attack's directions (word 15 holds it + 4),
    // each support taking part, the defenders' guns in range, the aircraft and the air strike.
    const int directions = r.directionShift - 4;
    // The directions are written even when they cancel out: a stored 4 gives "+0", a stored 5
    // "+1". The shifts added below vanish at zero.
    std::snprintf(text, sizeof text, "Shifts %+d directions", directions);
    std::string shifts = text;
    addChange(shifts, r.supportCount, r.supportCount == 1 ? "support" : "supports");
    // Guns count as one column against the attack whatever non-zero value the record holds.
    addChange(shifts, r.artilleryInRange != 0 ? -1 : 0, "guns");
    addChange(shifts, r.aircraftSupport != 0 ? 1 : 0, "aircraft");
    // Only the value 2 counts as a shift; any other adds nothing.
    addChange(shifts, r.airStrike == 2 ? 1 : 0, "air strike");
    // A second die of 0 means that one die was rolled.
    if (r.secondDie != 0)
        std::snprintf(text, sizeof text, "; dice %d and %d", static_cast<int>(r.firstDie), static_cast<int>(r.secondDie));
    else
        std::snprintf(text, sizeof text, "; die %d", static_cast<int>(r.firstDie));
    shifts += text;
    lines[2] = shifts;

    std::snprintf(text, sizeof text, "Attackers x %d     Defenders x %d%s", combatAttackerStepsLost(r),
                  combatDefenderStepsLost(r), r.defenderRetreats != 0 ? " R" : "");
    lines[3] = text;
    return lines;
}

void showPanelReport(const PanelReportLines& lines) {
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    // Both surfaces are checked before gShown is touched, so a failed call leaves the earlier
    // report's lines standing.
    if (!picture.holds(panelReportX, panelReportY, panelReportWidth, panelReportHeight) ||
        !backdrop.holds(panelReportX, panelReportY, panelReportWidth, panelReportHeight))
        return;
    // One dark board across the panel's slots, in the colour of the slots' own ground.
    const uint8_t ground = backdrop.row(panelReportY + panelReportHeight - 4)[panelReportX + 6];
    // The fill wipes the earlier report, whose longer lines would otherwise show beside the new
    // ones.
    fillRect(picture, panelReportX, panelReportY, panelReportWidth, panelReportHeight, ground);
    xTextSetStyle(ids::fontSmall, 15, 0, 0, 1);
    for (int i = 0; i < panelReportLineCount; ++i) {
        gShown[static_cast<size_t>(i)] = fitted(lines[static_cast<size_t>(i)]);
        // An empty line still keeps its row: the rows start at y 425, 437, 449 and 461.
        if (!gShown[static_cast<size_t>(i)].empty())
            xTextDrawBmap(ids::bitmapPanelPicture, panelReportX + 5, panelReportY + 1 + panelReportLineHeight * i,
                          gShown[static_cast<size_t>(i)].c_str());
    }
    showPanelRect(panelReportX, panelReportY, panelReportWidth, panelReportHeight);
}

void showCombatReport(const combatResult& record) {
    const PanelReportLines lines = combatReportLines(record);
    // The log keeps every report, also those the panel showed only a moment.
    xDebugPrintf(0, "combat report: %s; %s; %s; %s\n", lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
    showPanelReport(lines);
}

void clearPanelReport() {
    // Without a report the area may hold the panel's own drawing, which the backdrop would cover.
    if (!panelReportOn()) return;
    // Emptied before the surfaces are looked up, so panelReportOn answers false afterwards even
    // when they cannot be had.
    gShown = PanelReportLines{};
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    if (!picture.valid() || !backdrop.valid()) return;
    copyRect(backdrop, panelReportX, panelReportY, panelReportWidth, panelReportHeight, picture, panelReportX, panelReportY,
             CopyMode::opaque);
    showPanelRect(panelReportX, panelReportY, panelReportWidth, panelReportHeight);
}

// The reference is to the live lines, which the next report or clearing changes.
const PanelReportLines& panelReportShown() { return gShown; }

bool panelReportOn() {
    for (const std::string& line : gShown)
        if (!line.empty()) return true;
    return false;
}

} // namespace tavik
