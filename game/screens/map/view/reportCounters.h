#pragma once
// Unit counters on the report and reference pop-ups (schedule, status report, order of battle):
// composed in full, as a roster shows them, into a work bitmap of their own and copied to the
// screen, so the map's counter sheet and its fog of war are left as they are.
#include <cstdint>

#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

// The work bitmap: two 25 x 25 cells, the counter and its dimmed copy.
inline constexpr int32_t kReportCounterBitmap = ids::bitmapReportCounters;

// Draws unit `slot`'s 24 x 24 counter at (x, y) of the top screen, dimmed when asked.
// Nothing for a slot outside the roster or a unit without an id.
void drawReportCounter(int slot, int32_t x, int32_t y, bool dimmed);

} // namespace tavik::screens
