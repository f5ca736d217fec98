#pragma once
// Fixed look-up tables of the order of battle: unit designations, class names and icons,
// commanders' portraits.
#include <cstdint>

namespace tavik {

inline constexpr int unitDesignationCount = 407;   // unit ids 0-406

// Designation of a unit id ("#<id>" for an id without a unit; "" outside the table).
const char* unitNameOf(int id);
// Name of unitClass 0-15; "" for the garrison marker class and outside the table.
const char* unitClassNameOf(int unitClass);
// Icon index of a unit's symbol class; a stored 0, or a symbol outside the table, gives 71.
int unitClassIcon(int symbolClass);
// Portrait number of an army (2000 + number) or division key, 0 when it has none.
int generalPortraitOf(int formationKey);

} // namespace tavik
