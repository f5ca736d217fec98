#pragma once
// The stack panel along the bottom of the map screen: three unit slots showing the selected
// stack (counter, step boxes, status icon, type picture, attack box, defence, operation
// points) and the summary slot of the whole stack (its small counters, the whole-division
// mark, the movement class, movement left and the attack and defence sums). The assault
// screen draws the units of a combat with the same slot drawing (the combat group panel).
//
// Everything is drawn by a StackPanelPainter onto a target surface whose coordinates are the
// screen's (the map screen's panel picture, or a pop-up's picture), from the sheets of the
// map view: bitmap 17 the panel parts and their work boxes, 51 the unit-type pictures, 14
// the counter parts, 13 the counter sheet. An empty slot gets the backdrop back. Every
// picture index is checked: a picture outside its sheet draws nothing.
#include <cstdint>
#include <functional>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/counterSheet.h"
#include "game/screens/map/view/mapSurfaces.h"
#include "game/screens/map/view/mapView.h"

namespace tavik {

class MapSheets;

// Slot places: unit slots 0-2 and the summary slot 3.
inline constexpr int32_t stackSlotX[4] = {3, 91, 179, 390};
inline constexpr int32_t stackPanelTop = 407, stackSlotWidth = 85, stackSlotHeight = 70;
inline constexpr int summarySlot = 3;

// The unit slot 0-2 under screen x (a slot is 85 wide, slots 88 apart), -1 between or beyond.
int unitSlotHit(int32_t x);
// The selection slot of the summary's small counter under (x, y): slot 2 at x 388, slot 1 at
// 418, slot 0 at 448, each 24 x 24 at y 409; -1 elsewhere.
int summaryCounterHit(int32_t x, int32_t y);

// Kind of a unit's attack box: 3 supply, 2 engineer, 1 artillery and rockets, else 0.
int attackBoxKind(int unitClass);
// The type picture of a unit in bitmap 51: its symbol's picture, the next one for a
// truck-supplied unit. Pictures that the sheet does not hold answer -1.
int unitTypePicture(const unitRecord& unit);
// Kind of step box i of a slot (drawStepBoxes): -1 a blank, 0 a lost step, 1 a held step,
// 3 no such step.
int stepBoxKind(int box, int count, int lost, int blanks);
// Whether the selected units of a division are the whole division as it stands: every
// selected unit with a division belongs to the same one, and they are as many as its member
// ids, or as many as its members on the map.
bool wholeDivisionSelected(const GameModel& model, const int16_t units[3]);

// What the combat group panel asks of the assault screen.
struct CombatPanelRules {
    // Whether the unit takes part in the combat (status icon 123, else 98).
    std::function<bool(int unit)> takesPart;
    // Whether the assault screen refuses the unit as an attacker (status icon 148).
    std::function<bool(int unit)> refused;
};

class StackPanelPainter {
public:
    // `target` gets the drawing at screen coordinates offset by (originX, originY); `backdrop`
    // (same coordinates as the target) gives empty slots their background back and may be
    // invalid (then empty slots are left as they are).
    StackPanelPainter(MapSheets& sheets, CounterSheet& counters, PixelSurface target, PixelSurface backdrop,
                      int32_t originX = 0, int32_t originY = 0);

    // The three unit slots of the selection, then the summary. `computerBusy`: nothing.
    // A slot whose unit has stayed behind on another hex is drawn empty.
    void drawStackPanel(const GameModel& model);
    // After a move: the slots of units that did not move get their backdrop back.
    void clearStackPanelSlots(const GameModel& model);
    // The summary slot: small counters, division mark, movement class, movement left, sums.
    void drawStackSummary(const GameModel& model);
    // The combat screen's group panel: the three units with their slots moved to x 22, 110,
    // 198 at y 17; eliminated attackers show every present step lost, and the steps allocated
    // as losses to an attacker in the combat record come first as blank boxes.
    void drawCombatGroupPanel(const GameModel& model, const int16_t units[3], const CombatPanelRules& rules);

    // The parts of a slot (slot 0-3; exposed for the hex pop-up's unit page and tests).
    void drawUnitClassPicture(int slot, const unitRecord& unit);
    void drawUnitStatusIcon(int slot, int iconY);
    void drawUnitStrengthNumber(int slot, int value);
    void drawUnitReadiness(int slot, int attack, bool ready, int defence, int kind);
    void drawAttackBox(int32_t x, int32_t y, int value, bool ready, int kind);
    void drawUnitSmallNumber(int32_t x, int32_t y, int value, int variant);
    void drawStepBoxes(int slot, const unitRecord& unit, int count, int lost, int blanks);
    void drawStepBox(int32_t x, int32_t y, const unitRecord& unit, int kind);
    void drawStackPanelBadge(int slot, int force, int moveClass, int unitClass);
    // A counter composed for the panels (insignia, alternative symbols, dimmed, status).
    void drawCounterAt(const GameModel& model, int unit, int32_t x, int32_t y, bool insignia, bool alt, bool dim);
    void clearSlot(int slot);
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t slotX(int slot) const;
    int32_t slotY() const;

private:
    void drawUnitSlot(const GameModel& model, int slot, int unit, bool fromSheet, int lost, int blanks);
    void drawNumberBox(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t wx, int32_t wy, int32_t tx, int32_t ty,
                       int value, int32_t x, int32_t y);

    MapSheets& sheets_;
    CounterSheet& counters_;
    PixelSurface target_, backdrop_;
    int32_t originX_, originY_;
    // The combat panel moves the slots; the status icon reads its units.
    bool combatPanelMode_ = false;
    int32_t shiftX_ = 0, shiftY_ = 0;
};

// ---- the program's panels (drawn into the panel picture, shown when the map is on top) ----

// The stack panel of the program's selection on the map screen.
void drawStackPanel();
void clearStackPanelSlots();
// The combat group panel on the top screen (the assault pop-up), at its own coordinates over
// the backdrop bitmap `backdropBitmap` (0: empty slots are left alone).
void drawCombatGroupPanel(const int16_t units[3], const CombatPanelRules& rules, int32_t backdropBitmap);

} // namespace tavik
