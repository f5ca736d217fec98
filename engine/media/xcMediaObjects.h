#pragma once
// Where the media part meets the rest of the engine: the audio device it was given, the
// voice mixer, the objects it builds (media list, sound device) and the few services of
// other engine parts it needs (screen-write bracket, palette, view offset, error box),
// reached through hooks so that those parts can take them over as they are built.
#include "engine/media/mixer.h"
#include "platform/api/audioDevice.h"

#include <cstdint>
#include <memory>

class xcMultimediaList;
class xcSoundDevice;
class xcResFile;

struct xcMediaHooks {
    // Around every write of a film frame to the screen; right and bottom exclusive. Null:
    // the animated cursor's bracket.
    void (*screenWriteBegin)(int32_t left, int32_t top, int32_t right, int32_t bottom) = nullptr;
    void (*screenWriteEnd)() = nullptr;
    // The engine palette's entry nearest to a colour of 6-bit components. Null: the palette
    // object's search without bias, or without one the presenter's palette.
    uint8_t (*nearestColour)(uint8_t red, uint8_t green, uint8_t blue) = nullptr;
    // Sends the engine palette to the display again after a film. Null: the palette
    // object's xApply (nothing without one).
    void (*restorePalette)() = nullptr;
    // Adds the screen origin and the top view's offset. Null: nothing.
    void (*modifyForOffset)(int32_t& x, int32_t& y) = nullptr;
    // The music error box. Null: the platform's message box, or the log without one.
    void (*errorBox)(const char* caption, const char* text) = nullptr;
};

void xSetMediaHooks(const xcMediaHooks& hooks);
const xcMediaHooks& xMediaHooks();

// The audio device given to xcMediaObjects (null: none, the program is silent) and the mixer.
vorn::platform::AudioDevice* xMediaAudio();
vorn::media::Mixer* xMediaMixer();

// Copies a width x height frame of palette indices to (x, y) of the screen, cut to the screen,
// under the blit mutex and inside the screen-write bracket, and marks it for presenting.
void xMediaDrawFrame(const uint8_t* frame, int32_t width, int32_t height, int32_t x, int32_t y);

// Calls the hooks above with their defaults.
uint8_t xMediaNearestColour(uint8_t red6, uint8_t green6, uint8_t blue6);
void xMediaRestorePalette();
void xMediaModifyForOffset(int32_t& x, int32_t& y);
void xMediaErrorBox(const char* caption, const char* text);

// Builds the media list and the sound device over `audio` (may be null: silent) and plugs
// open step 10 into xcVorn, which builds the list from `resources`' section 3. Only one may
// exist at a time; the destructor stops every item, unplugs the step and clears the globals.
class xcMediaObjects {
public:
    xcMediaObjects(vorn::platform::AudioDevice* audio, xcResFile* resources);
    ~xcMediaObjects();
    xcMediaObjects(const xcMediaObjects&) = delete;
    xcMediaObjects& operator=(const xcMediaObjects&) = delete;

    xcMultimediaList& list() { return *list_; }
    xcSoundDevice& soundDevice() { return *device_; }
    vorn::media::Mixer& mixer() { return mixer_; }
    void setResources(xcResFile* resources) { resources_ = resources; }

private:
    static int32_t openStep(class xcVorn& vorn, const char* paletteFile);

    vorn::media::Mixer mixer_;
    xcResFile* resources_;
    std::unique_ptr<xcMultimediaList> list_;
    std::unique_ptr<xcSoundDevice> device_;
};

// What the engine's shell hooks call from the idle work (mediaTick, mediaBusy).
void xMediaTick();
bool xMediaBusy();
