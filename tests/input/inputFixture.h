#pragma once
// A small screen of fake controls behind the narrow screen interface, the event ring and
// the input state installed as the engine's globals, and helpers to drain the ring.
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/input/xcInputScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, const xcEvent& e) {
    return out << "{" << e.kind << ", " << e.code << ", " << e.flags << ", " << e.x << ", " << e.y << ", " << e.x2
               << ", " << e.y2 << " @" << e.stamp << "}";
}

namespace inputtest {

// Behaves like the control base: setting 0 or 1 posts 22 or 23 unless nothing changes.
class FakeControl : public xcInputControl {
public:
    FakeControl(int32_t type, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
        : type_(type), id_(id), x1_(x), y1_(y), x2_(x + w - 1), y2_(y + h - 1) {}

    int32_t xGetType() const override { return type_; }
    int32_t xGetId() const override { return id_; }
    void xGetCorners(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override {
        // Stored the other way round: the hit test must accept either corner order.
        x1 = x2_, y1 = y2_, x2 = x1_, y2 = y1_;
    }
    bool xIsShown() const override { return shown; }
    int32_t xGetState() const override { return state; }
    void xSetState(int32_t newState) override {
        if (newState == state && shown) return;
        state = newState;
        shown = true;
        if (newState == 0 || newState == 1)
            xPostEvent(xcEvent::make(newState == 0 ? xk_EVENT_CONTROL_NORMAL : xk_EVENT_CONTROL_PRESSED, id_, 0, 0, 0, 0, 0));
    }
    void xDraw() override { ++draws; }
    bool xIsDefault() const override { return isDefault; }
    int32_t xGetHotKey() const override { return hotKey; }
    int32_t xToggleCheck() override { return checked = 1 - checked; }
    bool xIsOn() const override { return checked != 0; }
    void xSwitchOn() override {
        if (xInput != nullptr) xInput->xRadioGroupOff(group);
        checked = 1;
    }
    void xSwitchOff() override { checked = 0; }
    int32_t xGetGroup() const override { return group; }
    void xBeginEdit() override {
        ++edits;
        if (xInput != nullptr) xInput->xSetFocus(this);
    }
    bool xTakeKey(int32_t key) override {
        if (key == 27) return false; // Escape leaves the field to the screen
        typed.push_back(key);
        return true;
    }
    void xBlinkCaret() override { ++blinks; }
    int16_t xEndEdit() override {
        if (xInput != nullptr) xInput->xClearFocus();
        return 42;
    }

    int32_t state = 0;
    bool shown = true;
    bool isDefault = false;
    int32_t hotKey = 0;
    int32_t checked = 0;
    int32_t group = 0;
    int draws = 0;
    int edits = 0;
    int blinks = 0;
    std::vector<int32_t> typed;

private:
    int32_t type_, id_, x1_, y1_, x2_, y2_;
};

class FakeScreen : public xcInputScreen {
public:
    explicit FakeScreen(int32_t id, int32_t offsetX = 0, int32_t offsetY = 0)
        : id_(id), offsetX_(offsetX), offsetY_(offsetY) {}
    int32_t xGetScreenId() const override { return id_; }
    void xRemoveOffset(int32_t& x, int32_t& y) const override {
        x -= offsetX_;
        y -= offsetY_;
    }
    void xPointer(int32_t x, int32_t y, int16_t mask) override {
        lastPointerX = x, lastPointerY = y, lastPointerMask = mask;
        ++pointerCalls;
    }
    int16_t xHandleEvent(const xcEvent& event) override {
        handled.push_back(event);
        return event.kind == xk_EVENT_KEY && event.code == quitKey ? 1 : 0;
    }
    size_t xControlCount() const override { return controls.size(); }
    xcInputControl* xControlAt(size_t index) override { return controls[index].get(); }

    FakeControl& add(int32_t type, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
        controls.push_back(std::make_unique<FakeControl>(type, id, x, y, w, h));
        return *controls.back();
    }

    std::vector<std::unique_ptr<FakeControl>> controls;
    std::vector<xcEvent> handled;
    int32_t quitKey = -1;
    int32_t lastPointerX = 0, lastPointerY = 0, lastPointerMask = 0, pointerCalls = 0;

private:
    int32_t id_, offsetX_, offsetY_;
};

// The screen stack as far as input sees it.
inline std::vector<FakeScreen*>& screenStack() {
    static std::vector<FakeScreen*> stack;
    return stack;
}
inline xcInputScreen* topOfStack() { return screenStack().empty() ? nullptr : screenStack().back(); }

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        screenStack().clear();
        xEventRing = &ring;
        xInput = &input;
        xSetTopScreenFn(&topOfStack);
    }
    void TearDown() override {
        xSetTopScreenFn(nullptr);
        xInput = nullptr;
        xEventRing = nullptr;
        screenStack().clear();
    }

    std::vector<xcEvent> drain() {
        std::vector<xcEvent> out;
        while (std::optional<xcEvent> e = xTakeEvent()) out.push_back(*e);
        return out;
    }

    xcEventRing ring;
    xcInput input;
};

} // namespace inputtest
