/*
 * Paints the units of a selection or a combat into fixed slots of a target surface. For each unit
 * drawUnitSlot clears the slot and lays the counter, class picture, status icon, numbers and step
 * boxes over it; boxes and counters are first put together in work areas of the sheets. Small
 * functions without state choose pictures and hit slots, apart from the drawing. The combat panel
 * reuses the slot drawing by setting shift members for the length of one call. The free functions
 * at the end make a painter for each call, let it draw, and then show the slot rectangles.
 */
#include "game/screens/map/panels/stackPanel.h"

#include <cstdio>

#include "game/model/records/lookupTables.h"
#include "game/model/records/rosterLookups.h"
#include "engine/core/xErrors.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "game/model/session/gameSession.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/panelReport.h"

namespace tavik {

namespace {

// Bitmap 51 holds six columns of twelve pictures, 68 pixels a column.
constexpr int kTypePictureCount = 72;
constexpr int32_t kTypeColumnWidth = 68, kTypeRows = 12, kTypeHeight = 24;

// Pictures run down a column before the next begins: c 14 is column 1, row 2, so x 68 and y 48.
// Callers check c against kTypePictureCount first.
int32_t typePictureX(int c) { return (c / kTypeRows) * kTypeColumnWidth; }
int32_t typePictureY(int c) { return (c % kTypeRows) * kTypeHeight; }

// The order matters: the slot number is proved valid before model.unit() is indexed with it. A
// record with id 0 counts as no unit.
bool usableUnit(const GameModel& model, int unit) { return unit > 0 && validUnitSlot(unit) && model.unit(unit).id != 0; }

// Status icons of bitmap 17 (x 321, 24 x 24).
constexpr int32_t kIconStays = 98, kIconMoves = 123, kIconRefused = 148;

} // namespace

int unitSlotHit(int32_t x) {
    const int32_t dx = x - stackSlotX[0];
    // Division rounds toward zero, so without this test x 1 (dx -2) would count as slot 0.
    if (dx < 0) return -1;
    const int32_t pitch = stackSlotX[1] - stackSlotX[0];
    // The pitch is 88, which leaves three dead pixels after each slot: x 95 gives dx 92, remainder
    // 4, slot 1, while x 89 gives remainder 86 and -1. The limit of 2 keeps the summary slot out.
    return dx % pitch < stackSlotWidth && dx / pitch <= 2 ? static_cast<int>(dx / pitch) : -1;
}

int summaryCounterHit(int32_t x, int32_t y) {
    if (y < 409 || y >= 409 + 24) return -1;
    for (int k = 0; k < 3; ++k) {
        // These places have to match those in drawStackSummary, which draws at 390 - 2 + 30 * k
        // and 407 + 2. The counters stand in reverse slot order: x 420 falls in k 1 and answers
        // slot 1, x 390 answers slot 2.
        const int32_t left = 388 + 30 * k;
        if (x >= left && x < left + 24) return 2 - k;
    }
    return -1;
}

// The answer selects the source box in drawAttackBox, where only kind 0 carries a number.
int attackBoxKind(int unitClass) {
    switch (unitClass) {
    case classSupply: return 3;
    case classEngineer: return 2;
    case classArtillery:
    case classRocket: return 1;
    default: return 0;
    }
}

int unitTypePicture(const unitRecord& unit) {
    // The truck picture is the one after the symbol's, so the range is tested after the addition:
    // icon 71 with the flag becomes 72 and answers -1.
    const int c = unitClassIcon(unit.symbol) + (unit.hasFlag(unitTruckSupplied) ? 1 : 0);
    return c >= 0 && c < kTypePictureCount ? c : -1;
}

int stepBoxKind(int box, int count, int lost, int blanks) {
    // The order of the tests settles overlaps: a blank wins over a lost or missing step, and a
    // missing step over a lost one. With count 3, lost 2 and blanks 1 the boxes are blank, lost,
    // held; with count 2, lost 1 and no blanks they are lost, held, missing.
    if (box < blanks) return -1;
    if (box >= count) return 3;
    if (box < lost) return 0;
    return 1;
}

bool wholeDivisionSelected(const GameModel& model, const int16_t units[3]) {
    int division = -1, selected = 0;
    for (int i = 0; i < 3; ++i) {
        if (!usableUnit(model, units[i])) continue;
        const int d = divisionOfUnit(model, units[i]);
        // A unit without a division is passed over: it neither counts as selected nor spoils the
        // answer.
        if (d < 0) continue;
        if (division >= 0 && d != division) return false;
        division = d;
        ++selected;
    }
    // Also keeps -1 from indexing the divisions below.
    if (division < 0) return false;
    int members = 0, onMap = 0;
    for (int16_t id : model.block.divisions[division].members) {
        if (id == 0) continue;
        ++members;
        // Members are stored as name ids, so each needs a lookup. One that is not found still
        // counts as a member, but not as on the map.
        const int slot = findUnitByNameId(model, id);
        if (slot > 0 && onMapUnit(model.unit(slot))) ++onMap;
    }
    // With three members of which one is off the map, selecting the other two gives 2 == onMap and
    // true; with all three on the map the same two give false.
    return selected == members || selected == onMap;
}

// ---- the painter -----------------------------------------------------------------------------

StackPanelPainter::StackPanelPainter(MapSheets& sheets, CounterSheet& counters, PixelSurface target,
                                     PixelSurface backdrop, int32_t originX, int32_t originY)
    : sheets_(sheets), counters_(counters), target_(target), backdrop_(backdrop), originX_(originX), originY_(originY) {}

int32_t StackPanelPainter::slotX(int slot) const {
    // An unknown slot gets a far-off x instead of an index past the end of stackSlotX.
    if (slot < 0 || slot > 3) return -1000;
    // The shift moves only the unit slots; the summary keeps its x.
    return stackSlotX[slot] + (slot < 3 ? shiftX_ : 0) + originX_;
}

int32_t StackPanelPainter::slotY() const { return stackPanelTop + shiftY_ + originY_; }

void StackPanelPainter::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // With no backdrop this does nothing and the old pixels stay, which is why the free
    // drawCombatGroupPanel first grabs the screen in that case.
    if (backdrop_.valid()) copyRect(backdrop_, x, y, w, h, target_, x, y, CopyMode::opaque);
}

void StackPanelPainter::clearSlot(int slot) {
    // The summary's first small counter starts two pixels left of its slot.
    if (slot == summarySlot) clearRect(slotX(slot) - 2, slotY(), stackSlotWidth + 2, stackSlotHeight);
    else clearRect(slotX(slot), slotY(), stackSlotWidth, stackSlotHeight);
}

void StackPanelPainter::drawUnitClassPicture(int slot, const unitRecord& unit) {
    const int c = unitTypePicture(unit);
    if (c < 0) return;
    // The type picture is the left 52 pixels of a 68-pixel column; the other 16 hold the step
    // picture that drawStepBox uses.
    copyRect(sheets_.surface(panelBitmap::unitTypes), typePictureX(c), typePictureY(c), 52, 24, target_, slotX(slot) + 30,
             slotY() + 28, CopyMode::opaque);
}

void StackPanelPainter::drawUnitStatusIcon(int slot, int iconY) {
    // The icon is keyed and nothing under it is cleared, so a second icon in the same slot would
    // mix with the first.
    copyRect(sheets_.surface(panelBitmap::parts), 321, iconY, 24, 24, target_, slotX(slot) + 3, slotY() + 28,
             CopyMode::keyed);
}

void StackPanelPainter::drawNumberBox(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t wx, int32_t wy, int32_t tx,
                                      int32_t ty, int value, int32_t x, int32_t y) {
    const PixelSurface parts = sheets_.surface(panelBitmap::parts);
    // The box is copied to a work place in the same sheet, gets its number there and goes on to
    // the target, so the source box stays free of digits. (tx, ty) are sheet coordinates inside
    // the work place, and a negative tx means a box without a number.
    copyRect(parts, sx, sy, w, h, parts, wx, wy, CopyMode::opaque);
    if (tx >= 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d", value);
        sheets_.drawPanelNumber(tx, ty, text);
    }
    copyRect(parts, wx, wy, w, h, target_, x, y, CopyMode::keyed);
}

void StackPanelPainter::drawUnitStrengthNumber(int slot, int value) {
    drawNumberBox(402, 73, 25, 17, 402, 91, 407, 93, value, slotX(slot) + 58, slotY() + 53);
}

void StackPanelPainter::drawAttackBox(int32_t x, int32_t y, int value, bool ready, int kind) {
    static constexpr int32_t bases[4] = {73, 121, 153, 185};
    if (kind < 0 || kind > 3) return;
    // Each kind has a plain box with the ready one 16 lines below it: kind 2 when ready is read at
    // y 153 + 16 = 169. Kinds 1 to 3 pass -1 and so show no value.
    drawNumberBox(456, bases[kind] + (ready ? 16 : 0), 24, 16, 431, 74, kind == 0 ? 436 : -1, 76, value, x, y);
}

void StackPanelPainter::drawUnitSmallNumber(int32_t x, int32_t y, int value, int variant) {
    if (variant < 0 || variant > 1) return;
    // The two variants lie 14 lines apart; drawUnitReadiness uses variant 1, read at y 136.
    drawNumberBox(432, 122 + 14 * variant, 23, 14, 431, 93, 436, 94, value, x, y);
}

void StackPanelPainter::drawUnitReadiness(int slot, int attack, bool ready, int defence, int kind) {
    drawAttackBox(slotX(slot) + 4, slotY() + 53, attack, ready, kind);
    drawUnitSmallNumber(slotX(slot) + 32, slotY() + 54, defence, 1);
}

void StackPanelPainter::drawStepBox(int32_t x, int32_t y, const unitRecord& unit, int kind) {
    const PixelSurface parts = sheets_.surface(panelBitmap::parts);
    switch (kind) {
    case 0: copyRect(parts, 321, 73, 16, 24, target_, x, y, CopyMode::opaque); break;
    case 1: {
        // The symbol's own icon is used here without the truck step of unitTypePicture, so the
        // held steps of a truck-supplied unit look like those of any other unit with its symbol.
        const int c = unitClassIcon(unit.symbol);
        if (c < 0 || c >= kTypePictureCount) break;
        copyRect(sheets_.surface(panelBitmap::unitTypes), typePictureX(c) + 52, typePictureY(c), 16, 24, target_, x, y,
                 CopyMode::opaque);
        break;
    }
    case 3: {
        const unsigned force = unit.force();
        // The value is unsigned, so the upper bound is enough. The forces' boxes follow the blank
        // one at x 337, 16 apart: force 2 is read at x 369.
        if (force > forceAxis) break;
        copyRect(parts, 337 + 16 * static_cast<int32_t>(force), 73, 16, 24, target_, x, y, CopyMode::opaque);
        break;
    }
    case -1: copyRect(parts, 337, 73, 16, 24, target_, x, y, CopyMode::opaque); break;
    default: break;
    }
}

void StackPanelPainter::drawStepBoxes(int slot, const unitRecord& unit, int count, int lost, int blanks) {
    // Boxes start at 30, 48 and 66 from the slot's left edge, so the last ends at 82, inside the
    // 85 of the slot.
    for (int i = 0; i < 3; ++i)
        drawStepBox(slotX(slot) + 30 + 18 * i, slotY() + 2, unit, stepBoxKind(i, count, lost, blanks));
}

void StackPanelPainter::drawStackPanelBadge(int slot, int force, int moveClass, int unitClass) {
    // The badge row is the move class, except that a mechanised unit takes the next row for
    // classes 3 and 4: class 3 reads row 4, at y 73 + 96 = 169.
    int d = moveClass;
    if (unitClass == classMechanised) {
        if (moveClass == 4) d = 5;
        else if (moveClass == 3) d = 4;
    }
    if (d < 0 || d > 7) return;
    // The Axis has its own column of badges; all other forces share the second one.
    copyRect(sheets_.surface(panelBitmap::parts), force == forceAxis ? 482 : 535, 73 + 24 * d, 52, 24, target_,
             slotX(slot) + 30, slotY() + 28, CopyMode::opaque);
}

void StackPanelPainter::drawCounterAt(const GameModel& model, int unit, int32_t x, int32_t y, bool insignia, bool alt,
                                      bool dim) {
    if (!usableUnit(model, unit)) return;
    // This is the counter parts sheet of the map, not the panel parts sheet that the number boxes
    // are made in.
    const PixelSurface parts = sheets_.surface(mapBitmap::parts);
    // The counter is put together in the parts sheet's work area, then copied.
    drawUnitCounter(model, unit, counterOwnPlain, 0, CounterChoice{insignia, alt}, parts, parts, 392, 288);
    const uint8_t* dimTable = sheets_.dimTable();
    // Without a table the counter is drawn undimmed rather than left out.
    if (dim && dimTable != nullptr) copyRect(parts, 392, 288, 24, 24, target_, x, y, CopyMode::remappedKeyed, dimTable);
    else copyRect(parts, 392, 288, 24, 24, target_, x, y, CopyMode::keyed);
}

void StackPanelPainter::drawUnitSlot(const GameModel& model, int slot, int unit, bool fromSheet, int lost, int blanks) {
    // The record is read at once, so callers test the unit with usableUnit first.
    const unitRecord& u = model.unit(unit);
    clearSlot(slot);
    const int32_t x = slotX(slot), y = slotY();
    if (fromSheet) {
        const PixelSurface sheet = sheets_.surface(mapBitmap::counters);
        // The unit's cell has to be brought up to date for the viewing force before it is copied
        // from the sheet.
        counters_.ensure(model, unit, model.state.viewingForce, sheets_.surface(mapBitmap::parts), sheet);
        copyRect(sheet, counterCellX(unit), counterCellY(unit), 24, 24, target_, x + 3, y + 2, CopyMode::keyed);
    } else {
        drawCounterAt(model, unit, x + 3, y + 2, false, false, false);
    }
    drawUnitClassPicture(slot, u);
    // order.moving describes the map's selection, not the units of a combat, so in combat mode
    // drawCombatGroupPanel adds its own icon after this call.
    if (!combatPanelMode_) drawUnitStatusIcon(slot, model.order.moving[slot] != 0 ? kIconMoves : kIconStays);
    drawUnitStrengthNumber(slot, u.operationPoints());
    drawUnitReadiness(slot, u.attackAtStep(), u.hasFlag(unitReady), u.defenceAtStep(), attackBoxKind(u.unitClass));
    // highestStep counts from 0: a value of 2 means three steps.
    drawStepBoxes(slot, u, u.highestStep + 1, lost, blanks);
}

void StackPanelPainter::drawStackPanel(const GameModel& model) {
    if (model.machine.computerBusy) return;
    const moveOrder& o = model.order;
    for (int slot = 0; slot < 3; ++slot) {
        // Without an active selection the unit numbers in the order are not used, and every slot
        // is cleared.
        const int unit = o.selectionActive != 0 ? o.units[slot] : 0;
        bool shown = usableUnit(model, unit);
        if (shown) {
            const unitRecord& u = model.unit(unit);
            // A unit that stayed behind when the others moved on is no longer in the stack shown.
            shown = onMapUnit(u) && (o.moving[slot] != 0 || (u.hexX == o.hexX && u.hexY == o.hexY));
        }
        if (!shown) {
            clearSlot(slot);
            continue;
        }
        const unitRecord& u = model.unit(unit);
        // A unit with highestStep 2 now at step 1 has lost 1, so its first box shows a lost step
        // and the other two held ones.
        drawUnitSlot(model, slot, unit, false, u.highestStep - u.step, 0);
    }
    drawStackSummary(model);
}

void StackPanelPainter::clearStackPanelSlots(const GameModel& model) {
    // Only the moving flags decide, and the summary slot is not touched.
    for (int slot = 0; slot < 3; ++slot)
        if (model.order.moving[slot] == 0) clearSlot(slot);
}

void StackPanelPainter::drawStackSummary(const GameModel& model) {
    const moveOrder& o = model.order;
    clearSlot(summarySlot);
    // Comes after the clearing, so ending a selection also empties the summary.
    if (o.selectionActive == 0) return;
    const int32_t x = slotX(summarySlot), y = slotY();
    for (int k = 0; k < 3; ++k) {
        // Slot 2 is drawn leftmost; summaryCounterHit relies on this order to turn a click back
        // into a slot.
        const int slot = 2 - k;
        const int32_t cx = x - 2 + 30 * k;
        const int unit = o.units[slot];
        if (usableUnit(model, unit)) drawCounterAt(model, unit, cx, y + 2, true, false, o.moving[slot] == 0);
        else clearRect(cx, y + 2, 24, 24);
    }
    copyRect(sheets_.surface(panelBitmap::parts), wholeDivisionSelected(model, o.units) ? 347 : 381, 100, 17, 21, target_,
             x + 2, y + 30, CopyMode::keyed);
    drawStackPanelBadge(summarySlot, o.force, o.moveClass, o.moveClassUnitClass);
    drawUnitStrengthNumber(summarySlot, o.movementLeft);
    // The sum has no ready flag of its own, so any attack other than 0 counts as ready; kind 0 is
    // passed because it is the one that shows its number.
    drawUnitReadiness(summarySlot, o.attackSum, o.attackSum != 0, o.defenceSum, 0);
}

void StackPanelPainter::drawCombatGroupPanel(const GameModel& model, const int16_t units[3], const CombatPanelRules& rules) {
    // slotX, slotY and drawUnitSlot read these three members, so they hold for this call only and
    // are reset at the end; otherwise later drawing with the same painter would be displaced. The
    // slots' top becomes 407 - 390 = 17.
    shiftX_ = 19;
    shiftY_ = -390;
    combatPanelMode_ = true;
    for (int slot = 0; slot < 3; ++slot) {
        // A null array counts as three empty slots, which are then cleared.
        const int unit = units != nullptr ? units[slot] : 0;
        if (!usableUnit(model, unit)) {
            clearSlot(slot);
            continue;
        }
        const unitRecord& u = model.unit(unit);
        int blanks = 0;
        // The search runs from the end, so a unit entered more than once takes the share of its
        // last entry.
        for (int i = maxAttackers - 1; i >= 0; --i)
            if (model.combat.attackers[i] == unit) {
                blanks = model.combat.attackerLossShare[i];
                break;
            }
        // A slot has three step boxes, so the share is held to 0-3.
        if (blanks < 0) blanks = 0;
        if (blanks > 3) blanks = 3;
        // For a unit off the map, 100 lies above any box number, so stepBoxKind answers lost for
        // each step that exists and is not blank.
        drawUnitSlot(model, slot, unit, true, onMapUnit(u) ? u.highestStep - u.step : 100, blanks);
        // Either function may be left empty, and calling an empty std::function throws, hence the
        // tests. A refusal is looked at last and wins over taking part.
        int icon = rules.takesPart && rules.takesPart(unit) ? kIconMoves : kIconStays;
        if (rules.refused && rules.refused(unit)) icon = kIconRefused;
        drawUnitStatusIcon(slot, icon);
    }
    combatPanelMode_ = false;
    shiftX_ = shiftY_ = 0;
}

// ---- the program's panels ------------------------------------------------------------------

namespace {

void showStackSlots() {
    for (int slot = 0; slot < 3; ++slot) showPanelRect(stackSlotX[slot], stackPanelTop, stackSlotWidth, stackSlotHeight);
    showPanelRect(stackSlotX[summarySlot] - 2, stackPanelTop, stackSlotWidth + 2, stackSlotHeight);
}

StackPanelPainter mapPainter() {
    // The surfaces are fetched anew for each painter, and no shift or mode carries over from an
    // earlier drawing.
    return StackPanelPainter(mapScreenSheets(), mapScreenView().counters(), panelPictureSurface(), mapBackdropSurface());
}

} // namespace

void drawStackPanel() {
    const GameModel& model = gameSession().model();
    if (model.machine.computerBusy) return;
    // A report stays on the panel until a selection takes the panel back (a network peer's
    // moves after its combat redraw no empty slots over it).
    if (panelReportOn()) {
        // The test comes before clearPanelReport, so a redraw without a selection leaves the
        // report standing.
        if (model.order.selectionActive == 0) return;
        clearPanelReport();
    }
    mapPainter().drawStackPanel(model);
    showStackSlots();
}

void clearStackPanelSlots() {
    // The computer's selections are not shown (its turn's reports use the panel meanwhile).
    if (gameSession().model().machine.computerBusy) return;
    mapPainter().clearStackPanelSlots(gameSession().model());
    showStackSlots();
}

void drawCombatGroupPanel(const int16_t units[3], const CombatPanelRules& rules, int32_t backdropBitmap) {
    if (xScreenStack == nullptr) return;
    xcBmap* picture = xFindBmap(panelBitmap::picture);
    // Without a loaded picture there is no target, and the screen stays as it is.
    if (picture == nullptr || picture->xLoad(0) != xk_OK || picture->xSurface() == nullptr) return;
    const PixelSurface target{picture->xSurface(), picture->xGetWidth(), picture->xGetHeight(), picture->xSurfacePitch()};
    PixelSurface backdrop;
    // The backdrop stays invalid when the id is 0, no bitmap has it or it fails to load; the
    // branch below then takes over.
    if (xcBmap* b = backdropBitmap != 0 ? xFindBmap(backdropBitmap) : nullptr; b != nullptr && b->xLoad(0) == xk_OK)
        backdrop = {b->xSurface(), b->xGetWidth(), b->xGetHeight(), b->xSurfacePitch()};
    // The pop-up's slots are drawn at its own coordinates into a corner of the panel picture
    // that the map screen does not use while the pop-up is up, and shown at the pop-up's place.
    StackPanelPainter painter(mapScreenSheets(), mapScreenView().counters(), target, backdrop);
    if (!backdrop.valid()) {
        // Without a backdrop the empty slots keep what the screen shows.
        for (int slot = 0; slot < 3; ++slot)
            picture->xGrabScr(stackSlotX[slot] + 19, stackPanelTop - 390, stackSlotWidth, stackSlotHeight,
                              stackSlotX[slot] + 19, stackPanelTop - 390);
    }
    painter.drawCombatGroupPanel(gameSession().model(), units, rules);
    // All three slots are sent out, empty ones too, so a unit taken out of the group also leaves
    // the screen.
    for (int slot = 0; slot < 3; ++slot)
        picture->xBlitScr(stackSlotX[slot] + 19, stackPanelTop - 390, stackSlotWidth, stackSlotHeight, stackSlotX[slot] + 19,
                          stackPanelTop - 390);
}

} // namespace tavik
