#pragma once
// The screen the engine's fuzzers and benchmarks draw on: the headless back-end's in-memory
// 8-bit presenter with the engine's display object over it, installed as `xDisplay` for as
// long as it lives.
#include "engine/window/xShell.h"
#include "engine/display/xcDirectDraw.h"
#include "platform/null/nullPlatform.h"

#include <cstdint>

namespace vorn::headless {

class EngineScreen {
public:
    explicit EngineScreen(int32_t width = 640, int32_t height = 480) : display(presenter, width, height) {
        xDisplay = &display;
    }
    ~EngineScreen() { xDisplay = nullptr; }
    EngineScreen(const EngineScreen&) = delete;
    EngineScreen& operator=(const EngineScreen&) = delete;

    platform::NullPresenter presenter;
    xcDirectDraw display;
};

} // namespace vorn::headless
