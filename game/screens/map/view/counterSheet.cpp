/*
 * Composes 24 x 24 unit counters from the pictures of a parts sheet and keeps a finished cell for
 * each unit slot. CounterSheet::ensure picks the view for the viewing force, gathers what the
 * picture depends on into a key, and calls drawUnitCounter only when the cell is not valid or its
 * key differs; the revision it answers tells callers that the pixels changed. The key does not
 * cover the surfaces passed in, so forgetAll has to be called when either is replaced.
 */
#include "game/screens/map/view/counterSheet.h"

#include "game/model/rules/fogOfWar.h"
#include "game/model/records/rosterLookups.h"

namespace tavik {

namespace {

// Parts of bitmap 14 and the index ranges the art provides; an index outside its range draws
// nothing (a stray value must not pick up a neighbouring picture of the sheet).
constexpr int kBackgroundCount = 50;  // pictures 0..49 of the background grid
constexpr int kInsigniaCount = 105;   // insignia 1..104
constexpr int kLabelCount = 407;      // designation labels 1..406
constexpr int kSymbolCount = 32;      // symbols 0..15 and the alternatives 16..31
constexpr int kSizeMarkCount = 5;     // size marks 0..4

// The insignia of the division that lists the unit; 0 for a unit of no division.
int divisionInsignia(const GameModel& model, int unit) {
    // Division key 1007 gives insignia 7; no division, or a key of 1000 or less, gives 0, which
    // drawUnitCounter takes as having no insignia.
    const int division = divisionOfUnit(model, unit);
    const int key = division >= 0 ? model.block.divisions[division].key - 1000 : 0;
    return key > 0 ? key : 0;
}

bool entrenched(const unitRecord& u) { return u.hasFlag(unitEntrenched); }

} // namespace

void drawCounterBackground(const PixelSurface& parts, int p, const PixelSurface& dst, int32_t x, int32_t y) {
    if (p < 0 || p >= kBackgroundCount) return;
    // Cells lie 25 pixels apart, ten to a row: picture 48 is column 8, row 4, at (456, 228).
    copyRect(parts, 256 + (p % 10) * 25, 128 + (p / 10) * 25, 24, 24, dst, x, y, CopyMode::keyed);
}

void drawDivisionInsignia(const PixelSurface& parts, int k, const PixelSurface& dst, int32_t x, int32_t y) {
    if (k <= 0 || k >= kInsigniaCount) return;
    copyRect(parts, (k % 15) * 17, 260 + (k / 15) * 16, 16, 15, dst, x, y, CopyMode::keyed);
}

void drawDesignationLabel(const PixelSurface& parts, int n, const PixelSurface& dst, int32_t x, int32_t y) {
    if (n <= 0 || n >= kLabelCount) return;
    copyRect(parts, (n % 11) * 23, (n / 11) * 7, 22, 7, dst, x, y, CopyMode::keyed);
}

void drawSizeMark(const PixelSurface& parts, int m, const PixelSurface& dst, int32_t x, int32_t y) {
    if (m < 0 || m >= kSizeMarkCount) return;
    copyRect(parts, 256 + 17 * m, 121, 16, 4, dst, x, y, CopyMode::keyed);
}

CounterChoice counterChoiceFromOptions(const gameOptions& options) {
    CounterChoice c;
    c.showInsignia = options.counterChoice[0] != 0;
    c.altSymbols = options.counterChoice[2] != 0;
    return c;
}

// The order of the tests matters: a garrison marker keeps its own view whoever owns it, and the
// force is compared before the side because the viewer's own units are on the same side too.
int counterViewFor(const GameModel& model, int unit, int viewingForce) {
    if (!validUnitSlot(unit)) return counterEnemy;
    const unitRecord& u = model.unit(unit);
    if (u.unitClass == classGarrisonMarker) return counterMarker;
    if (static_cast<int>(u.force()) == viewingForce) return counterOwn;
    if (u.side() == sideOfForce(viewingForce)) return counterAllied;
    return counterEnemy;
}

void drawUnitCounter(const GameModel& model, int unit, int view, int hiddenLevel, CounterChoice choice,
                    const PixelSurface& parts, const PixelSurface& dst, int32_t cx, int32_t cy, int insigniaIndex) {
    if (!validUnitSlot(unit)) return;
    const unitRecord& u = model.unit(unit);
    // The parts are mostly copied keyed, so without this fill the pixels of the cell's former
    // picture would show through.
    fillRect(dst, cx, cy, 24, 24, mapKeyColour);
    bool wantInsignia = choice.showInsignia;
    const int k = insigniaIndex >= 0 ? insigniaIndex : divisionInsignia(model, unit);
    int label = u.id;
    // A partly seen enemy shows nothing of itself: not even its colour or its entrenchment.
    if (view == counterEnemy && hiddenLevel >= 2 && u.unitClass != classSupply && u.unitClass != classGarrisonMarker) {
        drawCounterBackground(parts, u.partlySpottedPicture, dst, cx, cy);
        return;
    }
    drawCounterBackground(parts, u.counterColour, dst, cx, cy);
    const bool axis = u.side() == sideAxis;
    if (entrenched(u) && view != counterOwnPlain) drawCounterBackground(parts, axis ? 49 : 48, dst, cx, cy);
    if (u.unitClass == classSupply) {
        const bool own = view == counterOwn || view == counterOwnPlain;
        const int32_t sx = own ? (u.hasFlag(unitFullSupply) ? 356 : 378) : 400;
        copyRect(parts, sx, 273, 11, 3, dst, cx + (axis ? 11 : 2), cy + 6, CopyMode::opaque);
        return;
    }
    if (u.unitClass == classGarrisonMarker) {
        int32_t gx = 0;
        if (u.id == markerUnitIds[4]) {
            gx = 481;
        } else {
            const bool strong = u.defenceAtStep() == 2;
            gx = axis ? (strong ? 281 : 256) : (strong ? 331 : 306);
        }
        copyRect(parts, gx, 253, 24, 24, dst, cx, cy, CopyMode::keyed);
        return;
    }
    // An enemy is shown by its insignia whatever the choice says; with k 0 it still falls to the
    // size mark and type symbol, and the label is then the unit's id instead of its formation key.
    if (view == counterEnemy) wantInsignia = true;
    if (wantInsignia && k != 0) {
        drawDivisionInsignia(parts, k, dst, cx + 1, cy + 1);
        label = u.formationKey;
    } else {
        drawSizeMark(parts, u.secondSymbol, dst, cx + 1, cy + 1);
        // The alternatives form a second row 12 pixels lower: symbol 3 becomes 19, read at (304,
        // 12).
        const int s = u.symbol + (choice.altSymbols ? 16 : 0);
        if (s < kSymbolCount) copyRect(parts, 256 + (s % 16) * 16, (s / 16) * 12, 15, 11, dst, cx + 2, cy + 5, CopyMode::keyed);
    }
    drawDesignationLabel(parts, label, dst, cx + 1, cy + 16);
    if (view == counterMarker || view == counterOwn || view == counterOwnPlain) {
        const int32_t dot = u.hasFlag(unitFullSupply) ? 356 : u.hasFlag(unitInSupply) ? 368 : 380;
        copyRect(parts, dot, 265, 6, 6, dst, cx + 17, cy + 2, CopyMode::keyed);
        if (!u.hasFlag(unitReady)) copyRect(parts, 356, 253, 6, 6, dst, cx + 17, cy + 9, CopyMode::keyed);
    }
}

void CounterSheet::setChoice(CounterChoice choice) {
    if (choice == choice_) return;
    choice_ = choice;
    forgetAll();
}

// The revisions are kept: the next composition counts on from the old number, so a caller holding
// it sees a change. Stale keys do no harm because ensure tests valid_ first, and the zeroed ids
// make insigniaOf look again.
void CounterSheet::forgetAll() {
    valid_.fill(false);
    insigniaIds_.fill(0);
}

// An id of 0 doubles as the mark of an empty entry, so a unit with id 0 is looked up each time.
// Another unit in the slot is noticed by its id. The slot must be valid; ensure checks it.
int CounterSheet::insigniaOf(const GameModel& model, int unit) {
    const size_t i = static_cast<size_t>(unit);
    const int16_t id = model.unit(unit).id;
    if (insigniaIds_[i] != id || id == 0) {
        insigniaIds_[i] = id;
        insignia_[i] = static_cast<int16_t>(divisionInsignia(model, unit));
    }
    return insignia_[i];
}

// All eight words are compared, so the unused ones must stay zero. The hidden level counts for
// enemy views alone: view 2 at level 3 with insignia on gives 2 + 0x30 + 0x100 = 0x132. A further
// field used by drawUnitCounter must be added here, or its change leaves the old picture standing.
// Word 5 is filled in by ensure.
CounterSheet::Key CounterSheet::keyOf(const GameModel& model, int unit, int view, int hidden) const {
    const unitRecord& u = model.unit(unit);
    Key k{};
    k.words[0] = view | (view == counterEnemy ? hidden << 4 : 0) | (choice_.showInsignia ? 0x100 : 0) |
                 (choice_.altSymbols ? 0x200 : 0);
    k.words[1] = u.id | (u.formationKey << 16);
    k.words[2] = u.counterColour | (u.partlySpottedPicture << 8) | (u.symbol << 16) | (u.secondSymbol << 24);
    k.words[3] = u.flags & (unitEntrenched | unitFullSupply | unitInSupply | unitReady);
    k.words[4] = u.unitClass | (static_cast<int32_t>(u.force()) << 8) | (u.defenceAtStep() << 16);
    return k;
}

uint32_t CounterSheet::ensure(const GameModel& model, int unit, int viewingForce, const PixelSurface& parts,
                              const PixelSurface& sheet) {
    if (!validUnitSlot(unit)) return 0;
    const int view = counterViewFor(model, unit, viewingForce);
    const int hidden = view == counterEnemy ? hiddenLevelSeenBy(model, unit, sideOfForce(viewingForce)) : 0;
    Key key = keyOf(model, unit, view, hidden);
    const int insignia = insigniaOf(model, unit);
    key.words[5] = insignia;
    const size_t i = static_cast<size_t>(unit);
    if (!valid_[i] || !(keys_[i] == key)) {
        drawUnitCounter(model, unit, view, hidden, choice_, parts, sheet, counterCellX(unit), counterCellY(unit), insignia);
        keys_[i] = key;
        valid_[i] = true;
        // The first composition raises the revision from 0 to 1, which tells a drawn cell apart
        // from the 0 answered for a bad slot.
        ++revisions_[i];
        ++composed_;
    }
    return revisions_[i];
}

void CounterSheet::rebuildCounterSheet(const GameModel& model, int force, int viewingForce, const PixelSurface& parts,
                                const PixelSurface& sheet) {
    // Going through ensure, a valid cell whose key still matches is left alone.
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (onMapUnit(u) && static_cast<int>(u.force()) == force) ensure(model, slot, viewingForce, parts, sheet);
    }
}

} // namespace tavik
