// Scripted presses, moves, releases, keys and ticks replayed into a small screen; each step
// checks whether the input state took the message and the exact events it queued.
#include "inputFixture.h"

#include <functional>

namespace inputtest {
namespace {

using E = xcEvent;

enum class Op { Move, LDown, LDbl, LUp, RDown, RUp, Key, Tick };

struct Step {
    Op op;
    int32_t a = 0; // x, or the key
    int32_t b = 0; // y
    uint32_t flags = 0;
    bool taken = true; // not checked for keys and ticks
    std::vector<E> events;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::function<void(FakeScreen&)> setup = nullptr;
    std::function<void(FakeScreen&, xcInput&)> check = nullptr;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

E ev(int32_t kind, int32_t code, int32_t flags, int32_t x, int32_t y, int32_t x2, int32_t y2) {
    return E::make(kind, code, flags, x, y, x2, y2);
}
E pressed(int32_t id) { return ev(xk_EVENT_CONTROL_PRESSED, id, 0, 0, 0, 0, 0); }
E normal(int32_t id) { return ev(xk_EVENT_CONTROL_NORMAL, id, 0, 0, 0, 0, 0); }
E move(int32_t x, int32_t y, int32_t m = 0) { return ev(xk_EVENT_MOVE, 0, m, x, y, x, y); }
E byKey(int32_t kind, int32_t id, int32_t flags = 0) { return ev(kind, id, flags, -1, -1, -1, -1); }

// The screen: button 7 (default, hot key 'a'), check box 8, radio buttons 9 (on) and 10
// of group 1, drag picture 11, disabled drag picture 12, entry field 13.
void buildScreen(FakeScreen& s) {
    FakeControl& button = s.add(xk_ELEMENT_BITMAP_BUTTON, 7, 10, 10, 40, 20);
    button.isDefault = true;
    button.hotKey = 'a';
    s.add(xk_ELEMENT_CHECK, 8, 60, 10, 20, 20).hotKey = 'c';
    FakeControl& radio9 = s.add(xk_ELEMENT_RADIO, 9, 10, 40, 20, 20);
    radio9.group = 1;
    radio9.checked = 1;
    s.add(xk_ELEMENT_RADIO, 10, 40, 40, 20, 20).group = 1;
    s.add(xk_ELEMENT_DRAG_PICTURE, 11, 100, 100, 40, 40);
    s.add(xk_ELEMENT_DRAG_PICTURE, 12, 200, 100, 40, 40).state = 2;
    s.add(xk_ELEMENT_ENTRY, 13, 10, 80, 80, 16);
}

FakeControl& control(FakeScreen& s, int32_t id) {
    for (auto& c : s.controls)
        if (c->xGetId() == id) return *c;
    throw std::runtime_error("no such control");
}

class InputSequence : public InputFixture, public ::testing::WithParamInterface<Scenario> {};

TEST_P(InputSequence, QueuesExactlyTheseEvents) {
    const Scenario& scenario = GetParam();
    FakeScreen screen(1);
    buildScreen(screen);
    if (scenario.setup) scenario.setup(screen);
    screenStack().push_back(&screen);
    int stepNumber = 0;
    for (const Step& step : scenario.steps) {
        SCOPED_TRACE(::testing::Message() << "step " << stepNumber++);
        bool taken = step.taken;
        switch (step.op) {
        case Op::Move: taken = input.xMouseMove(step.a, step.b, step.flags); break;
        case Op::LDown: taken = input.xLButtonDown(step.a, step.b, step.flags); break;
        case Op::LDbl: taken = input.xLButtonDblClk(step.a, step.b, step.flags); break;
        case Op::LUp: taken = input.xLButtonUp(step.a, step.b, step.flags); break;
        case Op::RDown: taken = input.xRButtonDown(step.a, step.b, step.flags); break;
        case Op::RUp: taken = input.xRButtonUp(step.a, step.b, step.flags); break;
        case Op::Key: xKeyInput(step.a); break;
        case Op::Tick: input.xTick(step.flags); break;
        }
        EXPECT_EQ(taken, step.taken);
        std::vector<E> got = drain();
        for (E& e : got) {
            EXPECT_EQ(e.stamp, 1);
            e.stamp = 0;
        }
        EXPECT_EQ(got, step.events);
    }
    if (scenario.check) scenario.check(screen, input);
}

const std::vector<Scenario> kScenarios = {
    {"HotKeyClickGivesClickPressedNormal",
     {{Op::Key, 'a', 0, 0, true, {byKey(xk_EVENT_CLICK, 7), pressed(7), normal(7)}}},
     nullptr,
     [](FakeScreen& s, xcInput&) { EXPECT_EQ(control(s, 7).state, 0); }},
    {"EnterClicksTheDefaultButton", {{Op::Key, 13, 0, 0, true, {byKey(xk_EVENT_CLICK, 7), pressed(7), normal(7)}}}},
    {"DisabledDefaultButtonLetsEnterAndItsHotKeyThrough",
     {{Op::Key, 13, 0, 0, true, {byKey(xk_EVENT_KEY, 13)}}, {Op::Key, 'a', 0, 0, true, {byKey(xk_EVENT_KEY, 'a')}}},
     [](FakeScreen& s) { control(s, 7).state = 2; }},
    {"HotKeysOfCheckBoxAndRadio",
     {{Op::Key, 'c', 0, 0, true, {byKey(xk_EVENT_CHECK, 8, 1), pressed(8), normal(8)}},
      {Op::Key, 'r', 0, 0, true, {byKey(xk_EVENT_RADIO, 10, 1), pressed(10), normal(10)}},
      // Already on: clicked, but nothing reports a change.
      {Op::Key, 'r', 0, 0, true, {pressed(10), normal(10)}}},
     [](FakeScreen& s) { control(s, 10).hotKey = 'r'; },
     [](FakeScreen& s, xcInput&) {
         EXPECT_EQ(control(s, 9).checked, 0);
         EXPECT_EQ(control(s, 10).checked, 1);
     }},
    {"PressMoveOffMoveBackRelease",
     {{Op::LDown, 20, 15, 0, true, {pressed(7)}},
      {Op::Move, 200, 300, 0, true, {move(200, 300)}},
      {Op::Move, 25, 20, 0, true, {move(25, 20), pressed(7)}},
      {Op::LUp, 25, 20, 0, true, {ev(xk_EVENT_CLICK, 7, 0, 25, 20, 15, 10)}}},
     nullptr,
     [](FakeScreen& s, xcInput& in) {
         EXPECT_EQ(control(s, 7).state, 3);
         EXPECT_EQ(in.xGetPressed(), nullptr);
     }},
    {"ReleaseOutsideGivesNormalButNoClick",
     {{Op::LDown, 20, 15, 0, true, {pressed(7)}},
      {Op::Move, 200, 300, 0, true, {move(200, 300)}},
      {Op::LUp, 200, 300, 0, true, {normal(7)}}}},
    {"HoverEnterStayAndLeave",
     {{Op::Move, 20, 15, 4, true, {move(20, 15, 4), ev(xk_EVENT_HOVER, 7, 4, 20, 15, 10, 5)}},
      {Op::Move, 21, 15, 0, false, {move(21, 15)}},
      {Op::Move, 200, 300, 8, true, {move(200, 300, 2), normal(7), ev(xk_EVENT_HOVER, 0, 2, 200, 300, 200, 300)}},
      {Op::Move, 201, 300, 0, false, {move(201, 300)}}}},
    {"HoverFromOneControlToTheNext",
     {{Op::Move, 20, 15, 0, true, {move(20, 15), ev(xk_EVENT_HOVER, 7, 0, 20, 15, 10, 5)}},
      {Op::Move, 65, 15, 0, true,
       {move(65, 15), normal(7), ev(xk_EVENT_HOVER, 0, 0, 65, 15, 65, 15), ev(xk_EVENT_HOVER, 8, 0, 65, 15, 5, 5)}}}},
    {"CheckBoxAndRadioByMouse",
     {{Op::LDown, 65, 15, 0, true, {pressed(8)}},
      {Op::LUp, 65, 15, 0, true, {ev(xk_EVENT_CHECK, 8, 1, 65, 15, 5, 5)}},
      {Op::LDown, 15, 45, 0, true, {pressed(9)}},
      {Op::LUp, 15, 45, 0, true, {}}, // radio 9 was on already
      {Op::LDown, 45, 45, 0, true, {pressed(10)}},
      {Op::LUp, 45, 45, 0, true, {ev(xk_EVENT_RADIO, 10, 1, 45, 45, 5, 5)}}},
     nullptr,
     [](FakeScreen& s, xcInput&) {
         EXPECT_EQ(control(s, 8).checked, 1);
         EXPECT_EQ(control(s, 9).checked, 0);
         EXPECT_EQ(control(s, 10).checked, 1);
     }},
    {"LeftDragWithHoldEveryFourthTick",
     {{Op::LDown, 110, 120, 0, true, {ev(xk_EVENT_DRAG_START, 11, 0, 110, 120, 10, 20)}},
      {Op::Move, 115, 125, 8, true, {ev(xk_EVENT_DRAG, 11, 2, 115, 125, 15, 25)}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 4, true, {ev(xk_EVENT_DRAG_HOLD, 11, 4, 115, 125, 15, 25)}},
      {Op::LUp, 130, 130, 0, true, {ev(xk_EVENT_DRAG_END, 11, 0, 130, 130, 30, 30)}},
      {Op::Tick, 0, 0, 0, true, {}}},
     nullptr,
     [](FakeScreen& s, xcInput&) { EXPECT_EQ(control(s, 11).state, 0); }},
    {"RightDragAddsOneToTheFlags",
     {{Op::RDown, 110, 120, 0, true, {ev(xk_EVENT_DRAG_START, 11, 1, 110, 120, 10, 20)}},
      {Op::Move, 111, 121, 0, true, {ev(xk_EVENT_DRAG, 11, 1, 111, 121, 11, 21)}},
      {Op::RUp, 111, 121, 4, true, {ev(xk_EVENT_DRAG_END, 11, 5, 111, 121, 11, 21)}}}},
    {"RightPressOnDisabledDragPictureIsARightClick",
     {{Op::RDown, 210, 110, 0, true, {ev(xk_EVENT_RBUTTON_DOWN, 12, 0, 210, 110, 10, 10)}},
      // Moves while a control is right-pressed are plain moves.
      {Op::Move, 20, 15, 0, true, {move(20, 15)}},
      {Op::RUp, 20, 15, 0, true, {ev(xk_EVENT_RBUTTON_UP, 12, 0, 20, 15, -180, -85)}}}},
    {"LeftPressWhileTheRightButtonIsHeldIsNotTaken",
     {{Op::RDown, 500, 400, 0, false, {}},
      {Op::LDown, 20, 15, 0, false, {}},
      {Op::LUp, 20, 15, 0, false, {}},
      {Op::RUp, 500, 400, 0, false, {}}},
     nullptr,
     [](FakeScreen& s, xcInput& in) {
         EXPECT_EQ(control(s, 7).state, 0);
         EXPECT_FALSE(in.xIsRightDown());
     }},
    {"DoubleClickOnAButtonIsASinglePress",
     {{Op::LDbl, 20, 15, 0, true, {pressed(7)}},
      {Op::LUp, 20, 15, 0, true, {ev(xk_EVENT_CLICK, 7, 0, 20, 15, 10, 5)}}}},
    {"PressOnADisabledButtonIsTakenAndIgnored",
     {{Op::LDown, 20, 15, 0, true, {}}, {Op::LUp, 20, 15, 0, false, {}}},
     [](FakeScreen& s) { control(s, 7).state = 2; }},
    {"EntryFieldTakesKeysAndBlinksEveryFourthTick",
     {{Op::LDown, 20, 85, 0, true, {}},
      {Op::LUp, 20, 85, 0, false, {}},
      {Op::Key, 'a', 0, 0, true, {}}, // typed, not the button's hot key
      {Op::Key, 27, 0, 0, true, {byKey(xk_EVENT_KEY, 27)}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 0, true, {}},
      {Op::Tick, 0, 0, 0, true, {}}},
     nullptr,
     [](FakeScreen& s, xcInput& in) {
         FakeControl& field = control(s, 13);
         EXPECT_EQ(field.edits, 1);
         EXPECT_EQ(field.typed, std::vector<int32_t>{'a'});
         EXPECT_EQ(field.blinks, 1);
         EXPECT_EQ(in.xEndEdit(), 42);
         EXPECT_EQ(in.xGetFocus(), nullptr);
         EXPECT_EQ(in.xEndEdit(), 0);
     }},
    {"PressOutsideEveryControlIsNotTaken",
     {{Op::LDown, 500, 400, 0, false, {}}, {Op::LUp, 500, 400, 0, false, {}}, {Op::RDown, 500, 400, 0, false, {}}}},
};

INSTANTIATE_TEST_SUITE_P(Scripted, InputSequence, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& p) { return p.param.name; });

TEST_F(InputFixture, PointsAreMadeViewRelativeToTheTopPopup) {
    FakeScreen base(1);
    buildScreen(base);
    FakeScreen popup(2, 100, 50);
    buildScreen(popup);
    screenStack() = {&base, &popup};
    // Window (120, 65) is the pop-up's (20, 15): its button 7.
    EXPECT_TRUE(input.xLButtonDown(120, 65, 0));
    EXPECT_TRUE(input.xLButtonUp(121, 66, 0));
    const std::vector<E> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (E{xk_EVENT_CLICK, 7, 0, 21, 16, 11, 6, 2}));
    EXPECT_EQ(control(base, 7).state, 0);
    EXPECT_EQ(control(popup, 7).state, 3);
    // The tick hands the pop-up's pointer handler the last position, view-relative.
    input.xTick(8);
    EXPECT_EQ(popup.lastPointerX, 21);
    EXPECT_EQ(popup.lastPointerY, 16);
    EXPECT_EQ(popup.lastPointerMask, 2);
    EXPECT_EQ(base.pointerCalls, 0);
}

TEST_F(InputFixture, APressForgottenWhenAPopupOpensIsResetWithoutAClick) {
    FakeScreen base(1);
    buildScreen(base);
    FakeScreen popup(2);
    screenStack() = {&base};
    EXPECT_TRUE(input.xLButtonDown(20, 15, 0));
    screenStack().push_back(&popup);
    EXPECT_FALSE(input.xLButtonUp(20, 15, 0));
    EXPECT_EQ(control(base, 7).state, 0);
    EXPECT_EQ(input.xGetPressed(), nullptr);
    // The base button's click never reaches anyone; its state change is stamped for the pop-up.
    std::vector<E> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, xk_EVENT_CONTROL_NORMAL);
}

TEST_F(InputFixture, WithNoScreenOpenNothingIsTaken) {
    EXPECT_FALSE(input.xLButtonDown(20, 15, 0));
    EXPECT_FALSE(input.xLButtonUp(20, 15, 0));
    EXPECT_FALSE(input.xKey('a'));
    EXPECT_EQ(input.xHitTest(20, 15, xcInput::kHitAny), nullptr);
    EXPECT_EQ(xDispatchEvent(), 0);
}

TEST_F(InputFixture, HitTestModesAndHiddenControls) {
    FakeScreen s(1);
    FakeControl& hidden = s.add(xk_ELEMENT_BITMAP_BUTTON, 1, 0, 0, 10, 10);
    hidden.shown = false;
    FakeControl& under = s.add(xk_ELEMENT_BITMAP_BUTTON, 2, 0, 0, 10, 10);
    s.add(99, 3, 0, 0, 10, 10); // not interactive
    screenStack() = {&s};
    EXPECT_EQ(input.xHitTest(9, 9, xcInput::kHitAny), &under); // edges inclusive
    EXPECT_EQ(input.xHitTest(10, 9, xcInput::kHitAny), nullptr);
    struct Row {
        int32_t state;
        bool any, idle, live;
    };
    for (const Row& row : {Row{-1, true, false, false}, Row{0, true, true, true}, Row{1, true, false, true},
                           Row{2, true, false, false}, Row{3, true, true, true}}) {
        under.state = row.state;
        SCOPED_TRACE(row.state);
        EXPECT_EQ(input.xHitTest(5, 5, xcInput::kHitAny) != nullptr, row.any);
        EXPECT_EQ(input.xHitTest(5, 5, xcInput::kHitIdle) != nullptr, row.idle);
        EXPECT_EQ(input.xHitTest(5, 5, xcInput::kHitLive) != nullptr, row.live);
    }
}

TEST(InputModifiers, ControlIsTwoShiftIsFourButtonsAreNothing) {
    EXPECT_EQ(xcInput::xModifiers(0), 0);
    EXPECT_EQ(xcInput::xModifiers(8), 2);
    EXPECT_EQ(xcInput::xModifiers(4), 4);
    EXPECT_EQ(xcInput::xModifiers(1 | 2 | 4 | 8), 6);
}

} // namespace
} // namespace inputtest
