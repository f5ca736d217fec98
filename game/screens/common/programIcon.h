#pragma once
// The program's window icon, drawn at start-up: a white five-pointed star on olive drab in a
// khaki frame, the marking of the Allied vehicles of the campaign.
#include "platform/api/presenter.h"

#include <cstdint>

namespace tavik::screens {

inline constexpr int32_t kProgramIconSize = 32;

vorn::platform::IconImage programIcon();

} // namespace tavik::screens
