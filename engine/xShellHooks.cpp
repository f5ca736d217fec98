#include "engine/xShellHooks.h"

#include <memory>

namespace {
std::unique_ptr<xcShellHooks> gDefaults = std::make_unique<xcShellHooks>();
xcShellHooks* gInstalled = nullptr;
} // namespace

xcShellHooks& xShellHooks() { return gInstalled != nullptr ? *gInstalled : *gDefaults; }

void xSetShellHooks(xcShellHooks* hooks) {
    gInstalled = hooks;
    // The defaults keep a little state (the timer id): start them afresh.
    if (hooks == nullptr) gDefaults = std::make_unique<xcShellHooks>();
}
