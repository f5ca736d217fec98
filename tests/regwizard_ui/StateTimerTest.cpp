// A state machine's timer never runs the machine inside one of its own actions, even when the
// action pumps the whole message loop, and the held-back tick still arrives afterwards.
#include "regwizard/ui/StateTimer.h"
#include "regwizard/ui/WxStartup.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>

#include <gtest/gtest.h>

namespace pelreg::ui {
namespace {

TEST(StateMachineTimer, HoldsTicksBackWhileAnActionRuns) {
    std::string error;
    ASSERT_TRUE(EnsureWxStarted(&error)) << error;
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    StateMachineTimer* self = nullptr;
    StateMachineTimer timer([&] {
        ++depth;
        deepest = std::max(deepest, depth);
        ++ticks;
        if (ticks == 1) {
            // The next state's timer runs while this action still waits, pumping everything.
            self->Start(1);
            const wxLongLong until = wxGetLocalTimeMillis() + 50;
            while (wxGetLocalTimeMillis() < until)
                wxTheApp->Yield(true);
        } else {
            loop.Exit();
        }
        --depth;
    });
    self = &timer;
    timer.Start(1);
    loop.Run();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(ticks, 2);
    EXPECT_GE(timer.HeldBack(), 1);
}

} // namespace
} // namespace pelreg::ui
