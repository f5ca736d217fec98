#pragma once
// The picture of one side's order of battle: its view (bitmap 43) with an icon for every army
// and division of the side that has a place on it, each in a frame that tells whether any of
// its units has entered play and which formation is selected. Formations none of whose units
// has entered play are drawn dimmed.
//
// Icons: an army shows its emblem cell (the record's icon byte) with the corps mark and its
// number (key - 2000); a division shows its first unit's counter colour, its insignia
// (key - 1000) and the number its short name begins with. Every part is taken from the parts
// sheet only when it lies there, and an icon is drawn only when it and its frame lie wholly
// inside the picture, so positions and bytes from a loaded file cannot reach past either.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

inline constexpr int32_t formationIconSize = 24;
inline constexpr int32_t formationFrameSize = 30;
// Where the frames lie in bitmap 44 (y 136): selected, in play, not in play.
inline constexpr int32_t frameSheetY = 136, frameSelectedX = 0, frameInPlayX = 30, frameIdleX = 90;

// The sheets the picture is composed from; `dim` is the palette's first remap table (no
// dimming without it).
struct FormationArt {
    PixelSurface view;   // the side's view, orderOfBattleWidth x orderOfBattleHeight
    PixelSurface parts;  // bitmap 14
    PixelSurface frames; // bitmap 44
    const uint8_t* dim = nullptr;
};

// Whether the formation has an icon on `side`'s picture: it exists, belongs to the side, has a
// position, and its icon with its frame lies wholly inside the picture.
bool formationHasIcon(const GameModel& model, int side, int kind, int index);

struct FormationRef {
    int kind = -1;
    int index = -1;
};
// The formation whose icon holds the point (x, y) of `side`'s picture: armies first, from the
// last, then divisions, from the last. Kind -1 when there is none.
FormationRef formationAtPoint(const GameModel& model, int side, int32_t x, int32_t y);

// Composes the formation's 24 x 24 icon at (x, y) of `dst`, dimmed when asked.
void composeFormationIcon(const GameModel& model, int kind, int index, const FormationArt& art, const PixelSurface& dst,
                          int32_t x, int32_t y, bool dimmed);

// Composes `side`'s whole picture into `work` (at least orderOfBattleWidth x
// orderOfBattleHeight): the view (a plain field when it is missing), then every icon and its
// frame; `selected` gets the selected frame.
void composeOrderOfBattle(const GameModel& model, int side, FormationRef selected, const FormationArt& art,
                          const PixelSurface& work);

} // namespace tavik
