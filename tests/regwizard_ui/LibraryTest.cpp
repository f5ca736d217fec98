// The built libpelregx32.so starts the toolkit itself on the first Register call when its host has
// none, shows its dialogs, and cleans up when it is unloaded.
#include "regwizard/PelregApi.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::pair<int32_t, uint32_t>> g_notes;

void Record(int32_t code, void*, uint32_t id, uint32_t) {
    if (code == 1 || code == 2)
        g_notes.emplace_back(code, id);
}

// Cancels every dialog the library opens, from the library's own event loop.
class CancelEverything : public wxModalDialogHook {
public:
    CancelEverything() { Register(); }
    ~CancelEverything() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        ++opened;
        auto* timer = new wxTimer();
        timer->Bind(wxEVT_TIMER, [dialog, timer](wxTimerEvent&) {
            timer->Stop();
            dialog->EndModal(2);
        });
        timers.push_back(timer);
        timer->StartOnce(1);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    int opened = 0;
    std::vector<wxTimer*> timers;
};

TEST(WizardLibrary, StartsTheToolkitItselfAndCleansUpWhenUnloaded) {
    if (wxTheApp)
        GTEST_SKIP() << "another test of this process started the toolkit; CTest runs each test alone";
    alarm(60);
    char pattern[] = "/tmp/pelreg-library-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ::setenv("PELREG_USER_DIR", (dir + "/user").c_str(), 1);
    const std::string config = dir + "/PELREG.INI";
    std::ofstream(config) << "[Configuration]\nApplication=Tavik\nParentPartNumber=1944\n";

    void* library = dlopen(PELREG_OUTPUT_DIR "/libpelregx32.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto registerFn = reinterpret_cast<RegisterFn>(dlsym(library, "Register"));
    ASSERT_NE(registerFn, nullptr);
    {
        CancelEverything hook;
        EXPECT_EQ(registerFn(nullptr, 0, config.c_str(), &Record), 3);
        EXPECT_EQ(hook.opened, 1);
        EXPECT_NE(wxTheApp, nullptr);
        // A second run in the same process reuses the toolkit.
        EXPECT_EQ(registerFn(nullptr, 0, config.c_str(), &Record), 3);
        EXPECT_EQ(hook.opened, 2);
        for (wxTimer* timer : hook.timers)
            delete timer;
    }
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{1, 5013}, {2, 5013}, {1, 5013}, {2, 5013}};
    EXPECT_EQ(g_notes, expected);
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(wxTheApp, nullptr);
    std::filesystem::remove_all(dir);
    ::unsetenv("PELREG_USER_DIR");
    alarm(0);
}

} // namespace
