// The program: picks the platform back-end, builds the engine's global objects in their
// order, runs the application shell and tears everything down in reverse.
#include "engine/xEngineObjects.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"
#include "shell/platformChoice.h"
#include "shell/vaskelApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reads a non-negative whole number from the environment; 0 when unset or not a number.
uint64_t environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    if (end == value || *end != '\0') {
        std::fprintf(stderr, "tavik: %s=%s is not a number, ignored\n", name, value);
        return 0;
    }
    return n;
}

} // namespace

int main() {
    using namespace tavik::shell;
    vorn::os::Clock& clock = vorn::os::currentClock();

    std::string note;
    const PlatformChoice choice = PlatformChoice::fromEnvironment();
    std::unique_ptr<vorn::platform::Platform> platform = choosePlatform(choice, clock, note);
    if (!platform) {
        std::fprintf(stderr, "tavik: %s\n", note.c_str());
        return kStartupFailureExitCode;
    }
    std::unique_ptr<vorn::platform::AudioDevice> audio = chooseAudio(choice);
    std::unique_ptr<vorn::platform::FontRasteriser> fonts = chooseFontRasteriser();

    ShellOptions options;
    // Unattended runs: TAVIK_QUIT_AFTER_MS closes the window after that long.
    options.quitAfterMs = environmentNumber("TAVIK_QUIT_AFTER_MS");
    // Diagnosis: TAVIK_FAIL_OPEN_STEP=n makes step n of the engine's start fail.
    const uint64_t failStep = environmentNumber("TAVIK_FAIL_OPEN_STEP");
    if (failStep >= 1 && failStep <= static_cast<uint64_t>(xcVorn::kOpenSteps))
        xcVorn::xForceOpenFailure(static_cast<int32_t>(failStep));

    int exitCode = 0;
    {
        // The application object first, then the engine's objects, as the program always
        // built them; both are torn down in reverse order when this scope ends.
        CVaskelApp app(*platform, GameHooks::tavik(), options);
        xcEngineObjects engineObjects(xcEngineParts::program(audio.get(), fonts.get()));
        app.InitApplication();
        if (app.InitInstance()) exitCode = app.Run();
        app.ExitInstance();
    }
    fonts.reset();
    audio.reset();
    platform.reset();
    return exitCode;
}
