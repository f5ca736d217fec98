#pragma once
// Unit counters: every unit's 24 x 24 counter is composed from the parts sheet (bitmap 14)
// into its cell of the counter sheet (bitmap 13, 25 cells of 25 x 25 a row) as the viewing
// force sees it: its own units with their status, the other force of its side, and enemy units
// only as far as fog of war lets it see them. The map view and the panels then only copy it.
//
// Each cell remembers what it shows (a key of every unit field, fog level and display choice
// the picture depends on); a cell is composed again when its key changes, checked whenever
// it is about to be drawn, so no rule has to ask for a counter to be redrawn.
#include <array>
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

// Views of a counter: 0 a garrison marker, 1 a unit of the viewing force, 2 an enemy unit,
// 3 a unit of the viewer's other force, 4 as 1 without the entrenchment overlay.
enum counterView : int { counterMarker = 0, counterOwn = 1, counterEnemy = 2, counterAllied = 3, counterOwnPlain = 4 };

// The player's counter display choice: insignia (choice 0), type symbols (1), alternative
// symbols (2).
struct CounterChoice {
    bool showInsignia = true;
    bool altSymbols = false;
    bool operator==(const CounterChoice&) const = default;
};
CounterChoice counterChoiceFromOptions(const gameOptions& options);

// The view in which `viewingForce` sees `unit`.
int counterViewFor(const GameModel& model, int unit, int viewingForce);

// Where a unit's cell lies in the counter sheet.
constexpr int32_t counterCellX(int unit) { return (unit % 25) * 25; }
constexpr int32_t counterCellY(int unit) { return (unit / 25) * 25; }

// Parts of a counter from the parts sheet (bitmap 14), drawn keyed at (x, y) of `dst`; an index
// outside the pictures the sheet holds draws nothing (a stray value must not pick up a
// neighbouring picture). Background cell p (0-49, 24 x 24), division insignia k (1-104,
// 16 x 15), designation label n (1-406, 22 x 7), size mark m (0-4, 16 x 4).
void drawCounterBackground(const PixelSurface& parts, int p, const PixelSurface& dst, int32_t x, int32_t y);
void drawDivisionInsignia(const PixelSurface& parts, int k, const PixelSurface& dst, int32_t x, int32_t y);
void drawDesignationLabel(const PixelSurface& parts, int n, const PixelSurface& dst, int32_t x, int32_t y);
void drawSizeMark(const PixelSurface& parts, int m, const PixelSurface& dst, int32_t x, int32_t y);

// Composes `unit`'s counter at (x, y) of `dst` in `view` with `choice`; `hiddenLevel` is the
// level at which the viewer sees an enemy unit (view 2 only).
// `insignia` is the division insignia of the unit (-1: looked up here).
void drawUnitCounter(const GameModel& model, int unit, int view, int hiddenLevel, CounterChoice choice,
                    const PixelSurface& parts, const PixelSurface& dst, int32_t x, int32_t y, int insignia = -1);

class CounterSheet {
public:
    CounterSheet() { forgetAll(); }

    void setChoice(CounterChoice choice);
    CounterChoice choice() const { return choice_; }

    // Makes `unit`'s cell show it as `viewingForce` sees it now; answers the cell's revision,
    // which changes whenever the cell is composed again. 0 for a slot out of range.
    uint32_t ensure(const GameModel& model, int unit, int viewingForce, const PixelSurface& parts,
                    const PixelSurface& sheet);
    // Every unit of `force` on the map, for the viewer (the sheet rebuild of a phase start).
    void rebuildCounterSheet(const GameModel& model, int force, int viewingForce, const PixelSurface& parts,
                      const PixelSurface& sheet);
    // Every cell is composed again at its next use (another sheet, a reloaded parts bitmap).
    void forgetAll();
    uint32_t composedCount() const { return composed_; }

private:
    struct Key {
        int32_t words[8];
        bool operator==(const Key&) const = default;
    };
    Key keyOf(const GameModel& model, int unit, int view, int hidden) const;

    // The division insignia of each slot's unit, looked up once per unit id: the rosters do not
    // change during a game, and forgetAll (a load) looks again.
    int insigniaOf(const GameModel& model, int unit);

    CounterChoice choice_;
    std::array<int16_t, unitCount> insigniaIds_{};
    std::array<int16_t, unitCount> insignia_{};
    std::array<Key, unitCount> keys_{};
    std::array<uint32_t, unitCount> revisions_{};
    std::array<bool, unitCount> valid_{};
    uint32_t composed_ = 0;
};

} // namespace tavik
