#include "shell/platformChoice.h"

#include "platform/null/nullPlatform.h"
#if defined(VORN_HAVE_SDL)
#include "platform/sdl/audioDevice.h"
#include "platform/sdl/fontTtf.h"
#include "platform/sdl/sdlPlatform.h"
#endif

#include <cstdlib>
#include <cstring>

namespace tavik::shell {

namespace {
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}
} // namespace

PlatformChoice PlatformChoice::fromEnvironment() {
    PlatformChoice choice;
    choice.headless = isSet("TAVIK_HEADLESS");
    choice.windowed = isSet("TAVIK_WINDOWED");
    return choice;
}

std::unique_ptr<vorn::platform::Platform> choosePlatform(const PlatformChoice& choice, vorn::os::Clock& clock,
                                                         std::string& note) {
    note.clear();
    if (choice.headless) return std::make_unique<vorn::platform::NullPlatform>(clock);
    // Headless without being asked would run for ever with nothing to see and nothing to
    // answer: a player started it where no screen can show it (over SSH, say).
#if defined(VORN_HAVE_SDL)
    vorn::platform::SdlOptions options;
    options.windowed = choice.windowed;
    std::string error;
    if (auto sdl = vorn::platform::SdlPlatform::create(options, clock, error)) return sdl;
    note = "no display was found (" + error + ")";
#else
    (void)clock;
    note = "no display was found (this build has no window support)";
#endif
    note += "; start it on a desktop, or set TAVIK_HEADLESS=1 to run without a window";
    return nullptr;
}

std::unique_ptr<vorn::platform::AudioDevice> chooseAudio(const PlatformChoice& choice) {
#if defined(VORN_HAVE_SDL)
    if (!choice.headless) return std::make_unique<vorn::platform::SdlAudioDevice>();
#else
    (void)choice;
#endif
    return nullptr;
}

std::unique_ptr<vorn::platform::FontRasteriser> chooseFontRasteriser() {
#if defined(VORN_HAVE_SDL)
    auto fonts = std::make_unique<vorn::sdl::TtfFontRasteriser>();
    if (fonts->ready()) return fonts;
#endif
    return nullptr;
}

} // namespace tavik::shell
