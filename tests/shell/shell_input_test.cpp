#include "shell/keyTable.h"
#include "shellFixture.h"

namespace shelltest {
namespace {

namespace vk = vorn::platform::vk;

TEST(KeyTable, KeysWithoutCharactersGetEngineCodesAboveCharacters) {
    struct Case {
        uint32_t virtualKey;
        int32_t code;
    };
    const Case cases[] = {
        {vk::Up, 128},     {vk::Down, 129},   {vk::Left, 130},   {vk::Right, 131}, {vk::PageUp, 132},
        {vk::PageDown, 133}, {vk::Insert, 134}, {vk::Delete, 135}, {vk::Home, 136},  {vk::End, 137},
        {vk::F1, 138},     {vk::F1 + 8, 146}, {vk::F10, 0},      {vk::F11, 147},   {vk::F12, 148},
        {vk::F12 + 1, 0},  {vk::Return, 0},   {vk::Escape, 0},   {'A', 0},         {vk::Shift, 0},
        {0, 0},            {0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tavik::shell::engineKeyCode(c.virtualKey), c.code) << c.virtualKey;
}

TEST_F(ShellTest, DoubleClickNeedsMoreThanZeroAndLessThan400Ms) {
    start();
    struct Step {
        uint64_t advanceMs;
        bool isDouble;
    };
    // The first press of a run pairs with nothing; then 399 ms is a double click, 400 ms
    // is not, and neither is a second press in the same millisecond.
    const Step steps[] = {{0, false}, {399, true}, {400, false}, {0, false}, {1, true}, {5000, false}};
    for (const Step& s : steps) {
        clock.advanceMs(s.advanceMs);
        send(WindowMessage::mouse(MessageKind::LeftButtonDown, 10, 10, vorn::platform::kMouseFlagLeft));
    }
    ASSERT_EQ(hooks.leftPresses.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(hooks.leftPresses[i], steps[i].isDouble) << i;
    EXPECT_EQ(xLastClickTime, clock.nowMs());
}

TEST_F(ShellTest, KeysReachTheEngineOnlyThroughTheTableOrAsCharacters) {
    start(false);
    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::F11)); // before the start: nothing
    send(WindowMessage::simple(MessageKind::Timer, 1));
    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::F10));
    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::F11));
    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::F12));
    send(WindowMessage::keyMessage(MessageKind::KeyDown, 'S'));
    send(WindowMessage::keyMessage(MessageKind::Char, 19)); // Ctrl+S
    send(WindowMessage::keyMessage(MessageKind::Char, 13));
    EXPECT_EQ(hooks.keys, (std::vector<int32_t>{147, 148, 19, 13}));

    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::Shift));
    send(WindowMessage::keyMessage(MessageKind::KeyDown, vk::Control));
    EXPECT_EQ(xMouseFlags, 12u);
    send(WindowMessage::keyMessage(MessageKind::KeyUp, vk::Shift));
    EXPECT_EQ(xMouseFlags, 8u);
}

TEST_F(ShellTest, PressesNobodyTookBecomeButtonEvents) {
    hooks.takeInput = false;
    start(false);
    send(WindowMessage::mouse(MessageKind::LeftButtonDown, 5, 6, 1)); // not started: stored only
    EXPECT_EQ(xMouseX, 5);
    EXPECT_TRUE(hooks.buttonEvents.empty());
    send(WindowMessage::simple(MessageKind::Timer, 1));
    send(WindowMessage::mouse(MessageKind::LeftButtonDown, 7, 8, 1));
    send(WindowMessage::mouse(MessageKind::LeftButtonUp, 9, 10, 0));
    send(WindowMessage::mouse(MessageKind::RightButtonDown, 11, 12, 2));
    send(WindowMessage::mouse(MessageKind::RightButtonDoubleClick, 13, 14, 2));
    send(WindowMessage::mouse(MessageKind::RightButtonUp, 15, 16, 0));
    const std::vector<std::array<int32_t, 4>> expected = {
        {19, 1, 7, 8}, {19, 0, 9, 10}, {20, 1, 11, 12}, {20, 0, 15, 16}};
    EXPECT_EQ(hooks.buttonEvents, expected);
    EXPECT_EQ(xMouseX, 15);
    EXPECT_EQ(xMouseY, 16);
}

} // namespace
} // namespace shelltest
