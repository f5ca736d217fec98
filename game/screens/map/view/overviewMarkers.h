#pragma once
// The markers of the turn history's overview, a map at 8 pixels a hex: every unit as a 7 x 7
// picture of its class in its force's colour, the defended hexes, the ownership borders of the
// current turn and the combat sites. A stamp per hex remembers what is drawn there, so that a
// change of the turn shown redraws only the hexes whose marker changed and gives the backdrop
// back where a marker went away.
#include <cstdint>
#include <vector>

#include "game/model/records/GameModel.h"

namespace tavik::screens {

// What a hex's stamp says is drawn there: 1-17 unit picture g, 18 a defended hex, 100 a border
// marker, 900 a combat mark. Negative values live only during a redraw.
namespace overviewStamp {
inline constexpr int16_t none = 0, hiddenUnit = 16, lastUnit = 17, defended = 18, border = 100, combat = 900;
} // namespace overviewStamp

// The pop-up point of hex (col, row)'s 8 x 8 place: (8 col + 3, 8 row + 2), 4 lower in an
// even column.
struct OverviewPoint {
    int32_t x = 0, y = 0;
};
OverviewPoint overviewPlaceOf(int col, int row);
// The last column and row whose place lies in the overview's well.
inline constexpr int overviewMaxCol = 61, overviewMaxRow = 50;

// One stamp per hex of the grid (65 x 55); hexes off the grid read 0 and take nothing.
class OverviewStamps {
public:
    // False when the memory cannot be had; the overview then shows no markers.
    bool allocOverviewStamps();
    void freeOverviewStamps();
    bool allocated() const { return !words_.empty(); }
    // Every stamp 0 (after the whole overview was put back).
    void clear();
    int16_t at(int col, int row) const;
    void set(int col, int row, int16_t value);
    // Negates every stamp that is not 0 (the start of a redraw).
    void negateAll();

private:
    std::vector<int16_t> words_;
};

// Where the markers are drawn: the program draws the pictures of bitmap 35 onto the screen.
class OverviewPainter {
public:
    virtual ~OverviewPainter() = default;
    // Unit picture g (1-17) in the colour of force 1 U.S., 2 British, 3 Axis.
    virtual void unit(int col, int row, int picture, int force) = 0;
    // Owner 1 Allied, else Axis.
    virtual void defended(int col, int row, int owner) = 0;
    virtual void border(int col, int row, int side) = 0;
    virtual void combatMark(int col, int row) = 0;
    // The backdrop back on the hex's place.
    virtual void restore(int col, int row) = 0;
};

// How well the viewer sees a unit on the overview (0 fully, 2 partly, 3 not at all): every unit
// after the last turn, with fog off and of the viewer's own side fully; otherwise its present
// hidden level when the current turn is shown, else the level recorded for the turn shown.
int overviewUnitLevel(const GameModel& model, int slot, bool current);

// Draws the markers of the turn the history view shows (`current`: it is the present turn;
// `borders`: display flag 5) and updates the stamps: a marker already on its hex with the same
// picture is left alone, one that is gone gets its backdrop back. Nothing without stamps.
void drawOverviewMarkers(const GameModel& model, OverviewStamps& stamps, OverviewPainter& painter, bool current,
                         bool borders);

// The combat sites of the turn shown (hexes of the grid with a column; bad words of a loaded
// file are left out), in their order.
struct OverviewSite {
    int col = 0, row = 0;
};
// `wholeTurn`: every combat of the turn, both sides' (historyCombatSites).
std::vector<OverviewSite> overviewCombatSites(const GameModel& model, bool wholeTurn = true);

// The painter of the program: bitmap 35's pictures onto the pop-up, the backdrop from the
// pop-up's backdrop bitmap `backdropId`.
class ScreenOverviewPainter final : public OverviewPainter {
public:
    explicit ScreenOverviewPainter(int32_t backdropId) : backdrop_(backdropId) {}
    void unit(int col, int row, int picture, int force) override;
    void defended(int col, int row, int owner) override;
    void border(int col, int row, int side) override;
    void combatMark(int col, int row) override;
    void restore(int col, int row) override;

private:
    int32_t backdrop_;
};

// The pictures of bitmap 35 the markers come from.
namespace overviewSheet {
inline constexpr int32_t bitmap = 35;
inline constexpr int32_t burstX = 1, burstY = 1, burstSize = 24, saveX = 1, saveY = 26;
inline constexpr int32_t emblemY = 154, emblemWidth = 35, emblemHeight = 43;
int32_t emblemX(int force);
} // namespace overviewSheet

} // namespace tavik::screens
