#pragma once
// The headless back-end: an in-memory 8-bit screen that tests read pixel by pixel, a
// scripted message queue driven by whatever clock it is given (a VirtualClock in tests,
// so that waiting costs no real time), and message boxes that are logged and kept.
#include "platform/api/platform.h"
#include "platform/api/recolouring.h"
#include "platform/api/timerSet.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorn::platform {

class NullPresenter final : public Presenter {
public:
    bool open(int32_t width, int32_t height) override;
    bool isOpen() const override { return open_; }
    std::string lastError() const override { return error_; }
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t pitch() const override { return width_; }
    uint8_t* pixels() override { return pixels_.empty() ? nullptr : pixels_.data(); }
    void setPalette(int32_t first, int32_t count, const PaletteColour* colours) override;
    PaletteColour paletteEntry(int32_t index) const override;
    void markDirty(const Rect& area) override;
    void present() override;
    void setTitle(const std::string& title) override { title_ = title; }
    void setIcon(const IconImage& icon, bool big) override;
    void minimise() override { ++minimiseCount_; }
    void showSystemPointer(bool shown) override { systemPointerShown_ = shown; }

    // For tests.
    uint8_t pixelAt(int32_t x, int32_t y) const;
    const std::string& title() const { return title_; }
    int presentCount() const { return presentCount_; }
    Rect lastPresented() const { return lastPresented_; }
    int minimiseCount() const { return minimiseCount_; }
    bool systemPointerShown() const { return systemPointerShown_; }
    int iconCount() const { return iconCount_; }
    // Makes the next `open` fail, as a missing display would.
    void failNextOpen(const std::string& why) { failOpen_ = why; }

private:
    bool open_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    std::array<PaletteColour, 256> palette_{};
    Rect dirty_{};
    Rect lastPresented_{};
    int presentCount_ = 0;
    Recolouring recolouring_;
    int minimiseCount_ = 0;
    bool systemPointerShown_ = true;
    int iconCount_ = 0;
    std::string title_;
    std::string error_;
    std::string failOpen_;
};

class NullEventSource final : public EventSource {
public:
    explicit NullEventSource(os::Clock& clock) : clock_(clock) {}

    bool nextMessage(WindowMessage& message, int32_t maxWaitMs) override;
    bool hasMessage() override;
    void postQuit(int32_t exitCode) override;
    void startTimer(int32_t id, int32_t periodMs) override;
    void stopTimer(int32_t id) override;
    void pointerPosition(int32_t& x, int32_t& y) const override;
    void wake() override;

    // The script: a message delivered as soon as asked for, or once the clock reached
    // `atMs`. Messages due at the same time keep the order in which they were pushed.
    void push(const WindowMessage& message);
    void pushAt(uint64_t atMs, const WindowMessage& message);
    // Moves the pointer as a mouse message would, for code that reads the position.
    void setPointer(int32_t x, int32_t y);
    size_t pendingCount() const;

private:
    void moveDueScriptLocked(uint64_t nowMs);
    bool takeReadyLocked(WindowMessage& message, uint64_t nowMs);

    os::Clock& clock_;
    mutable std::mutex mutex_;
    std::deque<WindowMessage> ready_;
    std::vector<std::pair<uint64_t, WindowMessage>> script_; // kept sorted by time, stable
    TimerSet timers_;
    std::atomic<bool> wakeRequested_{false};
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
};

class NullMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        std::string caption;
        std::string text;
    };
    // Every box is written to standard error as one line "message box [caption] text",
    // so that a headless run still tells why it ended.
    void show(const std::string& caption, const std::string& text) override;
    const std::vector<Shown>& shown() const { return shown_; }
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<Shown> shown_;
    bool echo_ = true;
};

class NullPlatform final : public Platform {
public:
    explicit NullPlatform(os::Clock& clock) : clock_(clock), events_(clock) {}
    const char* name() const override { return "headless"; }
    Presenter& presenter() override { return presenter_; }
    EventSource& events() override { return events_; }
    MessageBoxes& messageBoxes() override { return boxes_; }
    os::Clock& clock() override { return clock_; }

    NullPresenter& nullPresenter() { return presenter_; }
    NullEventSource& nullEvents() { return events_; }
    NullMessageBoxes& nullMessageBoxes() { return boxes_; }

private:
    os::Clock& clock_;
    NullPresenter presenter_;
    NullEventSource events_;
    NullMessageBoxes boxes_;
};

} // namespace vorn::platform
