#pragma once
// Picks the back-end at run time: the SDL window, or the headless one when the environment
// asks for it (TAVIK_HEADLESS=1).
#include "platform/api/audioDevice.h"
#include "platform/api/fontRasteriser.h"
#include "platform/api/platform.h"

#include <memory>
#include <string>

namespace tavik::shell {

struct PlatformChoice {
    bool headless = false; // TAVIK_HEADLESS set to anything but "" or "0"
    bool windowed = false; // TAVIK_WINDOWED likewise
    static PlatformChoice fromEnvironment();
};

// Null, with the reason for the player on `note`, when a window was wanted and there is no
// display to open it on.
std::unique_ptr<vorn::platform::Platform> choosePlatform(const PlatformChoice& choice, vorn::os::Clock& clock,
                                                         std::string& note);

// The sound output: SDL's unless running headless or built without SDL; null runs silent.
std::unique_ptr<vorn::platform::AudioDevice> chooseAudio(const PlatformChoice& choice);

// The fonts' glyphs: installed TrueType fonts when built with SDL and they can be opened;
// null gives the engine's box glyphs.
std::unique_ptr<vorn::platform::FontRasteriser> chooseFontRasteriser();

} // namespace tavik::shell
