/*
 * Lays out one side's order of battle and finds the formation under a point. formationHasIcon is
 * the common gate: forEachIcon visits just the formations it admits when composeOrderOfBattle
 * draws, and formationAtPoint asks it too, so a formation without an icon cannot be picked. An
 * icon is composed in a small buffer from the counter parts, then copied over the view, and its
 * frame is laid on top.
 */
#include "game/screens/map/view/formationIcons.h"

#include <array>

#include "game/model/files/formationRoster.h"
#include "game/model/records/unitLookup.h"
#include "game/screens/map/view/counterSheet.h"

namespace tavik {

namespace {

// The corps mark of the size marks, over an army's emblem.
constexpr int kCorpsMark = 4;
// The field the picture shows where its view is missing.
constexpr uint8_t kPlainField = 0;

struct Place {
    int32_t x = 0, y = 0;
};

Place iconPlace(const GameModel& model, int kind, int index) {
    if (kind == formationArmy) return {model.block.armies[index].iconX, model.block.armies[index].iconY};
    return {model.block.divisions[index].iconX, model.block.divisions[index].iconY};
}

// Members with id 0 are empty places, and ids for which no slot is found are passed over; 0 means
// the division has no unit to take a colour from.
int firstUnitSlot(const GameModel& model, int index) {
    for (int16_t id : model.block.divisions[index].members) {
        const int slot = id != 0 ? unitSlotOfId(model, id) : 0;
        if (slot > 0) return slot;
    }
    return 0;
}

template <typename Visit>
void forEachIcon(const GameModel& model, int side, Visit visit) {
    for (int a = 0; a < armyCount; ++a)
        if (formationHasIcon(model, side, formationArmy, a)) visit(formationArmy, a);
    for (int d = 0; d < divisionCount; ++d)
        if (formationHasIcon(model, side, formationDivision, d)) visit(formationDivision, d);
}

} // namespace

// The frame reaches 3 pixels past the icon on each side, (30 - 24) / 2, so an icon at x = 2 would
// put its frame at -1 and is refused. A position of (0, 0) stands for no place. formationExists is
// asked first because iconPlace indexes the tables unchecked.
bool formationHasIcon(const GameModel& model, int side, int kind, int index) {
    if (!formationExists(model, kind, index) || formationSide(model, kind, index) != side || side == sideNone) return false;
    const Place p = iconPlace(model, kind, index);
    if (p.x == 0 && p.y == 0) return false;
    const int32_t inset = (formationFrameSize - formationIconSize) / 2;
    return p.x - inset >= 0 && p.y - inset >= orderOfBattleTitleHeight && p.x - inset + formationFrameSize <= orderOfBattleWidth &&
           p.y - inset + formationFrameSize <= orderOfBattleHeight;
}

// Within the armies, and then within the divisions, the search runs backwards because later
// indices are drawn later, so the upper of two overlapping icons of a kind is found. The edges are
// half-open: an icon at x = 100 holds 100 to 123.
FormationRef formationAtPoint(const GameModel& model, int side, int32_t x, int32_t y) {
    auto holds = [&](int kind, int index) {
        const Place p = iconPlace(model, kind, index);
        return formationHasIcon(model, side, kind, index) && x >= p.x && x < p.x + formationIconSize && y >= p.y &&
               y < p.y + formationIconSize;
    };
    for (int a = armyCount - 1; a >= 0; --a)
        if (holds(formationArmy, a)) return {formationArmy, a};
    for (int d = divisionCount - 1; d >= 0; --d)
        if (holds(formationDivision, d)) return {formationDivision, d};
    return {};
}

void composeFormationIcon(const GameModel& model, int kind, int index, const FormationArt& art, const PixelSurface& dst,
                          int32_t x, int32_t y, bool dimmed) {
    if (!formationExists(model, kind, index) || !dst.holds(x, y, formationIconSize, formationIconSize)) return;
    // The parts are joined here first so that dimming remaps the finished icon in one copy; pixels
    // left in the key colour stay clear and let the picture below show through.
    std::array<uint8_t, formationIconSize * formationIconSize> pixels{};
    const PixelSurface icon{pixels.data(), formationIconSize, formationIconSize, formationIconSize};
    fillRect(icon, 0, 0, formationIconSize, formationIconSize, mapKeyColour);
    if (kind == formationArmy) {
        const armyRecord& a = model.block.armies[index];
        drawCounterBackground(art.parts, a.icon, icon, 0, 0);
        drawSizeMark(art.parts, kCorpsMark, icon, 4, 3);
        // Army key 2005 gives label 5; a number outside the labels draws nothing.
        drawDesignationLabel(art.parts, a.key - 2000, icon, 1, 16);
    } else {
        const divisionRecord& d = model.block.divisions[index];
        const int slot = firstUnitSlot(model, index);
        if (slot > 0) drawCounterBackground(art.parts, model.unit(slot).counterColour, icon, 0, 0);
        drawDivisionInsignia(art.parts, d.key - 1000, icon, 4, 1);
        drawDesignationLabel(art.parts, leadingNumber(formationShortName(model, kind, index)), icon, 1, 16);
    }
    if (dimmed && art.dim != nullptr) copyRect(icon, 0, 0, formationIconSize, formationIconSize, dst, x, y, CopyMode::remappedKeyed, art.dim);
    else copyRect(icon, 0, 0, formationIconSize, formationIconSize, dst, x, y, CopyMode::keyed);
}

void composeOrderOfBattle(const GameModel& model, int side, FormationRef selected, const FormationArt& art,
                          const PixelSurface& work) {
    if (!work.holds(0, 0, orderOfBattleWidth, orderOfBattleHeight)) return;
    if (art.view.holds(0, 0, orderOfBattleWidth, orderOfBattleHeight))
        copyRect(art.view, 0, 0, orderOfBattleWidth, orderOfBattleHeight, work, 0, 0, CopyMode::opaque);
    else
        fillRect(work, 0, 0, orderOfBattleWidth, orderOfBattleHeight, kPlainField);
    const int32_t inset = (formationFrameSize - formationIconSize) / 2;
    forEachIcon(model, side, [&](int kind, int index) {
        const Place p = iconPlace(model, kind, index);
        const bool inPlay = formationInPlay(model, kind, index);
        composeFormationIcon(model, kind, index, art, work, p.x, p.y, !inPlay);
        const bool isSelected = selected.kind == kind && selected.index == index;
        // Selection goes before being in play, so a selected formation that has not entered play
        // gets the selected frame while its icon stays dimmed.
        const int32_t frameX = isSelected ? frameSelectedX : inPlay ? frameInPlayX : frameIdleX;
        copyRect(art.frames, frameX, frameSheetY, formationFrameSize, formationFrameSize, work, p.x - inset, p.y - inset,
                 CopyMode::keyed);
    });
}

} // namespace tavik
