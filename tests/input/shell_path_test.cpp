// Window messages through the real shell into a small screen: the view hands mouse, keys
// and ticks to the input state and the timer, and the idle loop dispatches one event per
// pass to the top screen.
#include "engine/xEngineObjects.h"
#include "engine/input/xcTimer.h"
#include "inputFixture.h"
#include "platform/null/nullPlatform.h"
#include "shell/vaskelApp.h"

namespace inputtest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

TEST(ShellInputPath, MessagesBecomeTheScreensEventsInOrder) {
    xResetShellGlobals();
    screenStack().clear();
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scoped{clock};
    vorn::platform::NullPlatform platform{clock};
    tavik::shell::GameHooks game;
    game.init = [] { return 1; };
    game.main = []() -> int16_t { return 0; };
    FakeScreen screen(5);
    FakeControl& button = screen.add(xk_ELEMENT_BITMAP_BUTTON, 7, 10, 10, 40, 20);
    button.hotKey = 'a';
    {
        tavik::shell::CVaskelApp app(platform, game);
        xcEngineObjects objects;
        xSetTopScreenFn(&topOfStack);
        screenStack().push_back(&screen);
        ASSERT_TRUE(app.InitApplication());
        ASSERT_TRUE(app.InitInstance());
        app.DispatchMessage(WindowMessage::simple(MessageKind::Timer, 1)); // VornMain
        ASSERT_EQ(objects.timer().xOpen(), 0);                             // open step 6

        const WindowMessage script[] = {
            WindowMessage::keyMessage(MessageKind::Char, 'a'),
            WindowMessage::mouse(MessageKind::LeftButtonDown, 300, 300, 1),
            WindowMessage::mouse(MessageKind::LeftButtonUp, 300, 300, 0),
            WindowMessage::keyMessage(MessageKind::KeyDown, vorn::platform::vk::F11),
            WindowMessage::keyMessage(MessageKind::KeyDown, vorn::platform::vk::F10),
            WindowMessage::mouse(MessageKind::MouseMove, 20, 15, 0),
            WindowMessage::mouse(MessageKind::LeftButtonDown, 20, 15, 1),
            WindowMessage::mouse(MessageKind::LeftButtonUp, 20, 15, 0),
            WindowMessage::simple(MessageKind::Timer, 1),
        };
        for (const WindowMessage& m : script) {
            app.DispatchMessage(m);
            while (app.OnIdle(0)) {
            }
        }
        std::vector<int32_t> kinds;
        for (const xcEvent& e : screen.handled) {
            kinds.push_back(e.kind);
            EXPECT_EQ(e.stamp, 5);
        }
        EXPECT_EQ(kinds, (std::vector<int32_t>{3, 23, 22, 19, 19, 5, 1, 16, 23, 3, 10}));
        ASSERT_EQ(screen.handled.size(), 11u);
        EXPECT_EQ(screen.handled[4].code, 0);   // the release nobody took
        EXPECT_EQ(screen.handled[5].code, 147); // F11; F10 has no code
        EXPECT_EQ(screen.handled[9].x2, 10);    // click offset inside the button
        xSetTopScreenFn(nullptr);
    }
    screenStack().clear();
    xResetShellGlobals();
}

} // namespace
} // namespace inputtest
