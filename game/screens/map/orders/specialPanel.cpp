/*
 * Turns clicks on the side panel and the map into game messages that place markers or spend
 * allotments, and draws the panel from the shared game state. A first click sets either
 * chosenSlot_ or pendingKind_, together with the matching flag in the shared pointer modes; a
 * second click goes to onTargetClick, onPanelSlotPick or onMapPick, which commits the pending move
 * before posting. The panel never changes counters or slots itself: it redraws when onMessage sees
 * the message come back. The two fields, the pointer modes and the highlighted hexes must be set
 * and cleared together.
 */
#include "game/screens/map/orders/specialPanel.h"

#include <cstdio>
#include <cstring>

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/specialPhase.h"
#include "game/screens/map/orders/mapPointer.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

namespace {

using namespace specialPanelPlace;

constexpr int kRowKinds[3] = {actionInfantryReplacement, actionArmourReplacement, actionSupply};

// Walks every unit slot on each call and caches nothing, so a row drawn after a message shows the
// eligibility of that moment.
int countEligible(const GameModel& m, int kind) {
    int count = 0;
    for (int slot = 1; slot < unitCount; ++slot) count += canReceiveAllotment(m, slot, kind) != 0 ? 1 : 0;
    return count;
}

// The highlights of a pick go from every hex: the units that were eligible when the pick
// began may not be now.
void unmarkAll(GameModel& m) {
    for (mapCell& c : m.map)
        if (c.hasFlag(cellHighlighted)) {
            c.setFlag(cellHighlighted, false);
            c.setFlag(cellRedraw, true);
        }
}

int16_t counterOf(const GameModel& m, int kind) {
    const int force = m.state.forceToMove;
    // The force indexes the counter arrays below, so a value outside the three forces must stop
    // here; it reads as no allotments.
    if (force < forceUS || force > forceAxis) return 0;
    switch (kind) {
    case actionInfantryReplacement: return m.state.infantryReplacements[force];
    case actionArmourReplacement: return m.state.armourReplacements[force];
    case actionSupply: return m.state.supplyActions[force];
    default: return 0;
    }
}

} // namespace

AllotmentRowLook allotmentRowLook(int kind, int count) {
    AllotmentRowLook look;
    if (count <= 0) return look;
    if (kind == actionSupply) {
        // The supply row has no number: a count of 9 gives six icons and leaves beyond at 0.
        look.icons = count < 6 ? count : 6;
        return look;
    }
    // The row holds seven icons before the number; more than seven show six and the rest as
    // a number, so the number never covers an icon.
    constexpr int fit = (beyondX - iconX) / iconPitch;
    // With the present places fit is (590 - 483) / 15 = 7. A count of 7 gives seven icons and no
    // number; a count of 9 gives six icons and beyond 3.
    if (count <= fit) {
        look.icons = count;
    } else {
        look.icons = fit - 1;
        look.beyond = count - look.icons;
    }
    return look;
}

SpecialPanel::SpecialPanel(GameSession& session, MapPointerModes& modes) : session_(session), modes_(modes) {
    // The callback holds this, so the destructor has to remove the observer. The session must
    // outlive the panel, because the destructor still asks it for the dispatcher.
    observer_ = session_.dispatcher().addObserver(
        [this](const gameMsg& msg, int, bool sentHere) { onMessage(msg, sentHere); });
}

SpecialPanel::~SpecialPanel() { session_.dispatcher().removeObserver(observer_); }

int SpecialPanel::mode() const { return session_.model().state.forceToMove == forceAxis ? 2 : 1; }

int SpecialPanel::slotState(int n) const {
    if (n < 0 || n >= slotCount()) return -1;
    // The local choice is tested before the shared state, so a chosen slot shows as chosen on this
    // machine whatever the shared game holds for it.
    if (n == chosenSlot_) return slotChosen;
    const gameState& s = session_.model().state;
    const int16_t state = mode() == 2 ? s.greifSlots[n] : s.airSlots[n];
    // A chosen state never comes from the shared game: this machine's choice is its own.
    return state == slotPlaced ? slotPlaced : state == slotUnavailable ? slotUnavailable : slotAvailable;
}

int SpecialPanel::slotAt(int32_t x, int32_t y) const {
    const bool greif = mode() == 2;
    for (int n = 0; n < slotCount(); ++n) {
        const int32_t sx = greif ? greifSlotX + greifSlotPitch * n : airSlotX + airSlotPitch * n;
        const int32_t sy = greif ? greifSlotY : airSlotY;
        const int32_t w = greif ? greifSlotW : airSlotW, h = greif ? greifSlotH : airSlotH;
        // The right and lower edges are outside. Air slots are 38 wide at a pitch of 39, so x 480
        // to 517 hits slot 0, 518 hits nothing and 519 begins slot 1.
        if (x >= sx && x < sx + w && y >= sy && y < sy + h) return slotState(n) == slotUnavailable ? -1 : n;
    }
    return -1;
}

bool SpecialPanel::mayAct() const {
    const GameModel& m = session_.model();
    // The viewer must be looking at the force to move, the dispatcher must let the player act, and
    // the computer must not be playing the turn. Only a network game asks about the local player;
    // otherwise 0 is passed.
    return m.state.viewingForce == m.state.forceToMove &&
           session_.dispatcher().mayPlayerAct(m.machine.networkGame ? m.machine.localPlayer : 0) != 0 &&
           !m.rules.sequence.computerTurn;
}

int SpecialPanel::markEligibleUnits(int mark, int kind) {
    GameModel& m = session_.model();
    // Counting returns before any cell or hook is touched, so it can be used freely while a pick
    // is pending.
    if (mark < 0) return countEligible(m, kind);
    if (mark == 0) {
        unmarkAll(m);
        if (hooks.marksChanged) hooks.marksChanged();
        return countEligible(m, kind);
    }
    int count = 0;
    for (int slot = 1; slot < unitCount; ++slot) {
        if (canReceiveAllotment(m, slot, kind) == 0) continue;
        // Units are counted, not hexes: two eligible units in one stack count 2 but highlight one
        // hex, and an eligible unit off the map counts without a highlight.
        ++count;
        const unitRecord& u = m.unit(slot);
        if (!isOnMap(m, u.hexX, u.hexY)) continue;
        mapCell& c = m.cell(u.hexX, u.hexY);
        c.setFlag(cellHighlighted, true);
        c.setFlag(cellRedraw, true);
    }
    if (hooks.marksChanged) hooks.marksChanged();
    return count;
}

AllotmentRowState SpecialPanel::row(int kind) const {
    AllotmentRowState r;
    const int16_t left = counterOf(session_.model(), kind);
    r.count = left > 0 ? left : 0;
    r.eligible = countEligible(session_.model(), kind);
    // With 2 allotments left and no eligible unit the row is disabled and carries the mark; with 0
    // left it is disabled without the mark.
    r.enabled = r.count > 0 && r.eligible > 0 && mayAct();
    r.noEligibleMark = r.count > 0 && r.eligible == 0;
    r.pending = pendingKind_ == kind;
    return r;
}

bool SpecialPanel::anythingPending() const { return chosenSlot_ >= 0 || pendingKind_ != 0; }

void SpecialPanel::notifyRedraw() const {
    if (hooks.redraw) hooks.redraw();
}

void SpecialPanel::setPickMode(int kind, bool on) {
    switch (kind) {
    case actionInfantryReplacement: modes_.footReplacementPick = on; break;
    case actionArmourReplacement: modes_.armourReplacementPick = on; break;
    case actionSupply: modes_.supplyPick = on; break;
    default: break;
    }
}

void SpecialPanel::cancelPending() {
    bool changed = false;
    if (chosenSlot_ >= 0) {
        chosenSlot_ = -1;
        modes_.markerPickMode = false;
        changed = true;
    }
    if (pendingKind_ != 0) {
        // The marksChanged hook runs inside this call, while pendingKind_ still names the old
        // pick. The kind is cleared last because setPickMode needs it too.
        markEligibleUnits(0, pendingKind_);
        setPickMode(pendingKind_, false);
        pendingKind_ = 0;
        changed = true;
    }
    if (changed) notifyRedraw();
}

// Leaves the highlighted hexes alone and calls no hook, so a caller that ends a pending pick this
// way must unmark the hexes first, as onMessage does.
void SpecialPanel::reset() {
    chosenSlot_ = -1;
    pendingKind_ = 0;
    modes_.markerPickMode = modes_.footReplacementPick = modes_.armourReplacementPick = modes_.supplyPick = false;
}

bool SpecialPanel::onSpecialPanelClick(int32_t control, int32_t x, int32_t y, bool ctrl) {
    if (!mayAct()) return false;
    // Past this test neither a slot nor a pick is pending, which is what keeps chosenSlot_ and
    // pendingKind_ from ever being set together by the code below.
    if (anythingPending()) {
        cancelPending();
        return true;
    }
    GameModel& m = session_.model();
    if (control == mapControl::markerSlots) {
        const int n = slotAt(x, y);
        if (n < 0) return false;
        if (slotState(n) == slotPlaced) {
            const bool air = mode() == 1;
            if (ctrl) {
                // The pending move is committed first, so that it precedes the removal in the
                // order of messages.
                session_.moves().sendMoveCommit(0);
                return session_.dispatcher().postWord(air ? gmAirRemove : gmGreifRemove, n);
            }
            const hexPoint32& hex = air ? m.state.airHexes[n] : m.state.greifHexes[n];
            if (hooks.centreOn && isOnMap(m, hex.x, hex.y)) hooks.centreOn(hex.x, hex.y);
            return true;
        }
        // Every other kind of pointer mode gives way to the placement.
        modes_ = MapPointerModes{};
        chosenSlot_ = n;
        // This must follow the assignment of fresh modes above, which would otherwise wipe the
        // flag again.
        modes_.markerPickMode = true;
        notifyRedraw();
        return true;
    }
    int kind = 0;
    if (control == mapControl::footSteps) kind = actionInfantryReplacement;
    else if (control == mapControl::armourSteps) kind = actionArmourReplacement;
    else if (control == mapControl::supplyActions) kind = actionSupply;
    // Kind 0 means that the control is not one of the three rows, so other controls pass through
    // unanswered.
    if (kind == 0) return false;
    const AllotmentRowState r = row(kind);
    if (!r.enabled) return false;
    modes_ = MapPointerModes{};
    // The eligible hexes are highlighted before the pick counts as pending; onMapPick later
    // accepts only highlighted hexes, so a pick without this step could not be finished on the
    // map.
    markEligibleUnits(1, kind);
    pendingKind_ = kind;
    setPickMode(kind, true);
    notifyRedraw();
    return true;
}

bool SpecialPanel::onTargetClick(int32_t col, int32_t row) {
    if (chosenSlot_ < 0 || !mayAct()) return false;
    GameModel& m = session_.model();
    if (!isOnMap(m, col, row)) return false;
    const bool air = mode() == 1;
    const mapCell& c = m.cell(col, row);
    // A refused hex returns before anything is cleared, so the slot stays chosen and the player
    // can click another hex.
    if (m.ownerIsSide(c.owner(), m.sideToMove())) return false;
    if (c.hasFlag(air ? cellAirMarker : cellGreifMarker)) return false;
    session_.moves().sendMoveCommit(0);
    phaseAction a{};
    a.hexX = static_cast<int16_t>(col);
    a.hexY = static_cast<int16_t>(row);
    a.kind = static_cast<uint8_t>(air ? actionAirMarker : actionGreifMarker);
    a.markerSlot = static_cast<uint8_t>(chosenSlot_);
    // The slot number is already in the record. The choice goes before the post, so an observer
    // that runs during it finds nothing chosen; if the post fails the choice is not restored.
    chosenSlot_ = -1;
    modes_.markerPickMode = false;
    const bool posted = session_.dispatcher().postRecord(air ? gmAirMarker : gmGreifMarker, a);
    notifyRedraw();
    return posted;
}

bool SpecialPanel::postAllotment(int unit, int kind) {
    GameModel& m = session_.model();
    // Eligibility is tested again because the highlights date from the start of the pick. A
    // refusal here leaves the pick pending.
    if (unit <= 0 || canReceiveAllotment(m, unit, kind) == 0) return false;
    const unitRecord& u = m.unit(unit);
    phaseAction a{};
    a.hexX = u.hexX;
    a.hexY = u.hexY;
    a.unit = static_cast<int16_t>(unit);
    a.kind = static_cast<uint8_t>(kind);
    // Highlights, pointer mode and pending kind all go before the post, so an observer that runs
    // during it sees the pick finished. A failed post does not bring them back.
    markEligibleUnits(0, kind);
    setPickMode(kind, false);
    pendingKind_ = 0;
    const bool posted = session_.dispatcher().postRecord(gmUnitAction, a);
    notifyRedraw();
    return posted;
}

bool SpecialPanel::onPanelSlotPick(int slot) {
    if (pendingKind_ == 0 || !mayAct() || slot < 0 || slot > 2) return false;
    session_.moves().sendMoveCommit(0);
    const moveOrder& o = session_.model().order;
    // The selection is tested after the commit, so a stack that the commit drops is not used. A
    // slot without a unit holds 0 or less.
    if (o.selectionActive == 0 || o.units[slot] <= 0) return false;
    return postAllotment(o.units[slot], pendingKind_);
}

bool SpecialPanel::onMapPick(int32_t col, int32_t row) {
    if (pendingKind_ == 0 || !mayAct()) return false;
    GameModel& m = session_.model();
    if (!isOnMap(m, col, row) || !m.cell(col, row).hasFlag(cellHighlighted)) return false;
    session_.moves().sendMoveCommit(0);
    const moveOrder& o = m.order;
    // When the clicked stack is already selected and exactly one of its units is eligible, that
    // unit takes the allotment at once. With two eligible units the choice is open, so the code
    // falls through and the player picks in the stack panel.
    if (o.selectionActive != 0 && o.hexX == col && o.hexY == row) {
        int only = 0, eligible = 0;
        for (int16_t u : o.units)
            if (u > 0 && canReceiveAllotment(m, u, pendingKind_) != 0) {
                only = u;
                ++eligible;
            }
        if (eligible == 1) return postAllotment(only, pendingKind_);
    }
    // Otherwise the stack is picked up first; its unit is chosen with the next click.
    int16_t list[3];
    const unsigned top = m.cell(col, row).topUnit();
    // The top unit heads the list only if it is a valid slot of the force to move; otherwise 0 is
    // handed on as the first unit.
    const int first = validUnitSlot(static_cast<int>(top)) && static_cast<int>(m.unit(static_cast<int>(top)).force()) == m.state.forceToMove
                          ? static_cast<int>(top)
                          : 0;
    if (listStackAtHex(m, list, first, col, row) == 0) return false;
    if (hooks.selectUnit) {
        hooks.selectUnit(list[0]);
    } else {
        session_.moves().clearSelection(false);
        session_.moves().selectStack(list);
    }
    return true;
}

void SpecialPanel::onMessage(const gameMsg& msg, bool sentHere) {
    // The range test relies on the five spending messages, 21 to 25, having consecutive numbers
    // with gmUnitAction first and gmAirMarker last.
    if (msg.type < gmUnitAction || msg.type > gmAirMarker) {
        // A new phase (or anything that changes who moves) drops what this machine had chosen.
        if ((msg.type == gmEndTurn || msg.type == gmTurnScreenDone) && anythingPending()) {
            if (pendingKind_ != 0) unmarkAll(session_.model());
            reset();
        }
        return;
    }
    const GameModel& m = session_.model();
    // Only the machine that sent the allotment selects the unit; the others just redraw, so their
    // own selection is not disturbed.
    if (msg.type == gmUnitAction && sentHere && m.state.viewingForce == m.state.forceToMove) {
        phaseAction a{};
        // The payload is raw bytes, so it is copied into a record instead of being read through a
        // cast pointer, which could break alignment.
        std::memcpy(&a, msg.payload, sizeof a);
        if (a.unit > 0 && validUnitSlot(a.unit) && onMapUnit(m.unit(a.unit))) {
            if (hooks.selectUnit) hooks.selectUnit(a.unit);
            else session_.moves().selectStackOfUnit(a.unit);
        }
    }
    notifyRedraw();
}

// ---- drawing (the program's panel on the map screen) ---------------------------------------

namespace {

// Bitmap 15: air slot pictures 38 x 22 at 330, 17 + 23 state; title strips 93 x 16 at 546,1 (air)
// and 546,18 (Greif); allotment icons 14 x 16 at 546 + 15 k, 40 (selected: 60) for rows
// k = 0 foot, 1 armour, 2 supply; the "no eligible unit" mark 20 x 20 at 490,101.
// Bitmap 17: Greif slot pictures 44 x 31 by state.
constexpr int32_t kSidePanelSheet = 15, kPanelSheet = 17;
constexpr int32_t kAirSlotSheetX = 330, kAirSlotSheetY[4] = {17, 40, 63, 86};
constexpr int32_t kGreifSheetX[4] = {272, 30, 30, 272}, kGreifSheetY[4] = {135, 102, 135, 102};
constexpr int32_t kTitleSheetX = 546, kAirTitleY = 1, kGreifTitleY = 18;
constexpr int32_t kIconSheetX = 546, kIconSheetY = 40, kIconSelectedY = 60;
constexpr int32_t kMarkSheetX = 490, kMarkSheetY = 101;

// Must be asked before any drawing here: drawRow and drawSpecialPanel use the side sheet without
// testing it for null. The Greif sheet is not covered and is tested where it is used.
bool canDraw() { return mapScreenIsTop() && xFindBmap(kSidePanelSheet) != nullptr && xFindBmap(ids::bitmapMapBackdrop) != nullptr; }

void giveBackdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Source and target are the same rectangle, because the backdrop is laid out in screen
    // coordinates.
    if (xcBmap* backdrop = xFindBmap(ids::bitmapMapBackdrop)) backdrop->xBlitScrAbs(x, y, w, h, x, y);
}

void drawRow(const SpecialPanel& panel, int index) {
    const int kind = kRowKinds[index];
    const int32_t y = rowY[index];
    // The row is wiped first: icons are drawn transparently, so after a spending the last icon of
    // the old count would otherwise stay on the screen.
    giveBackdrop(rowX, y, rowW, rowH);
    const AllotmentRowState r = panel.row(kind);
    const AllotmentRowLook look = allotmentRowLook(kind, r.count);
    xcBmap* sheet = xFindBmap(kSidePanelSheet);
    for (int i = 0; i < look.icons; ++i) {
        // Only the first icon takes the selected picture while a pick is pending. The row picks
        // the sheet column and the icon the place: icon 2 of row 1 is copied from x 561 to x 513,
        // y 337.
        const int32_t sy = r.pending && i == 0 ? kIconSelectedY : kIconSheetY;
        sheet->xTransScrAbs(kIconSheetX + iconPitch * index, sy, iconW, iconH, iconX + iconPitch * i, y + 2);
    }
    if (look.beyond > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "+%d", look.beyond);
        xTextSetStyle(ids::fontSmall, 15, 10, 10, 2);
        xTextDraw(beyondX, y + 4, text);
    }
    if (r.noEligibleMark) sheet->xTransScrAbs(kMarkSheetX, kMarkSheetY, markSize, markSize, markX, y);
}

} // namespace

void redrawSpecialCounts(const SpecialPanel& panel) {
    if (!canDraw()) return;
    for (int i = 0; i < 3; ++i) drawRow(panel, i);
}

void drawSpecialPanel(const SpecialPanel& panel) {
    if (!canDraw()) return;
    xcBmap* side = xFindBmap(kSidePanelSheet);
    xcBmap* parts = xFindBmap(kPanelSheet);
    // This patch, x 477 to 638 and y 165 to 216, covers the title and both slot layouts, so a
    // change from air to Greif slots leaves nothing behind.
    giveBackdrop(477, 165, 162, 52);
    const bool greif = panel.mode() == 2;
    side->xTransScrAbs(kTitleSheetX, greif ? kGreifTitleY : kAirTitleY, titleW, titleH, titleX, titleY);
    for (int n = 0; n < panel.slotCount(); ++n) {
        const int state = panel.slotState(n);
        // The picture tables have entries for states 0 to 3 only, so -1 must not reach them.
        if (state < 0) continue;
        if (greif) {
            if (parts != nullptr)
                parts->xTransScrAbs(kGreifSheetX[state], kGreifSheetY[state], greifSlotW, greifSlotH,
                                    greifSlotX + greifSlotPitch * n, greifSlotY);
        } else {
            side->xTransScrAbs(kAirSlotSheetX, kAirSlotSheetY[state], airSlotW, airSlotH, airSlotX + airSlotPitch * n,
                               airSlotY);
        }
    }
    redrawSpecialCounts(panel);
}

void drawSpecialPhasePanel(const SpecialPanel& panel) {
    using namespace mapControl;
    // State 0 follows the same tests that onSpecialPanelClick makes, mayAct for the slots and
    // enabled for the rows, so the look of a control and its answer to a click agree.
    mapParts::setState(markerSlots, panel.mayAct() ? 0 : 2);
    mapParts::setState(footSteps, panel.row(actionInfantryReplacement).enabled ? 0 : 2);
    mapParts::setState(armourSteps, panel.row(actionArmourReplacement).enabled ? 0 : 2);
    mapParts::setState(supplyActions, panel.row(actionSupply).enabled ? 0 : 2);
    drawSpecialPanel(panel);
}

} // namespace tavik
