#include "engine/core/xDebug.h"

namespace tavik {

void openStartScreen() { xDebugPrintf(0, "openStartScreen\n"); }

} // namespace tavik
