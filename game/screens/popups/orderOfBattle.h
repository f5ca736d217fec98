#pragma once
// The order of battle (pop-up 11) of the Allied or the Axis side: a picture of the side's
// armies and divisions (formationIcons.h) on which a formation is picked to see its names, its
// units, its commander's portrait and, in the text viewer, its history.
#include <array>
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"
#include "game/model/files/formationRoster.h"
#include "game/screens/map/view/formationIcons.h"

class xcElementList;

namespace tavik::screens {

namespace orderOfBattleControl {
inline constexpr int32_t close = 1, history = 2, picture = 3, shortName = 4, longName = 5;
} // namespace orderOfBattleControl

// Where the parts lie on the pop-up (the picture is orderOfBattleWidth x orderOfBattleHeight).
namespace orderOfBattleLayout {
inline constexpr int32_t pictureX = 8, pictureY = 8;
inline constexpr int32_t portraitX = 8, portraitY = 243, portraitSize = 131;
inline constexpr int32_t unitsX = 151, unitStep = 30, firstRowY = 300, secondRowY = 339;
inline constexpr int firstRowUnits = 6, secondRowUnits = 10;
} // namespace orderOfBattleLayout

// The portraits: sheets popups\b-gen1 to b-gen8 of twelve 131 x 131 cells (four a row, 132
// apart from 1, 1), assigned to bitmap 52 as needed.
inline constexpr int32_t kPortraitBitmap = 52;
inline constexpr int kPortraitSheets = 8, kPortraitsPerSheet = 12;
struct PortraitCell {
    int sheet = 0; // 1-8; 0: no portrait
    int32_t x = 0, y = 0;
};
// Portrait n (1-96); sheet 0 for any other n.
PortraitCell portraitCell(int n);

struct OrderOfBattleView {
    bool open = false;
    int side = sideAllied;
    FormationRef selected;                  // kind -1: nothing selected
    std::array<int, armyUnitsListed> units{}; // the unit slots listed
    int unitCount = 0;
    int portraitSheet = 0;                  // the sheet of the portrait shown, 0 none
    int portrait = 0;                       // the portrait shown, 0 none
    std::string history;                    // the selected formation's history file, empty when it has none
};
const OrderOfBattleView& orderOfBattleView();

// Opens the order of battle of `side` (sideAllied or sideAxis; anything else opens nothing).
void openOrderOfBattle(int side);
// Selects a formation of the side shown; false (nothing changes) when it has no icon on the
// picture or is selected already.
bool selectFormation(FormationRef formation);

int16_t orderOfBattleEvent(const xcEvent* event);
void orderOfBattleRedraw(xcElementList* screen);
void orderOfBattlePhase(int32_t phase);

} // namespace tavik::screens
