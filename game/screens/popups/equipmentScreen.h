#pragma once
// The equipment reference (pop-up 16): the vehicles, guns and aircraft described in the
// EQUIPMENT folder in four columns (armour, mechanised, artillery, aircraft) of up to 28 rows,
// each with its nation's flag; an entry picked shows its picture (240 x 80, when the data has
// one the engine can read) and its text.
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"
#include "game/model/files/equipmentList.h"

class xcElementList;

namespace tavik::screens {

namespace equipmentControl {
inline constexpr int32_t firstColumn = 1, close = 5, text = 6;
} // namespace equipmentControl

namespace equipmentLayout {
inline constexpr int32_t columnX = 19, columnStep = 69, listY = 49, rowHeight = 12, lastRowY = 373;
inline constexpr int32_t pictureX = 297, pictureY = 15, pictureWidth = 240, pictureHeight = 80;
// Room for a name beside its flag.
inline constexpr int32_t nameWidth = columnStep - 15;
} // namespace equipmentLayout

inline constexpr int32_t kEquipmentPictureBitmap = 55;

struct EquipmentView {
    EquipmentList list;
    int category = -1, row = -1;   // the entry shown
    std::string picture;           // the bitmap's base name, empty when none is shown
};
const EquipmentView& equipmentView();

// The top of an entry's row on the pop-up: rows below the list are kept on its last line.
inline int32_t equipmentRowY(int row) {
    const int32_t y = equipmentLayout::listY + equipmentLayout::rowHeight * row;
    return y < equipmentLayout::lastRowY ? y : equipmentLayout::lastRowY;
}
// Where a nationality's flag lies in the flag sheet (bitmap 54, y 106).
int32_t equipmentFlagX(char nation);
// Whether a listed file name may become a path under EQUIPMENT\ (one plain name).
bool equipmentFileNameIsPlain(const std::string& file);

void openEquipment();
// Picks the entry of a category at a row; false when there is none or it is shown already.
bool selectEquipment(int category, int row);

int16_t equipmentEvent(const xcEvent* event);
void equipmentRedraw(xcElementList* screen);
void equipmentPhase(int32_t phase);

} // namespace tavik::screens
