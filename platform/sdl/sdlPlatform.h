#pragma once
// The SDL back-end: one window showing the engine's 8-bit screen through its palette,
// letterboxed and scaled by whole numbers; SDL input turned into the shell's messages.
// Only this folder includes SDL headers.
//
// The picture goes to the window's own surface, and a present hands the window system only
// the rectangle that changed: a cycling colour in one hex costs that hex, not a whole frame
// redrawn through a renderer.
#include "platform/api/platform.h"
#include "platform/api/recolouring.h"
#include "platform/api/timerSet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::platform {

struct SdlOptions {
    // Fullscreen on the desktop's resolution, or a window of twice the logical size
    // (or less, to fit the desktop; a screen larger than the desktop is shown smaller).
    bool windowed = false;
    std::string title = "Tavik";
};

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The window the back-end opens for a `width` x `height` screen on a desktop of the given
// size (unknown: the screen's size). Fullscreen: the desktop. Windowed: twice the screen when
// that fits, else once, else the largest size of the screen's shape that fits.
WindowSize windowSizeFor(int32_t width, int32_t height, bool windowed, bool knowDesktop, int32_t desktopWidth,
                         int32_t desktopHeight);

// Where a `width` x `height` screen shows on an output of the given size: centred, scaled by
// the largest whole number that fits, or (`shrunk`, scale 0) the largest area of its shape
// that fits when even once is too large.
struct ShownArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t scale = 0;
    bool shrunk = false;
    bool operator==(const ShownArea&) const = default;
};
ShownArea shownAreaFor(int32_t width, int32_t height, int32_t outputWidth, int32_t outputHeight);

class SdlPlatform final : public Platform, private Presenter, private EventSource, private MessageBoxes {
public:
    // Starts SDL's video part. `create` answers null, with the reason in `error`, when
    // there is no display to open a window on.
    static std::unique_ptr<SdlPlatform> create(const SdlOptions& options, os::Clock& clock, std::string& error);
    ~SdlPlatform() override;

    const char* name() const override { return "sdl"; }
    Presenter& presenter() override { return *this; }
    EventSource& events() override { return *this; }
    MessageBoxes& messageBoxes() override { return *this; }
    os::Clock& clock() override { return clock_; }

    // What the window shows inside the letterbox, as ARGB at the window's resolution; for
    // tests under SDL's dummy video driver. False when nothing can be read.
    bool readShown(std::vector<uint32_t>& argb, int32_t& width, int32_t& height);

private:
    SdlPlatform(const SdlOptions& options, os::Clock& clock);

    // Presenter
    bool open(int32_t width, int32_t height) override;
    bool isOpen() const override;
    std::string lastError() const override { return error_; }
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t pitch() const override { return width_; }
    uint8_t* pixels() override { return pixels_.empty() ? nullptr : pixels_.data(); }
    void setPalette(int32_t first, int32_t count, const PaletteColour* colours) override;
    PaletteColour paletteEntry(int32_t index) const override;
    void markDirty(const Rect& area) override;
    void present() override;
    void setTitle(const std::string& title) override;
    void setIcon(const IconImage& icon, bool big) override;
    void minimise() override;
    void showSystemPointer(bool shown) override;

    // EventSource
    bool nextMessage(WindowMessage& message, int32_t maxWaitMs) override;
    bool hasMessage() override;
    void postQuit(int32_t exitCode) override;
    void startTimer(int32_t id, int32_t periodMs) override;
    void stopTimer(int32_t id) override;
    void pointerPosition(int32_t& x, int32_t& y) const override;
    void wake() override;

    // MessageBoxes
    void show(const std::string& caption, const std::string& text) override;

    bool takeQueued(WindowMessage& message);
    void translate(const void* sdlEvent);
    void queueMouse(MessageKind kind, int32_t x, int32_t y);
    uint32_t currentMouseFlags() const;
    void clampToScreen(int32_t& x, int32_t& y) const;
    // The window was destroyed from outside (X11): nothing is drawn into it any more.
    bool windowGone() const;
    // Queues the one close request a destroyed window makes.
    void noteWindowGone();
    // A window position (SDL's points) on the logical screen, not yet clamped.
    void toScreen(int32_t& x, int32_t& y) const;
    // The picture in the window's pixel format, (re)made when that format is new; false when
    // there is no window surface to draw on.
    bool matchFrame(const void* windowSurface);
    // Palette entry `index` in the picture's pixel format.
    void mapEntry(size_t index);

    SdlOptions options_;
    os::Clock& clock_;
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::string error_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    std::array<uint32_t, 256> argb_{};
    std::array<uint32_t, 256> native_{}; // the same colours in the window surface's format
    std::array<PaletteColour, 256> palette_{};
    Rect dirty_{};
    ShownArea shown_{};
    // The whole window is drawn again at the next present: the letterbox too (a new or
    // resized window surface, or a window uncovered).
    bool repaintAll_ = true;
    Recolouring recolouring_; // entries whose colour changed since the last present
    std::vector<WindowMessage> queue_; // translated, not yet taken (small: a few per SDL event)
    size_t queueHead_ = 0;
    TimerSet timers_;
    bool leftDown_ = false;
    bool rightDown_ = false;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    uint32_t wakeEventType_ = 0;
    bool shrinkReported_ = false;
    bool goneReported_ = false;
};

} // namespace vorn::platform
