#pragma once
// Picks the back-end at run time: the SDL window unless the environment asks for none
// (TAVIK_HEADLESS=1) or there is no display to open it on, then the headless one.
#include "platform/api/platform.h"

#include <memory>
#include <string>

namespace tavik::shell {

struct PlatformChoice {
    bool headless = false; // TAVIK_HEADLESS set to anything but "" or "0"
    bool windowed = false; // TAVIK_WINDOWED likewise
    static PlatformChoice fromEnvironment();
};

// Never null: falls back to the headless back-end, saying why on `note`.
std::unique_ptr<vorn::platform::Platform> choosePlatform(const PlatformChoice& choice, vorn::os::Clock& clock,
                                                         std::string& note);

} // namespace tavik::shell
