#pragma once
// A headless engine for media tests: temporary game folders, a virtual clock, the null
// platform at 640 x 480 and the silent audio device whose output a test renders by hand.
#include "engine/core/xDebug.h"
#include "engine/core/xcResFile.h"
#include "engine/core/xcResFileFormat.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/media/xcDigi.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/media/xcMultimedia.h"
#include "engine/media/xcSoundDevice.h"
#include "engine/window/xcVorn.h"
#include "engine/media/xcWavFile.h"
#include "platform/null/audioDevice.h"
#include "platform/null/nullPlatform.h"
#include "platform/os/clock.h"
#include "tests/engine/open_step_stand_ins.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace media_test {

inline xcResMediaEntry entry(int32_t id, const char* name, int32_t type, int32_t preload = 0, int32_t loop = 0) {
    xcResMediaEntry e;
    e.id = id;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.mediaType = type;
    e.preload = preload;
    e.loop = loop;
    return e;
}

// 16-bit stereo samples whose every frame differs, so that a shifted copy is noticed.
inline std::vector<int16_t> ramp(size_t frames, int seed = 1) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>((i * 7 + static_cast<size_t>(seed) * 13) % 20000 + 1);
        s[2 * i + 1] = static_cast<int16_t>(-static_cast<int32_t>((i * 11 + static_cast<size_t>(seed)) % 20000) - 1);
    }
    return s;
}

inline vorn::media::PcmFormat stereo16() { return {2, 44100, 16}; }

class MediaTest : public ::testing::Test {
protected:
    explicit MediaTest(bool audioAvailable = true) : audio(audioAvailable) {}

    void SetUp() override {
        xResetShellGlobals();
        xDebugReset();
        ASSERT_TRUE(platform.presenter().open(640, 480));
        objects.vorn().xAttachPlatform(&platform);
        media = std::make_unique<xcMediaObjects>(&audio, &resources);
    }
    void TearDown() override {
        media.reset();
        xSetMediaHooks({});
        xDebugReset();
    }

    // A file of the game tree's data layer.
    void writeData(const std::string& name, const std::string& bytes) { roots.write(roots.roots.dataDir / name, bytes); }

    std::string wavOfFileSize(size_t fileSize, const vorn::media::PcmFormat& format = {1, 22050, 8}) {
        std::string samples(fileSize - 44, '\0');
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 5);
        return vorn::media::makeWav(format, samples.data(), samples.size());
    }

    // Plays the rendering device for `frames` frames in device-sized blocks, running the
    // media service after each block as the idle work would.
    std::vector<int16_t> renderWithService(size_t frames, uint32_t block = 1024) {
        std::vector<int16_t> out;
        out.reserve(frames * 2);
        while (out.size() < frames * 2) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, frames - out.size() / 2));
            std::vector<int16_t> part = audio.render(n);
            out.insert(out.end(), part.begin(), part.end());
            xMediaList->xTick();
        }
        return out;
    }

    vorn::test::TempRoots roots;
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scopedClock{clock};
    vorn::platform::NullPlatform platform{clock};
    xcEngineObjects objects;
    // Only the media list's step (10) is built for real.
    OpenStepStandIns standIns{7, 8, 9, 11};
    vorn::platform::NullAudioDevice audio;
    xcResFile resources;
    std::unique_ptr<xcMediaObjects> media;
};

} // namespace media_test
