/*
 * Runs the pop-up in which the player to move puts together an assault on one hex, sends it and
 * reads its result. An open message reaches the observer onGameMessage, which calls
 * beginAssaultOnHex to prepare a CombatSession and open the pop-up. Clicks and keys then change
 * that session, and refreshAssaultScreen redraws everything from it. Execute sends the combat, and
 * the result comes back through the same observer, which shows it in a message box whose closing
 * ends the screen. The screen state and the session are shared by all these steps, so
 * installAssaultScreenHooks must have run before an assault message can open anything.
 */
#include "game/screens/popups/assaultScreen.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/hexGeometry.h"
#include "game/screens/map/view/assaultViews.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/hexPicture.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/stackPanel.h"

namespace tavik {

namespace {

using namespace assaultControl;

// Replaced as a whole by beginAssaultOnHex. The executing flag is set by executeAssault and not
// cleared again in this code until that replacement, so a sent combat stays locked for the rest of
// the screen's life.
AssaultScreenState gAssault;
// Created before the pop-up opens and dropped when it closes. Null means that no assault is being
// prepared, which is why the functions that draw from it or change it test it first.
std::unique_ptr<CombatSession> gCombat;
// Not owned. It is kept with the observer's number so that the observer can be taken off this
// session when another one is hooked.
GameSession* gHooked = nullptr;
int gObserver = 0;

GameModel& model() { return gameSession().model(); }

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupAssault);
}

// The label is drawn again even when its text stayed: the views are drawn over the captions.
void setLabel(int32_t id, const char* text) {
    // The label calls name a control id but no screen, so nothing is set while another screen is
    // the current one.
    if (!isTop()) return;
    xLabelSetText(id, text);
    xControlMarkDirty(id);
}

const combatResult& record() { return model().combat; }

// Counts by looking at each slot: 0 in a slot means no unit, and a listed unit counts only when
// its parallel takes-part flag is set.
int supportsTakingPart() {
    int n = 0;
    for (int k = 0; k < maxSupporters; ++k)
        if (record().supporters[k] != 0 && record().supporterTakesPart[k] != 0) ++n;
    return n;
}

int supportsListed() {
    int n = 0;
    for (int k = 0; k < maxSupporters; ++k)
        if (record().supporters[k] != 0) ++n;
    return n;
}

// The units of the force to move on the strip's hex.
void listStrip() {
    // Cleared first so that a slot the stack does not fill reads 0, which onAssaultUnitClick
    // refuses.
    gAssault.strip[0] = gAssault.strip[1] = gAssault.strip[2] = 0;
    gAssault.stripCount = listStackAtHex(model(), gAssault.strip, 0, gAssault.shownCol, gAssault.shownRow);
}

// The stack panel's combat group panel: the strip's units with their steps and a status icon
// that says whether each takes part or may not.
void drawStrip() {
    if (!isTop()) return;
    CombatPanelRules rules;
    rules.takesPart = [](int unit) { return gCombat != nullptr && gCombat->combatUnitTakesPart(unit) != 0; };
    // Once the combat is fought its units are spent: the strip shows who fought, not who may.
    rules.refused = [](int unit) { return !gAssault.executing && !isAssaultEligible(unit, false); };
    drawCombatGroupPanel(gAssault.strip, rules, assaultBackdropBitmap);
}

void drawViews() {
    if (!isTop()) return;
    if (gAssault.zoomed)
        drawAssaultZoomMap(model(), gAssault.targetCol, gAssault.targetRow, gAssault.shownCol, gAssault.shownRow);
    else
        drawAssaultCloseView(model(), gAssault.targetCol, gAssault.targetRow);
    setLabel(viewCaption, gAssault.zoomed ? "The ground around the target" : "The target up close");
    // The target's own ground as the map draws it, beside its caption.
    if (xcBmap* back = xFindBmap(assaultBackdropBitmap)) back->xBlitScr(groundX, groundY, hexPictureWidth, hexPictureHeight, groundX, groundY);
    // Comes after the backdrop piece for the same rectangle has been put back; the other way round
    // the backdrop would paint over the terrain.
    drawHexTerrainPicture(model(), gAssault.targetCol, gAssault.targetRow, groundX, groundY);
    setLabel(groundCaption, "The ground of the target");
}

// "= 7 -4 river" under a readout whose total is not the units' own strength.
std::string assaultFiguresLine(const std::string& figures, int total) {
    // The comparison is by text. Figures "7" with total 7 give an empty line, while "7 -4 river"
    // with total 3 gives "= 7 -4 river".
    if (figures == std::to_string(total)) return std::string();
    return "= " + figures;
}

void drawTexts() {
    if (gCombat == nullptr) return;
    const combatResult& r = record();
    const combatSetupRecord& s = gCombat->combatSetupRecordOf();
    char line[96];
    std::snprintf(line, sizeof line, "Assault on %d, %d", static_cast<int>(gAssault.targetCol), static_cast<int>(gAssault.targetRow));
    setLabel(title, line);
    std::snprintf(line, sizeof line, "Odds %s (column %d)", assaultOddsName(r.column), static_cast<int>(r.column));
    setLabel(odds, line);
    int attackers = 0;
    for (int k = 0; k < maxAttackers; ++k)
        if (r.attackers[k] != 0 && r.attackerTakesPart[k] != 0) ++attackers;
    std::snprintf(line, sizeof line, "Attack %d from %d unit%s", gCombat->attackTotal(), attackers, attackers == 1 ? "" : "s");
    setLabel(attack, line);
    int defenders = 0;
    for (int k = 0; k < maxDefenders; ++k)
        if (r.defenders[k] != 0) ++defenders;
    std::snprintf(line, sizeof line, "Defence %d from %d unit%s", gCombat->defenceTotal(), defenders, defenders == 1 ? "" : "s");
    setLabel(defence, line);
    // What made the two figures, worded as the combat reports word them; nothing when the
    // units' own strength stands unchanged.
    combatResult figures = r;
    // Works on a local copy, so the combat's own record is not touched by the display. It has to
    // run before the two lines below, which both word their figures from that copy.
    gCombat->attackFigures(figures);
    setLabel(attackFigures, assaultFiguresLine(combatAttackFigures(figures), gCombat->attackTotal()).c_str());
    setLabel(defenceFigures, assaultFiguresLine(combatDefenceFigures(figures), gCombat->defenceTotal()).c_str());
    std::snprintf(line, sizeof line, "Directions %d%s", gCombat->countingDirectionsUsed(),
                  r.artilleryInRange != 0 ? ", enemy guns in range" : "");
    setLabel(shift, line);
    std::snprintf(line, sizeof line, "Supports %d of %d (at most %d)", supportsTakingPart(), supportsListed(),
                  static_cast<int>(s.supportLimit));
    setLabel(supports, line);
    // Aircraft read "fly" once committed, "ready" while some are available but not committed, else
    // "none". The air strike has its own three values: 0 none, 1 ready, 2 used.
    std::snprintf(line, sizeof line, "Aircraft %s, air strike %s", r.aircraftSupport != 0 ? "fly" : s.combatAircraft > 0 ? "ready" : "none",
                  r.airStrike == 2 ? "used" : r.airStrike == 1 ? "ready" : "none");
    setLabel(air, line);
    std::snprintf(line, sizeof line, "Units at %d, %d", static_cast<int>(gAssault.shownCol), static_cast<int>(gAssault.shownRow));
    setLabel(stripCaption, line);
}

void updateAssaultButtons() {
    if (!isTop()) return;
    // The result is being told: nothing can be changed any more.
    if (gAssault.executing) {
        // This list is needed apart from assaultButtonState, which would still leave Cancel and
        // the view switch usable (state 0). After the combat is sent both must be shut (state 2)
        // like the rest.
        for (int32_t id : {info, bestSupport, airSupport, airStrike, addAll, takeOut, execute, cancel, switchView})
            xControlSetState(id, 2);
        return;
    }
    for (int32_t id : {info, bestSupport, airSupport, airStrike, addAll, takeOut, execute, cancel, switchView})
        xControlSetState(id, assaultButtonState(id));
}

// Only this machine's display: the pop-up goes, the map is drawn again.
void closePopup() {
    const bool wasTop = isTop();
    // Goes false before the pop-up is closed. The unloading phase that closing brings then finds
    // the screen already given up and does nothing a second time.
    gAssault.open = false;
    gCombat.reset();
    if (wasTop) xScreenStack->xClosePopup();
    requestMapRedraw(mapRedrawChanged);
}

void cancelAssault() {
    const std::array<int32_t, 2> target{gAssault.targetCol, gAssault.targetRow};
    // The screen is closed before the message is posted, so when onGameMessage sees this machine's
    // own close message it finds no open assault and does not close again.
    closePopup();
    // The payload is the target's column and row as two 32-bit integers, the 8 bytes that
    // onGameMessage requires and copies out.
    gameDispatcher().post(gmAssaultClose, target.data(), static_cast<int>(sizeof target));
    markSelectedHex();
}

void closeAfterResult(int);

// A second die of 0 means that only one die is told. With 1 attacker step lost the box says "lose
// 1 step.", and with 2 defender steps and a retreat "lose 2 steps and retreat.". Closing the box
// calls closeAfterResult.
void showCombatResult(const combatResult& r) {
    char first[48], second[48], third[48];
    if (r.secondDie != 0)
        std::snprintf(first, sizeof first, "Odds %s, dice %d and %d", assaultOddsName(r.column), static_cast<int>(r.firstDie),
                      static_cast<int>(r.secondDie));
    else
        std::snprintf(first, sizeof first, "Odds %s, die %d", assaultOddsName(r.column), static_cast<int>(r.firstDie));
    std::snprintf(second, sizeof second, "The attackers lose %d step%s.", static_cast<int>(r.attackerLosses),
                  r.attackerLosses == 1 ? "" : "s");
    std::snprintf(third, sizeof third, "The defenders lose %d step%s%s", static_cast<int>(r.defenderLosses),
                  r.defenderLosses == 1 ? "" : "s", r.defenderRetreats != 0 ? " and retreat." : ".");
    showMsgBox(0, 1, "Assault", first, second, third, closeAfterResult);
}

// OK on the result: the screen goes, and the map (drawn under it all along) is shown.
void closeAfterResult(int) {
    // The screen may have been closed from outside while the box was up; then there is nothing
    // left to close.
    if (gAssault.open) closePopup();
}

// The combat of this screen was applied: the strip shows what it took from the units (the
// lost steps, and the steps the record allocated as blanks first), then the result is told
// over the screen.
void showAppliedCombat() {
    // Tells executeAssault, which may still be waiting for its send call to return, that the
    // combat was applied and not refused.
    gAssault.resultShown = true;
    xDebugPrintf(0, "assault screen: the assault on %d,%d was executed\n", static_cast<int>(gAssault.targetCol),
                 static_cast<int>(gAssault.targetRow));
    // The map under the screen shows the combat's outcome when the screen goes.
    redrawMapView(mapRedrawChanged);
    // Has to come before the message box: once the box is on top, refreshAssaultScreen draws
    // nothing and the strip would still show the old steps.
    refreshAssaultScreen();
    showCombatResult(model().combat);
}

void executeAssault() {
    if (gCombat == nullptr || gAssault.executing || gCombat->combatAnyAttacker() == 0) return;
    // Both flags are set before the send because the combat may be applied, and onGameMessage
    // called, inside combatResolveAndSend. The observer shows the result only when executing is on
    // and resultShown is off.
    gAssault.executing = true;
    gAssault.resultShown = false;
    updateAssaultButtons();
    if (!gCombat->combatResolveAndSend(gameDispatcher())) {
        // Nothing was fought: the target is given back as after Cancel.
        xDebugPrintf(0, "assault screen: the combat could not be sent; the assault is given up\n");
        cancelAssault();
        return;
    }
    // A port that hands the message back later applies it then (the observer shows it); one
    // applied at once and not seen was refused by the rules: nothing was fought.
    const GameMsgPort* port = gameDispatcher().port();
    // Three cases end here. If the result was shown or the screen is gone, nothing is done; if the
    // port delivers later, the screen stays locked and waits; if there is no port, or one that
    // does not deliver locally, silence means a refusal.
    if (gAssault.open && !gAssault.resultShown && (port == nullptr || !port->deliversLocally())) {
        xDebugPrintf(0, "assault screen: the combat was refused; the assault is given up\n");
        cancelAssault();
    }
}

// True only if the force on view is the one to move, the computer is not playing the turn, and the
// dispatcher lets this player act. Outside a network game the player asked about is 0.
bool localPlayerMoves(const GameModel& m) {
    return m.state.viewingForce == m.state.forceToMove && !m.rules.sequence.computerTurn &&
           gameDispatcher().mayPlayerAct(m.machine.networkGame ? m.machine.localPlayer : 0) != 0;
}

void onGameMessage(const gameMsg& msg, int length, bool sentHere) {
    if (msg.type != gmAssaultOpen && msg.type != gmAssaultClose && msg.type != gmCombatResult) return;
    if (!mapScreenIsBase()) return;
    GameModel& m = model();
    int32_t col = 0, row = 0;
    if (msg.type == gmCombatResult) {
        combatResult r;
        // A message too short for the record is dropped before the copy, so nothing is read past
        // its end.
        if (length < static_cast<int>(sizeof r)) return;
        std::memcpy(&r, msg.payload, sizeof r);
        col = r.targetX, row = r.targetY;
    } else {
        if (length < 8) return;
        std::memcpy(&col, msg.payload, 4);
        std::memcpy(&row, msg.payload + 4, 4);
    }
    requestMapRedraw(mapRedrawChanged);
    // The selected stack may have fought: its panel shows what the combat left of it.
    if (msg.type == gmCombatResult && localPlayerMoves(m)) refreshSelectionAfterCombat();
    // Must be tested before the general closing below. A result sent from here for this screen's
    // target keeps the screen open to tell it; a result for the same target that fails this test
    // falls through and closes the screen.
    if (msg.type == gmCombatResult && sentHere && gAssault.open && gAssault.executing && !gAssault.resultShown &&
        col == gAssault.targetCol && row == gAssault.targetRow) {
        showAppliedCombat();
        return;
    }
    if (msg.type != gmAssaultOpen) {
        // The assault ended elsewhere (the turn's time ran out, the peer cancelled).
        if (gAssault.open && col == gAssault.targetCol && row == gAssault.targetRow) closePopup();
        return;
    }
    // The hex comes from the message, so it is checked before the map is scrolled to it or an
    // assault is prepared on it.
    if (!isOnMap(m, col, row)) return;
    // Only the machine whose player moves opens the assault screen. In a network game the other
    // machine at most scrolls its map to the target.
    if (localPlayerMoves(m)) {
        redrawMapView(mapRedrawChanged);
        beginAssaultOnHex(col, row);
        return;
    }
    // The other machine: the target is brought into view when it is not well inside it.
    if (m.machine.networkGame && mapScreenIsTop() && !mapScreenView().hexInView(col, row, true)) {
        const HexCoord c = mapScreenView().centringOrigin(col, row);
        scrollMapViewTo(c.col, c.row);
    }
}

} // namespace

AssaultScreenState& assaultScreenState() { return gAssault; }
// The pointer stays owned here and ends with the screen, so callers should ask again and not keep
// it; it is null while no assault is prepared.
CombatSession* assaultCombat() { return gCombat.get(); }

const char* assaultOddsName(int column) { return oddsColumnName(column); }

// Unit 0 only asks whether an assault is being prepared. With noRangeOnly the test needs no
// session and refuses units that have an artillery range. Without it the unit must carry the
// support-range flag, and a unit with range that is not yet in also needs room for more support.
// One already in still passes at the limit, so it can be clicked out again.
bool isAssaultEligible(int unit, bool noRangeOnly) {
    if (unit == 0) return gCombat != nullptr;
    if (!validUnitSlot(unit)) return false;
    const unitRecord& u = model().unit(unit);
    if (noRangeOnly) {
        if (u.artilleryRange != 0) return false;
    } else {
        if (gCombat == nullptr) return false;
        if (u.artilleryRange != 0 && gCombat->combatUnitTakesPart(unit) == 0 && gCombat->combatMoreSupportAllowed() == 0)
            return false;
        if (!u.hasFlag(unitInSupportRange)) return false;
    }
    return u.hasFlag(unitReady) && (u.attackAtStep() != 0 || u.artilleryRange != 0);
}

// One walk serves four operations. The two questions, assaultCanAdd and assaultAnyTaking, return 1
// at the first match and change nothing. The two changes, assaultAddAll and assaultTakeAllOut, go
// through everything and answer 1 if anything was altered.
int updateAssaultList(int op) {
    if (gCombat == nullptr) return 0;
    CombatSession& c = *gCombat;
    combatResult& r = c.combatRecord();
    const combatSetupRecord& s = c.combatSetupRecordOf();
    int answer = 0;
    // Adding supports and attackers is done by this call and the one between the loops; the loops
    // themselves only serve the other three operations.
    if (op == assaultAddAll) answer |= c.addBestSupports(2) > 0 ? 1 : 0;
    for (int k = 0; k < maxSupporters; ++k) {
        if (r.supporters[k] == 0) continue;
        // A support left out counts as addable only while the session allows more support, whereas
        // an attacker below is judged by its own eligibility flag.
        if (op == assaultCanAdd && r.supporterTakesPart[k] == 0 && c.combatMoreSupportAllowed() != 0) return 1;
        if (op == assaultAnyTaking && r.supporterTakesPart[k] != 0) return 1;
        if (op == assaultTakeAllOut && r.supporterTakesPart[k] != 0 && c.combatToggleParticipant(r.supporters[k]) != 0) answer = 1;
    }
    if (op == assaultAddAll) answer |= c.addEveryAllowedAttacker() > 0 ? 1 : 0;
    for (int k = 0; k < maxAttackers; ++k) {
        if (r.attackers[k] == 0) continue;
        if (op == assaultCanAdd && r.attackerTakesPart[k] == 0 && s.attackerEligible[k] != 0) return 1;
        if (op == assaultAnyTaking && r.attackerTakesPart[k] != 0) return 1;
        if (op == assaultTakeAllOut && r.attackerTakesPart[k] != 0 && c.combatToggleParticipant(r.attackers[k]) != 0) answer = 1;
    }
    // The session only offers a toggle, so the present state is checked first. Without that,
    // adding all would take out aircraft that already fly.
    if (s.combatAircraft > 0) {
        if (op == assaultCanAdd && r.aircraftSupport == 0) return 1;
        if (op == assaultAnyTaking && r.aircraftSupport != 0) return 1;
        if ((op == assaultAddAll && r.aircraftSupport == 0) || (op == assaultTakeAllOut && r.aircraftSupport != 0))
            answer |= c.toggleAircraftSupport() ? 1 : 0;
    }
    if (r.airStrike != 0) {
        if (op == assaultCanAdd && r.airStrike == 1) return 1;
        if (op == assaultAnyTaking && r.airStrike == 2) return 1;
        if ((op == assaultAddAll && r.airStrike == 1) || (op == assaultTakeAllOut && r.airStrike == 2))
            answer |= c.toggleAirStrike() ? 1 : 0;
    }
    // The odds column is worked out once, after all changes are made; the two questions leave it
    // alone.
    if (op == assaultAddAll || op == assaultTakeAllOut) c.combatComputeColumn();
    return op == assaultCanAdd || op == assaultAnyTaking ? 0 : answer;
}

// Repeated clicks fill the supports and then empty them. The full mark is the smaller of limit and
// listed: with 5 listed and a limit of 3, a click at 2 taking part goes on to addBestSupports, and
// a click at 3 takes all of them out.
int addOneBestSupport() {
    if (gCombat == nullptr) return 0;
    CombatSession& c = *gCombat;
    const int listed = supportsListed(), taking = supportsTakingPart();
    const int limit = c.combatSetupRecordOf().supportLimit;
    if (listed > 0 && taking >= (limit < listed ? limit : listed)) {
        combatResult& r = c.combatRecord();
        for (int k = 0; k < maxSupporters; ++k)
            if (r.supporters[k] != 0 && r.supporterTakesPart[k] != 0) c.combatToggleParticipant(r.supporters[k]);
        return 1;
    }
    return c.addBestSupports(1);
}

// The group is the selection as it was when the screen opened. Adding passes over units that are
// already in or not eligible. Removing is all or nothing: with units 12 and 15 in the group and
// only 12 taking part, nothing changes.
void toggleAssaultGroup(bool removeAll) {
    if (gCombat == nullptr) return;
    CombatSession& c = *gCombat;
    if (!removeAll) {
        for (int16_t u : gAssault.group)
            if (u > 0 && c.combatUnitTakesPart(u) == 0 && isAssaultEligible(u, false)) c.combatToggleParticipant(u);
    } else {
        bool every = false;
        for (int16_t u : gAssault.group) {
            if (u <= 0) continue;
            if (c.combatUnitTakesPart(u) == 0) return;
            every = true;
        }
        // Still false only when the group holds no unit at all, as when the assault was opened
        // without a selection.
        if (!every) return;
        for (int16_t u : gAssault.group)
            if (u > 0) c.combatToggleParticipant(u);
    }
    refreshAssaultScreen();
}

bool onAssaultMapClick(int32_t x, int32_t y) {
    if (gCombat == nullptr) return false;
    // The hit test has to follow the view now drawn, because the zoomed map and the close view
    // place their hexes differently.
    const HexCoord h = gAssault.zoomed ? assaultZoomHexAt(assaultZoomWindow(gAssault.targetCol, gAssault.targetRow), x, y)
                                       : assaultCloseViewHexAt(gAssault.targetCol, gAssault.targetRow, x, y);
    // Only hexes of the play area: the grid's first row and column are no hexes at all.
    const GameModel& m = model();
    if (!isOnMap(m, h.col, h.row)) return false;
    if (h.col == gAssault.shownCol && h.row == gAssault.shownRow) return false;
    // The top unit stands for the whole stack. An empty hex or one held by another force is
    // refused, so the strip keeps showing units of the force to move.
    const int top = static_cast<int>(m.cell(h.col, h.row).topUnit());
    if (top <= 0 || !validUnitSlot(top) || !onMapUnit(m.unit(top)) || static_cast<int>(m.unit(top).force()) != m.state.forceToMove)
        return false;
    gAssault.shownCol = h.col;
    gAssault.shownRow = h.row;
    listStrip();
    refreshAssaultScreen();
    return true;
}

bool onAssaultUnitClick(int32_t x) {
    if (gCombat == nullptr) return false;
    const int slot = assaultStripSlotAt(x, gAssault.stripCount);
    // A click beside the units gives a negative slot, which must not be used as an index.
    if (slot < 0) return false;
    const int unit = gAssault.strip[slot];
    if (unit <= 0 || !isAssaultEligible(unit, false)) return false;
    if (gCombat->combatToggleParticipant(unit) == 0) return false;
    refreshAssaultScreen();
    return true;
}

// Answers 0 for a button that can be used and 2 for one that cannot. Cancel and the view switch
// work even without a session, so they are decided before the null test; info is shut in every
// case.
int32_t assaultButtonState(int32_t control) {
    if (control == cancel || control == switchView) return 0;
    if (control == info || gCombat == nullptr) return 2;
    const combatResult& r = record();
    switch (control) {
    case execute: return gCombat->combatAnyAttacker() != 0 ? 0 : 2;
    case addAll: return updateAssaultList(assaultCanAdd) != 0 ? 0 : 2;
    case takeOut: return updateAssaultList(assaultAnyTaking) != 0 ? 0 : 2;
    case airSupport: return gCombat->combatSetupRecordOf().combatAircraft > 0 ? 0 : 2;
    case airStrike: return r.airStrike != 0 ? 0 : 2;
    case bestSupport: return supportsListed() > 0 ? 0 : 2;
    default: return 2;
    }
}

void beginAssaultOnHex(int32_t col, int32_t row) {
    // A second open message while a screen is up is ignored, so the assault being prepared is not
    // overwritten.
    if (gAssault.open || xScreenStack == nullptr) return;
    GameModel& m = model();
    gAssault = AssaultScreenState{};
    gAssault.targetCol = col;
    gAssault.targetRow = row;
    const moveOrder& o = m.order;
    // Without an active selection the group is all zeros and the strip starts on the target hex.
    // With one, the strip starts on the hex of the selected units.
    for (int k = 0; k < 3; ++k) gAssault.group[k] = o.selectionActive != 0 ? o.units[k] : 0;
    gAssault.shownCol = o.selectionActive != 0 ? o.hexX : col;
    gAssault.shownRow = o.selectionActive != 0 ? o.hexY : row;
    // The session and the strip are made ready before the pop-up opens, because the callbacks
    // handed over with it draw from both.
    gCombat = std::make_unique<CombatSession>(m);
    gCombat->combatSetNationality(m.state.forceToMove);
    gCombat->setAssaultGroup(gAssault.group);
    gCombat->combatSetupAtHex(col, row, false);
    listStrip();
    if (xScreenStack->xOpenPopup(ids::popupAssault, assaultScreenOnEvent, assaultScreenOnRedraw, screens::setPointerForControls,
                                 assaultScreenOnPhase, nullptr) != 0) {
        xDebugPrintf(0, "assault screen: the pop-up did not open; the assault on %d,%d is given up\n", static_cast<int>(col),
                     static_cast<int>(row));
        gCombat.reset();
        const std::array<int32_t, 2> target{col, row};
        // The assault was announced by an open message, so giving it up has to be announced as
        // well. The open flag is still false here, so this machine's observer closes nothing in
        // reply.
        gameDispatcher().post(gmAssaultClose, target.data(), static_cast<int>(sizeof target));
        return;
    }
    // Set only after the pop-up has opened; until then assaultScreenOnEvent ignores input.
    gAssault.open = true;
    xDebugPrintf(0, "assault screen: open on %d,%d\n", static_cast<int>(col), static_cast<int>(row));
    refreshAssaultScreen();
}

// False while a message box lies over the screen, although the assault is still open then.
bool assaultScreenIsOpen() { return gAssault.open && isTop(); }

void cancelAssaultScreen() {
    if (!gAssault.open) return;
    // A combat already posted is fought: only the screen goes.
    if (gAssault.executing) closePopup();
    else cancelAssault();
}

// Draws the whole screen again from the shared state, whatever changed, and puts it out with one
// call at the end. While something covers the screen it does nothing; assaultScreenOnPhase makes
// up for that when the screen is uncovered.
void refreshAssaultScreen() {
    if (!isTop()) return;
    drawViews();
    drawTexts();
    updateAssaultButtons();
    drawStrip();
    xScreenStack->xDrawDirty();
}

int16_t assaultScreenOnEvent(const xcEvent* event) {
    if (event == nullptr || !gAssault.open) return 0;
    if (gAssault.executing) {
        // The combat is out: the screen only shows it (a screenshot may still be taken).
        if (event->kind == xk_EVENT_KEY && event->code == screens::kKeyScreenshot) xSaveScreenshot();
        return 0;
    }
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (event->code) {
        // Cancel and Execute return at once, since the screen may be gone afterwards. The cases
        // that break only change the assault and share the refresh below.
        case cancel: cancelAssault(); return 0;
        case execute: executeAssault(); return 0;
        case addAll: updateAssaultList(assaultAddAll); break;
        case takeOut: updateAssaultList(assaultTakeAllOut); break;
        case bestSupport: addOneBestSupport(); break;
        case airSupport:
            if (gCombat != nullptr) gCombat->toggleAircraftSupport();
            break;
        case airStrike:
            if (gCombat != nullptr) gCombat->toggleAirStrike();
            break;
        case switchView: gAssault.zoomed = !gAssault.zoomed; break;
        default: return 0;
        }
        refreshAssaultScreen();
        break;
    case xk_EVENT_DRAG_START:
        // The right button, Ctrl or Shift asks for the help of the area.
        if (event->flags != 0) {
            showControlHelp(event);
            break;
        }
        // Presses on the picture and the strip arrive as drag starts, not as clicks, with the area
        // in code and the position in x2 and y2. Both handlers refresh the screen themselves when
        // something changed.
        if (event->code == views) onAssaultMapClick(event->x2, event->y2);
        else if (event->code == strip) onAssaultUnitClick(event->x2);
        break;
    case xk_EVENT_KEY:
        // Space brings the selected group in and key code 8 takes it out; toggleAssaultGroup does
        // the redrawing.
        if (event->code == ' ') toggleAssaultGroup(false);
        else if (event->code == 8) toggleAssaultGroup(true);
        break;
    default: break;
    }
    return 0;
}

void assaultScreenOnRedraw(xcElementList*) { refreshAssaultScreen(); }

void assaultScreenOnPhase(int32_t phase) {
    if (phase == xk_PHASE_LOADED && xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
    // Changes made while another pop-up lay on top were not drawn, so all is drawn again here.
    if (phase == xk_PHASE_UNCOVERED) refreshAssaultScreen();
    if (phase == xk_PHASE_UNLOADING && gAssault.open) {
        // Closed from outside (every pop-up closes at the turn's end): nothing stays prepared.
        gAssault.open = false;
        gCombat.reset();
    }
}

void installAssaultScreenHooks(GameSession& session) {
    // Hooking the same session twice would have each message handled twice.
    if (gHooked == &session) return;
    // The old session is called here, so it must still exist when the hooks move to a new one.
    if (gHooked != nullptr && gObserver != 0) gHooked->dispatcher().removeObserver(gObserver);
    gHooked = &session;
    gObserver = session.dispatcher().addObserver(onGameMessage);
}

} // namespace tavik
