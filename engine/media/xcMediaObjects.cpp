/*
 * Connects the media items to the engine: shared pointers lead them to the audio device and the
 * mixer, and small functions pass their screen, palette, offset and error calls to a hook or a
 * default. The constructor builds the list and the sound device, fills the pointers and registers
 * open step 10. When that step runs, openStep fills the list through the registered object;
 * afterwards xMediaTick drives it from the idle work. The destructor takes all this down again in
 * a fixed order.
 */
#include "engine/media/xcMediaObjects.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcResFile.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/media/xcMultimedia.h"
#include "engine/display/xcPalette.h"
#include "engine/media/xcSoundDevice.h"
#include "engine/window/xcVorn.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Each hook is tested when it is used, so a table may set some and leave others null.
// screenWriteBegin and screenWriteEnd fall back separately, so set both or neither, or the bracket
// opens in one place and closes in another.
xcMediaHooks gHooks;
vorn::platform::AudioDevice* gAudio = nullptr;
vorn::media::Mixer* gMixer = nullptr;
xcMediaObjects* gObjects = nullptr;

} // namespace

void xSetMediaHooks(const xcMediaHooks& hooks) { gHooks = hooks; }
const xcMediaHooks& xMediaHooks() { return gHooks; }
vorn::platform::AudioDevice* xMediaAudio() { return gAudio; }
vorn::media::Mixer* xMediaMixer() { return gMixer; }

uint8_t xMediaNearestColour(uint8_t red6, uint8_t green6, uint8_t blue6) {
    if (gHooks.nearestColour != nullptr) return gHooks.nearestColour(red6, green6, blue6);
    if (xPalette != nullptr) return xPalette->xNearestColour(red6, green6, blue6, 0);
    // Without the palette object, the colours the display shows now.
    if (xVorn == nullptr || xVorn->xGetPlatform() == nullptr) return 0;
    const vorn::platform::Presenter& presenter = xVorn->xGetPlatform()->presenter();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 256; ++i) {
        const vorn::platform::PaletteColour c = presenter.paletteEntry(i);
        // The presenter's components are cut from 8 bits to the 6 bits of the arguments: 255 >> 2
        // is 63 and 128 >> 2 is 32.
        const int dr = (c.red >> 2) - red6;
        const int dg = (c.green >> 2) - green6;
        const int db = (c.blue >> 2) - blue6;
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly smaller, so among equally near entries the lowest index wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

void xMediaDrawFrame(const uint8_t* frame, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (frame == nullptr || width <= 0 || height <= 0 || xVorn == nullptr || xVorn->xGetPlatform() == nullptr) return;
    vorn::platform::Presenter& presenter = xVorn->xGetPlatform()->presenter();
    uint8_t* pixels = presenter.pixels();
    if (pixels == nullptr) return;
    // Only the part on the screen is copied; the old players trusted a film to fit.
    const vorn::platform::Rect area =
        vorn::platform::clipToScreen({x, y, x + width, y + height}, presenter.width(), presenter.height());
    if (area.empty()) return;
    // Held from the opening of the bracket until it is closed, so no other holder of the mutex
    // draws in between.
    std::lock_guard<vorn::os::RecursiveMutex> lock(xBlitMutex);
    // The hook takes the right and bottom edges, the cursor's bracket a width and a height.
    if (gHooks.screenWriteBegin != nullptr)
        gHooks.screenWriteBegin(area.left, area.top, area.right, area.bottom);
    else
        xcAnimCursor::xScreenWriteBegin(area.left, area.top, area.right - area.left, area.bottom - area.top);
    const int32_t pitch = presenter.pitch();
    for (int32_t row = area.top; row < area.bottom; ++row) {
        // Rows step by the pitch on the screen and by the width in the frame. With x = -10,
        // area.left is 0 and reading starts at column 0 - (-10) = 10.
        std::memcpy(pixels + static_cast<size_t>(row) * pitch + area.left,
                    frame + static_cast<size_t>(row - y) * width + (area.left - x), static_cast<size_t>(area.right - area.left));
    }
    presenter.markDirty(area);
    if (gHooks.screenWriteEnd != nullptr)
        gHooks.screenWriteEnd();
    else
        xcAnimCursor::xScreenWriteEnd();
}

void xMediaRestorePalette() {
    if (gHooks.restorePalette != nullptr)
        gHooks.restorePalette();
    else if (xPalette != nullptr)
        xPalette->xApply();
}

void xMediaModifyForOffset(int32_t& x, int32_t& y) {
    if (gHooks.modifyForOffset != nullptr) gHooks.modifyForOffset(x, y);
}

void xMediaErrorBox(const char* caption, const char* text) {
    if (gHooks.errorBox != nullptr) {
        gHooks.errorBox(caption, text);
        return;
    }
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) {
        xVorn->xGetPlatform()->messageBoxes().show(caption, text);
        return;
    }
    xDebugText(0, text);
}

xcMediaObjects::xcMediaObjects(vorn::platform::AudioDevice* audio, xcResFile* resources)
    : mixer_(vorn::platform::AudioDevice::kSampleRate), resources_(resources) {
    gAudio = audio;
    gMixer = &mixer_;
    gObjects = this;
    list_ = std::make_unique<xcMultimediaList>();
    xMediaList = list_.get();
    device_ = std::make_unique<xcSoundDevice>(audio, mixer_);
    xSoundDevice = device_.get();
    // Registered last, once the list and the device that the step needs both exist.
    xcVorn::xSetOpenStep(10, &xcMediaObjects::openStep);
}

xcMediaObjects::~xcMediaObjects() {
    xcVorn::xSetOpenStep(10, nullptr);
    list_->xStopAll();
    // xMediaList stays set during this call because item destructors, such as xcMidi's, still look
    // at it.
    list_.reset();
    xMediaList = nullptr;
    // Must go before mixer_: the device's destructor removes the mix hook that points at that
    // mixer.
    device_.reset();
    xSoundDevice = nullptr;
    gObjects = nullptr;
    gMixer = nullptr;
    gAudio = nullptr;
}

int32_t xcMediaObjects::openStep(xcVorn&, const char*) {
    if (gObjects == nullptr) return 1;
    // An empty resource file stands in, so xInit still opens the sound device before it looks for
    // the media section.
    if (gObjects->resources_ == nullptr) {
        xcResFile none;
        return gObjects->list_->xInit(none);
    }
    return gObjects->list_->xInit(*gObjects->resources_);
}

void xMediaTick() {
    if (xMediaList != nullptr) xMediaList->xTick();
}

bool xMediaBusy() { return xMediaList != nullptr && xMediaList->xBusy(); }
