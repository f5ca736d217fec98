#pragma once
// The special-phase panel in the map screen's side panel: the marker slots of the force to
// move (four air-interdiction slots for the U.S. and the British, three Greif slots for the
// Axis) and its three allotment rows (foot replacements, armour replacements, supply actions).
//
// A slot, then a map click places a marker (message 25 air, 22 Greif); Ctrl and a click on a
// placed slot takes it back (24, 23); a row, then a unit spends an allotment (21). Every
// spending is a game message; the panel keeps only this machine's own state (the chosen slot,
// the pending pick) and the highlights of the eligible hexes, and follows the applied
// messages through the dispatcher's observer.
#include <cstdint>
#include <functional>

#include "game/model/records/gameMsg.h"

namespace tavik {

class GameSession;
struct GameModel;
struct MapPointerModes;

// The side panel's places (screen), fixed by the backdrop's wells.
namespace specialPanelPlace {
inline constexpr int32_t airSlotX = 480, airSlotPitch = 39, airSlotY = 189, airSlotW = 38, airSlotH = 22;
inline constexpr int32_t greifSlotX = 482, greifSlotPitch = 52, greifSlotY = 183, greifSlotW = 44, greifSlotH = 31;
inline constexpr int32_t titleX = 514, titleY = 167, titleW = 93, titleH = 16;
// Allotment rows (controls 21, 22, 23): 156 x 20 from x 480.
inline constexpr int32_t rowX = 480, rowW = 156, rowH = 20;
inline constexpr int32_t rowY[3] = {313, 335, 357};
// Icons 14 x 16 in a row, 15 apart; the number beyond them, and the "no eligible unit" mark.
inline constexpr int32_t iconX = 483, iconPitch = 15, iconW = 14, iconH = 16;
inline constexpr int32_t beyondX = 590, markX = 615, markSize = 20;
} // namespace specialPanelPlace

// What an allotment row shows for a counter: `icons` pictures, and `beyond` as a number after
// them when more remain than fit (0: no number). The supply row never shows more than six.
struct AllotmentRowLook {
    int icons = 0;
    int beyond = 0;
};
AllotmentRowLook allotmentRowLook(int kind, int count);

// The state of an allotment row for the force to move on this machine.
struct AllotmentRowState {
    int count = 0;         // allotments left (never below 0)
    int eligible = 0;      // units that may take one
    bool enabled = false;  // count > 0, a unit is eligible and this machine plays the force
    bool noEligibleMark = false;  // allotments remain but no unit may take one
    bool pending = false;  // a pick of this kind waits for its unit
};

class SpecialPanel {
public:
    // `modes` are the map pointer's modes of this machine, which the panel switches.
    SpecialPanel(GameSession& session, MapPointerModes& modes);
    ~SpecialPanel();
    SpecialPanel(const SpecialPanel&) = delete;
    SpecialPanel& operator=(const SpecialPanel&) = delete;

    // What the screen does around the panel (each may be empty).
    struct Hooks {
        std::function<void()> redraw;                          // the panel changed
        std::function<void(int32_t col, int32_t row)> centreOn;  // a plain click on a placed slot
        std::function<void(int unit)> selectUnit;              // after a unit took an allotment here
        std::function<void()> marksChanged;                    // eligible hexes marked or unmarked
    } hooks;

    // 1 the air panel (Allied force to move), 2 the Greif panel (Axis).
    int mode() const;
    int slotCount() const { return mode() == 2 ? 3 : 4; }
    // The state of slot n as this machine shows it: 0 not available, 1 available, 2 chosen
    // here, 3 placed; -1 for no such slot.
    int slotState(int n) const;
    // The slot under the screen point, -1 for none (a slot that is not available cannot be hit).
    int slotAt(int32_t x, int32_t y) const;
    int chosenSlot() const { return chosenSlot_; }
    // Kinds 10 foot, 3 armour, 11 supply: rows 0, 1, 2 (controls 21, 22, 23).
    AllotmentRowState row(int kind) const;
    bool anythingPending() const;
    // This machine may spend for the force to move (it views it and its player may act).
    bool mayAct() const;

    // Control 20 (the slots) at screen point (x, y), or 21-23 (the rows). A click first
    // cancels anything pending and does nothing else. Answers whether anything changed.
    bool onSpecialPanelClick(int32_t control, int32_t x, int32_t y, bool ctrl);
    // A map click in the air-target or Greif-target mode: the marker of the chosen slot goes
    // on (col, row) unless the side to move holds it or it carries that marker already.
    bool onTargetClick(int32_t col, int32_t row);
    // A pick of a pending kind: from the stack panel's slot 0-2, or from the map's hex.
    bool onPanelSlotPick(int slot);
    bool onMapPick(int32_t col, int32_t row);
    // Cancels the chosen slot or the pending pick (the highlights go, the pointer modes too).
    void cancelPending();
    // A new phase or game: nothing is chosen or pending.
    void reset();

    // The units that may take an allotment of `kind` now: counted (`mark` -1), their hexes
    // highlighted on this machine (1), or every highlight of a pick taken away (0). Answers
    // the count.
    int markEligibleUnits(int mark, int kind);

private:
    void onMessage(const gameMsg& msg, bool sentHere);
    bool postAllotment(int unit, int kind);
    void notifyRedraw() const;
    void setPickMode(int kind, bool on);

    GameSession& session_;
    MapPointerModes& modes_;
    int observer_ = 0;
    int chosenSlot_ = -1;
    int pendingKind_ = 0;  // 10, 3 or 11 while a pick waits
};

// Draws the panel of the force to move into the map screen (when the map is the top screen):
// the title strip, the slots and the three rows.
void drawSpecialPanel(const SpecialPanel& panel);
// Only the three allotment rows.
void redrawSpecialCounts(const SpecialPanel& panel);
// The panel with the states of its controls (20 the slots, 21-23 the rows), as part of the
// map screen's turn status.
void drawSpecialPhasePanel(const SpecialPanel& panel);

} // namespace tavik
