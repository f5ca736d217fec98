#include "platform/sdl/sdlPlatform.h"

#include "platform/api/text1252.h"
#include "platform/sdl/x11WindowWatch.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn::platform {

struct SdlPlatform::Sdl {
    SDL_Window* window = nullptr;
    // The whole logical screen in colour, in the window surface's format when that has 32 bits
    // a pixel (else ARGB, which SDL converts): the source of every copy to the window.
    SDL_Surface* frame = nullptr;
};

namespace {

// Windowed, the logical screen is shown this many times larger when the desktop has room.
constexpr int32_t kPreferredWindowScale = 2;
// Longest single sleep in SDL's wait, so that timers computed from our clock stay on time.
constexpr int32_t kMaxSdlWaitMs = 1000;

uint32_t virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::F1 + static_cast<uint32_t>(key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return vk::F1 + 12 + static_cast<uint32_t>(key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + static_cast<uint32_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return 96;
    case SDLK_BACKSPACE: return vk::Backspace;
    case SDLK_TAB: return vk::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT: return vk::Menu;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_PAGEUP: return vk::PageUp;
    case SDLK_PAGEDOWN: return vk::PageDown;
    case SDLK_END: return vk::End;
    case SDLK_HOME: return vk::Home;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    default: return 0;
    }
}

// Characters SDL does not deliver as text: the editing keys and Ctrl+letter.
uint32_t controlCharacterOf(const SDL_Keysym& keysym) {
    switch (keysym.sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: break;
    }
    const bool control = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    if (control && !alt && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return 1 + static_cast<uint32_t>(keysym.sym - SDLK_a);
    return 0;
}

} // namespace

WindowSize windowSizeFor(int32_t width, int32_t height, bool windowed, bool knowDesktop, int32_t desktopWidth,
                         int32_t desktopHeight) {
    if (!knowDesktop) return WindowSize{width, height};
    // Fullscreen takes the desktop's size from the start: without a window manager nobody
    // would grow a smaller window to it, and the picture would be cut.
    if (!windowed) return WindowSize{desktopWidth, desktopHeight};
    int32_t scale = kPreferredWindowScale;
    while (scale > 1 && (width * scale > desktopWidth || height * scale > desktopHeight)) --scale;
    WindowSize size{width * scale, height * scale};
    // A screen larger than the desktop gets the largest window of its shape that fits.
    if (size.width > desktopWidth || size.height > desktopHeight) {
        const int64_t byWidth = static_cast<int64_t>(desktopWidth) * height;
        const int64_t byHeight = static_cast<int64_t>(desktopHeight) * width;
        if (byWidth <= byHeight) size = WindowSize{desktopWidth, static_cast<int32_t>(byWidth / width)};
        else size = WindowSize{static_cast<int32_t>(byHeight / height), desktopHeight};
        size.width = std::max(size.width, 1);
        size.height = std::max(size.height, 1);
    }
    return size;
}

ShownArea shownAreaFor(int32_t width, int32_t height, int32_t outputWidth, int32_t outputHeight) {
    ShownArea area;
    if (width < 1 || height < 1 || outputWidth < 1 || outputHeight < 1) return area;
    area.scale = std::min(outputWidth / width, outputHeight / height);
    if (area.scale >= 1) {
        area.width = width * area.scale;
        area.height = height * area.scale;
    } else {
        area.scale = 0;
        area.shrunk = true;
        const int64_t byWidth = static_cast<int64_t>(outputWidth) * height;
        const int64_t byHeight = static_cast<int64_t>(outputHeight) * width;
        if (byWidth <= byHeight) {
            area.width = outputWidth;
            area.height = std::max<int32_t>(1, static_cast<int32_t>(byWidth / width));
        } else {
            area.width = std::max<int32_t>(1, static_cast<int32_t>(byHeight / height));
            area.height = outputHeight;
        }
    }
    area.x = (outputWidth - area.width) / 2;
    area.y = (outputHeight - area.height) / 2;
    return area;
}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlOptions& options, os::Clock& clock, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without any display SDL falls back to drivers that show nothing (over SSH, say): a
    // window there would run for ever unseen. They are taken only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
        error = std::string("only SDL's \"") + driver + "\" video driver, which shows nothing, could start";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options, clock));
    platform->wakeEventType_ = SDL_RegisterEvents(1);
    return platform;
}

SdlPlatform::SdlPlatform(const SdlOptions& options, os::Clock& clock)
    : options_(options), clock_(clock), sdl_(std::make_unique<Sdl>()) {}

SdlPlatform::~SdlPlatform() {
    if (sdl_->frame != nullptr) SDL_FreeSurface(sdl_->frame);
    if (sdl_->window != nullptr) {
        SDL_StopTextInput();
        SDL_DestroyWindow(sdl_->window);
    }
    // After the window: destroying one already gone fails, and that failure is expected.
    x11::endWatch();
    // Only our part: the audio device has its own owner.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlPlatform::isOpen() const { return sdl_->window != nullptr; }

bool SdlPlatform::open(int32_t width, int32_t height) {
    if (isOpen()) return true;
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        error_ = "screen size out of range";
        return false;
    }
    SDL_DisplayMode desktop{};
    const bool knowDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    const WindowSize size = windowSizeFor(width, height, options_.windowed, knowDesktop, desktop.w, desktop.h);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options_.windowed) flags |= SDL_WINDOW_RESIZABLE;
    else flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string title = windows1252ToUtf8(options_.title);
    sdl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                    size.height, flags);
    if (sdl_->window == nullptr) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // Drawn straight on the window's surface. On X11, SDL would otherwise back that surface
    // with a texture and show every update as a whole frame through a renderer; its own
    // framebuffer sends just the rectangles given. (An SDL_FRAMEBUFFER_ACCELERATION set in
    // the environment still decides.)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(sdl_->window) == nullptr) {
        error_ = std::string("cannot draw in the window: ") + SDL_GetError();
        SDL_DestroyWindow(sdl_->window);
        sdl_->window = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = 0xFF000000u;
    SDL_StartTextInput();
    x11::watchWindow(sdl_->window);
    repaintAll_ = true;
    present();
    return true;
}

bool SdlPlatform::matchFrame(const void* windowSurface) {
    const auto* out = static_cast<const SDL_Surface*>(windowSurface);
    const Uint32 format = out->format->BytesPerPixel == 4 ? out->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    if (sdl_->frame != nullptr && sdl_->frame->format->format == format) return true;
    if (sdl_->frame != nullptr) SDL_FreeSurface(sdl_->frame);
    sdl_->frame = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, format);
    if (sdl_->frame == nullptr) return false;
    for (size_t i = 0; i < native_.size(); ++i) mapEntry(i);
    repaintAll_ = true;
    return true;
}

void SdlPlatform::mapEntry(size_t index) {
    if (sdl_->frame == nullptr) return;
    const uint32_t argb = argb_[index];
    native_[index] = SDL_MapRGB(sdl_->frame->format, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                                static_cast<Uint8>(argb));
}

void SdlPlatform::setPalette(int32_t first, int32_t count, const PaletteColour* colours) {
    if (colours == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = first + i;
        if (index < 0) continue;
        if (index > 255) break;
        const PaletteColour c = colours[i];
        palette_[static_cast<size_t>(index)] = c;
        const uint32_t argb = 0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
        if (argb_[static_cast<size_t>(index)] == argb) continue;
        argb_[static_cast<size_t>(index)] = argb;
        mapEntry(static_cast<size_t>(index));
        // Shown again where the screen uses it, at the next present.
        recolouring_.note(index);
    }
}

PaletteColour SdlPlatform::paletteEntry(int32_t index) const {
    if (index < 0 || index > 255) return PaletteColour{};
    return palette_[static_cast<size_t>(index)];
}

void SdlPlatform::markDirty(const Rect& area) { dirty_ = unite(dirty_, clipToScreen(area, width_, height_)); }

void SdlPlatform::present() {
    if (!isOpen() || windowGone()) return;
    if (recolouring_.any()) dirty_ = unite(dirty_, recolouring_.take(pixels_.data(), width_, width_, height_));
    if (dirty_.empty() && !repaintAll_) return;
    // Valid until the window's size changes; SDL makes a new one then.
    SDL_Surface* out = SDL_GetWindowSurface(sdl_->window);
    if (out == nullptr || !matchFrame(out)) return; // what is dirty stays so for the next try
    const ShownArea area = shownAreaFor(width_, height_, out->w, out->h);
    if (!(area == shown_)) {
        shown_ = area;
        repaintAll_ = true;
    }
    if (area.width < 1 || area.height < 1) return;
    if (area.shrunk && !shrinkReported_) {
        shrinkReported_ = true;
        std::fprintf(stderr, "tavik: the %d x %d screen is larger than the %d x %d window: shown smaller\n", width_,
                     height_, out->w, out->h);
    }
    const Rect r = repaintAll_ ? Rect{0, 0, width_, height_} : dirty_;
    dirty_ = Rect{};
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;

    SDL_Surface* frame = sdl_->frame;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = pixels_.data() + static_cast<size_t>(r.top + y) * static_cast<size_t>(width_) +
                            static_cast<size_t>(r.left);
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + (r.top + y) * frame->pitch) + r.left;
        for (int32_t x = 0; x < w; ++x) row[x] = native_[in[x]];
    }

    if (repaintAll_) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    SDL_Rect shown{area.x, area.y, area.width, area.height};
    SDL_Rect changed = shown;
    if (!area.shrunk && frame->format->format == out->format->format) {
        // Whole-number scaling by hand: every screen pixel becomes a square of the window's.
        const int32_t s = area.scale;
        changed = SDL_Rect{area.x + r.left * s, area.y + r.top * s, w * s, h * s};
        const bool locked = SDL_MUSTLOCK(out) && SDL_LockSurface(out) == 0;
        if (!SDL_MUSTLOCK(out) || locked) {
            for (int32_t y = 0; y < h; ++y) {
                const auto* src =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame->pixels) + (r.top + y) * frame->pitch) + r.left;
                auto rowAt = [&](int32_t k) {
                    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + (changed.y + y * s + k) * out->pitch) +
                           changed.x;
                };
                uint32_t* first = rowAt(0);
                if (s == 1) {
                    std::memcpy(first, src, static_cast<size_t>(w) * 4);
                    continue;
                }
                for (int32_t x = 0; x < w; ++x)
                    for (int32_t k = 0; k < s; ++k) first[x * s + k] = src[x];
                for (int32_t k = 1; k < s; ++k) std::memcpy(rowAt(k), first, static_cast<size_t>(changed.w) * 4);
            }
        }
        if (locked) SDL_UnlockSurface(out);
    } else if (area.shrunk && frame->format->format == out->format->format) {
        // Smoothly, and always whole: a part shrunk alone would not meet its neighbours.
        SDL_SoftStretchLinear(frame, nullptr, out, &shown);
    } else {
        // A window surface of another depth: SDL converts, the whole picture at once.
        SDL_BlitScaled(frame, nullptr, out, &shown);
    }
    if (repaintAll_) {
        repaintAll_ = false;
        SDL_UpdateWindowSurface(sdl_->window);
    } else {
        SDL_UpdateWindowSurfaceRects(sdl_->window, &changed, 1);
    }
}

bool SdlPlatform::readShown(std::vector<uint32_t>& argb, int32_t& width, int32_t& height) {
    if (!isOpen() || windowGone()) return false;
    SDL_Surface* out = SDL_GetWindowSurface(sdl_->window);
    if (out == nullptr) return false;
    const ShownArea area = shownAreaFor(width_, height_, out->w, out->h);
    width = area.width;
    height = area.height;
    if (width < 1 || height < 1) return false;
    argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const bool locked = SDL_MUSTLOCK(out) && SDL_LockSurface(out) == 0;
    if (SDL_MUSTLOCK(out) && !locked) return false;
    const auto* at = static_cast<const uint8_t*>(out->pixels) + area.y * out->pitch + area.x * out->format->BytesPerPixel;
    const bool read = SDL_ConvertPixels(width, height, out->format->format, at, out->pitch, SDL_PIXELFORMAT_ARGB8888,
                                        argb.data(), width * 4) == 0;
    if (locked) SDL_UnlockSurface(out);
    return read;
}

void SdlPlatform::setTitle(const std::string& title) {
    options_.title = title;
    if (isOpen() && !windowGone()) SDL_SetWindowTitle(sdl_->window, windows1252ToUtf8(title).c_str());
}

void SdlPlatform::setIcon(const IconImage& icon, bool) {
    if (!isOpen() || windowGone() || icon.width < 1 || icon.height < 1 || icon.width > 256 || icon.height > 256 ||
        icon.argb.size() < static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(icon.argb.data()), icon.width, icon.height,
                                                    32, icon.width * 4, 0x00FF0000u, 0x0000FF00u, 0x000000FFu,
                                                    0xFF000000u);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdl_->window, surface);
    SDL_FreeSurface(surface);
}

void SdlPlatform::minimise() {
    if (isOpen() && !windowGone()) SDL_MinimizeWindow(sdl_->window);
}

void SdlPlatform::showSystemPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

// ---------------------------------------------------------------------------------------

bool SdlPlatform::takeQueued(WindowMessage& message) {
    if (queueHead_ >= queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
        return false;
    }
    message = queue_[queueHead_++];
    return true;
}

void SdlPlatform::clampToScreen(int32_t& x, int32_t& y) const {
    // A position on the letterbox is off the logical screen.
    x = std::clamp(x, 0, width_ > 0 ? width_ - 1 : 0);
    y = std::clamp(y, 0, height_ > 0 ? height_ - 1 : 0);
}

void SdlPlatform::toScreen(int32_t& x, int32_t& y) const {
    if (sdl_->window == nullptr || shown_.width < 1 || shown_.height < 1) return;
    // Window points are surface pixels, unless the desktop scales windows.
    int pointsWide = 0, pointsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
    SDL_GetWindowSize(sdl_->window, &pointsWide, &pointsHigh);
    SDL_GetWindowSizeInPixels(sdl_->window, &pixelsWide, &pixelsHigh);
    int64_t px = x, py = y;
    if (pointsWide > 0 && pixelsWide > 0 && pointsWide != pixelsWide) px = px * pixelsWide / pointsWide;
    if (pointsHigh > 0 && pixelsHigh > 0 && pointsHigh != pixelsHigh) py = py * pixelsHigh / pointsHigh;
    auto along = [](int64_t at, int32_t start, int32_t shownLength, int32_t screenLength) {
        const int64_t offset = at - start;
        // Rounded down, also to the left of the picture.
        const int64_t scaled = offset * screenLength;
        return static_cast<int32_t>(scaled >= 0 ? scaled / shownLength : -((-scaled + shownLength - 1) / shownLength));
    };
    x = along(px, shown_.x, shown_.width, width_);
    y = along(py, shown_.y, shown_.height, height_);
}

uint32_t SdlPlatform::currentMouseFlags() const {
    uint32_t flags = 0;
    if (leftDown_) flags |= kMouseFlagLeft;
    if (rightDown_) flags |= kMouseFlagRight;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) flags |= kMouseFlagShift;
    if (mod & KMOD_CTRL) flags |= kMouseFlagControl;
    return flags;
}

void SdlPlatform::queueMouse(MessageKind kind, int32_t x, int32_t y) {
    toScreen(x, y);
    clampToScreen(x, y);
    pointerX_ = x;
    pointerY_ = y;
    queue_.push_back(WindowMessage::mouse(kind, x, y, currentMouseFlags()));
}

void SdlPlatform::translate(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
    case SDL_QUIT: queue_.push_back(WindowMessage::simple(MessageKind::Close)); return;
    case SDL_SYSWMEVENT: x11::noteEvent(e); return;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queue_.push_back(WindowMessage::activation(MessageKind::Activate, false));
            queue_.push_back(WindowMessage::activation(MessageKind::ActivateApp, false));
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queue_.push_back(WindowMessage::activation(MessageKind::Activate, true));
            queue_.push_back(WindowMessage::activation(MessageKind::ActivateApp, true));
            queue_.push_back(WindowMessage::simple(MessageKind::Paint));
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            // The framebuffer outlives whatever covered the window (the old primary surface
            // did not), so showing it again is enough; the engine repaints only after the
            // application comes back. A new size also places the picture anew.
            repaintAll_ = true;
            queue_.push_back(WindowMessage::simple(MessageKind::Wake));
            return;
        default: return;
        }
    case SDL_MOUSEMOTION: queueMouse(MessageKind::MouseMove, e.motion.x, e.motion.y); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
            leftDown_ = down;
            queueMouse(down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp, e.button.x, e.button.y);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            rightDown_ = down;
            queueMouse(down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp, e.button.x, e.button.y);
        }
        return;
    }
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = e.key.keysym;
        // Alt+F4 is the window's close command, also where no window manager provides it.
        if (keysym.sym == SDLK_F4 && (keysym.mod & KMOD_ALT) != 0) {
            queue_.push_back(WindowMessage::simple(MessageKind::Close));
            return;
        }
        if (const uint32_t key = virtualKeyOf(keysym.sym))
            queue_.push_back(WindowMessage::keyMessage(MessageKind::KeyDown, key));
        if (const uint32_t character = controlCharacterOf(keysym))
            queue_.push_back(WindowMessage::keyMessage(MessageKind::Char, character));
        return;
    }
    case SDL_KEYUP:
        if (const uint32_t key = virtualKeyOf(e.key.keysym.sym))
            queue_.push_back(WindowMessage::keyMessage(MessageKind::KeyUp, key));
        return;
    case SDL_TEXTINPUT:
        // Ctrl+letter arrives as a control character from the key itself.
        if ((SDL_GetModState() & KMOD_CTRL) != 0 && (SDL_GetModState() & KMOD_ALT) == 0) return;
        // Text is Windows-1252 inside the game: a character the page cannot hold is typed as "?".
        forEachWindows1252(
            e.text.text, [this](uint8_t code) { queue_.push_back(WindowMessage::keyMessage(MessageKind::Char, code)); },
            '?');
        return;
    default:
        if (e.type == wakeEventType_ && wakeEventType_ != static_cast<uint32_t>(-1))
            queue_.push_back(WindowMessage::simple(MessageKind::Wake));
        return;
    }
}

bool SdlPlatform::nextMessage(WindowMessage& message, int32_t maxWaitMs) {
    const uint64_t start = clock_.nowMs64();
    for (;;) {
        if (takeQueued(message)) return true;
        SDL_Event event;
        while (queue_.size() == queueHead_ && SDL_PollEvent(&event)) translate(&event);
        noteWindowGone();
        if (takeQueued(message)) return true;
        int32_t id = 0;
        const uint64_t now = clock_.nowMs64();
        if (timers_.takeDue(static_cast<int64_t>(now), id)) {
            message = WindowMessage::simple(MessageKind::Timer, id);
            return true;
        }
        if (maxWaitMs == 0) return false;
        int64_t wait = kMaxSdlWaitMs;
        if (maxWaitMs > 0) {
            const uint64_t end = start + static_cast<uint64_t>(maxWaitMs);
            if (now >= end) return false;
            wait = std::min<int64_t>(wait, static_cast<int64_t>(end - now));
        }
        const int64_t untilTimer = timers_.msUntilNext(static_cast<int64_t>(now));
        if (untilTimer >= 0) wait = std::min(wait, untilTimer);
        if (wait > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 1) translate(&event);
    }
}

bool SdlPlatform::hasMessage() {
    if (queueHead_ < queue_.size()) return true;
    SDL_Event event;
    while (queue_.size() == queueHead_ && SDL_PollEvent(&event)) translate(&event);
    noteWindowGone();
    return queueHead_ < queue_.size() || timers_.anyDue(static_cast<int64_t>(clock_.nowMs64()));
}

bool SdlPlatform::windowGone() const { return isOpen() && x11::windowGone(); }

void SdlPlatform::noteWindowGone() {
    // A window destroyed from outside is a request to close, made once: the program ends
    // the ordinary way, without drawing into the window any more.
    if (goneReported_ || !windowGone()) return;
    goneReported_ = true;
    queue_.push_back(WindowMessage::simple(MessageKind::Close));
}

void SdlPlatform::postQuit(int32_t exitCode) { queue_.push_back(WindowMessage::simple(MessageKind::Quit, exitCode)); }

void SdlPlatform::startTimer(int32_t id, int32_t periodMs) {
    timers_.start(id, periodMs, static_cast<int64_t>(clock_.nowMs64()));
}

void SdlPlatform::stopTimer(int32_t id) { timers_.stop(id); }

void SdlPlatform::pointerPosition(int32_t& x, int32_t& y) const {
    x = pointerX_;
    y = pointerY_;
}

void SdlPlatform::wake() {
    if (wakeEventType_ == static_cast<uint32_t>(-1)) return;
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event); // SDL's queue is thread-safe
}

void SdlPlatform::show(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "message box [%s] %s\n", caption.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, windows1252ToUtf8(caption).c_str(),
                             windows1252ToUtf8(text).c_str(), windowGone() ? nullptr : sdl_->window);
}

} // namespace vorn::platform
