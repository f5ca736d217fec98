// These tests exercise the window-less flow of Register: even under a display (CI runs every test
// under Xvfb) the wizard's dialogs stay closed, so the first screen counts as cancelled.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kHeadless = ::setenv("PELREG_HEADLESS", "1", 1) == 0;
} // namespace
