// WAV items on the silent device: what the mixer renders is what the speakers would get.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"

#include <cstdlib>
#include <filesystem>

using media_test::entry;
using media_test::MediaTest;

namespace {

class Digi : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_EQ(xSoundDevice->xInit(), 0);
        ASSERT_TRUE(xSoundDevice->xIsEnabled());
    }
    xcDigi* add(int32_t id, const char* name, int32_t preload = 0, int32_t loop = 0) {
        return static_cast<xcDigi*>(xMediaList->xAdd(entry(id, name, xk_MEDIA_WAV, preload, loop)));
    }
    // A 16-bit stereo 44100 Hz WAV of `frames` frames of a ramp; answers the samples.
    std::vector<int16_t> writeStereo(const char* name, size_t frames, int seed = 1) {
        auto samples = media_test::ramp(frames, seed);
        writeData(std::string(name) + ".WAV",
                  vorn::media::makeWav(media_test::stereo16(), samples.data(), samples.size() * 2));
        return samples;
    }
};

} // namespace

TEST_F(Digi, A32700ByteFilePlaysFromOneBufferAnd32701BytesAreStreamed) {
    writeData("S32700.WAV", wavOfFileSize(32700));
    writeData("S32701.WAV", wavOfFileSize(32701));
    xcDigi* whole = add(1, "S32700");
    xcDigi* streamed = add(2, "S32701");
    ASSERT_EQ(whole->xPlay(), 0);
    ASSERT_EQ(streamed->xPlay(), 0);
    EXPECT_FALSE(whole->xIsStreamed());
    EXPECT_TRUE(streamed->xIsStreamed());
    EXPECT_EQ(whole->xGetBuffer()->size(), 32700u - 44u);
    EXPECT_EQ(streamed->xGetBuffer()->size(), xcDigi::kRingBytes);
    EXPECT_EQ(xSoundDevice->playingCount, 2);

    // Both hold the same 8-bit mono 22050 Hz ramp, each sample twice at 44100 Hz.
    streamed->xStop();
    const auto out = audio.render(200);
    for (int i = 0; i < 200; ++i) {
        const int32_t sample = static_cast<uint8_t>((i / 2) * 5);
        EXPECT_EQ(out[2 * i], (sample - 128) << 8) << i;
    }
}

TEST_F(Digi, AFifthSoundIsIgnoredWhileFourPlay) {
    std::vector<xcDigi*> items;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "FX" + std::to_string(i);
        writeData(name + ".WAV", wavOfFileSize(1000));
        items.push_back(add(10 + i, name.c_str()));
    }
    for (xcDigi* item : items) EXPECT_EQ(item->xPlay(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(items[i]->xIsPlaying()) << i;
        EXPECT_EQ(items[i]->xGetVoice(), i);
    }
    EXPECT_FALSE(items[4]->xIsPlaying());
    EXPECT_FALSE(items[4]->xIsLoaded());
    EXPECT_EQ(xSoundDevice->playingCount, 4);

    items[1]->xStop();
    EXPECT_EQ(items[4]->xPlay(), 0);
    EXPECT_TRUE(items[4]->xIsPlaying());
    EXPECT_EQ(items[4]->xGetVoice(), 1);  // the slot that came free
}

TEST_F(Digi, ANonLoopingStreamPlaysItsDataThenSilenceAndStopsByItself) {
    const auto src = writeStereo("LONG", 15000);  // 60000 bytes: ends in the second segment
    xcDigi* item = add(1, "LONG");
    ASSERT_EQ(item->xPlay(), 0);
    ASSERT_TRUE(item->xIsStreamed());
    const auto out = renderWithService(3 * 37500);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(src.size()), out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_FALSE(item->xIsPlaying());
    EXPECT_FALSE(item->xIsLoaded());  // not preloaded: unloaded at the stop
    EXPECT_EQ(xSoundDevice->playingCount, 0);
    EXPECT_EQ(xSoundDevice->voiceUsed[0], 0);
    EXPECT_EQ(media->mixer().bufferCount(), 0u);
}

TEST_F(Digi, ALoopingStreamRepeatsItsSourceWithoutAGap) {
    // Shorter than the ring (it must wrap inside the first fill) and longer (refilled while
    // it plays).
    for (size_t frames : {10000u, 52001u}) {
        const std::string name = "LOOP" + std::to_string(frames);
        const auto src = writeStereo(name.c_str(), frames, static_cast<int>(frames));
        xcDigi* item = add(static_cast<int32_t>(frames), name.c_str(), 0, 1);
        ASSERT_EQ(item->xPlay(), 0);
        const size_t total = 170000;
        const auto out = renderWithService(total, 1000);
        size_t mismatches = 0;
        for (size_t i = 0; i < total * 2; ++i)
            if (out[i] != src[i % src.size()]) ++mismatches;
        EXPECT_EQ(mismatches, 0u) << frames;
        EXPECT_TRUE(item->xIsPlaying());
        item->xStop();
    }
}

TEST_F(Digi, VolumesAddTheGlobalAttenuationAndStayInRange) {
    writeData("VOL.WAV", wavOfFileSize(2000));
    struct Case {
        int32_t soundVolume;
        int32_t itemVolume;
        int32_t expected;
    };
    const Case cases[] = {{-1000, -500, -1500}, {0, 0, 0}, {-8000, -5000, -10000}, {500, 200, 0}, {-300, 0, -300}};
    xcDigi* item = add(1, "VOL", 1);
    ASSERT_EQ(item->xLoad(), 0);
    for (const Case& c : cases) {
        xMediaList->soundVolume = c.soundVolume;
        item->xSetVolume(c.itemVolume);
        EXPECT_EQ(media->mixer().volume(item->xGetBuffer()), c.expected) << c.soundVolume << " " << c.itemVolume;
    }
}

TEST_F(Digi, AVolumeSetBeforeLoadingIsKeptForThePlay) {
    writeData("LATE.WAV", wavOfFileSize(2000));
    xcDigi* item = add(1, "LATE");
    xMediaList->soundVolume = -1000;
    EXPECT_EQ(item->xSetVolume(-700), 0);
    EXPECT_FALSE(item->xIsLoaded());
    ASSERT_EQ(item->xPlay(), 0);
    EXPECT_EQ(media->mixer().volume(item->xGetBuffer()), -1700);
}

TEST_F(Digi, PanIsNegatedByTheStereoSwap) {
    writeData("PAN.WAV", wavOfFileSize(2000));
    xcDigi* item = add(1, "PAN");
    xMediaList->stereoSwap = 1;
    ASSERT_EQ(item->xPlayPanned(-200, 2000), 0);
    EXPECT_EQ(media->mixer().pan(item->xGetBuffer()), -2000);
    EXPECT_EQ(media->mixer().volume(item->xGetBuffer()), -200);
}

TEST_F(Digi, StoppingAnItemWithoutAVoiceLeavesTheOtherSlotsAlone) {
    writeData("NOV.WAV", wavOfFileSize(2000));
    xcDigi* item = add(1, "NOV");
    EXPECT_EQ(item->xStop(), 0);  // never played
    // Every slot held by sounds the table lost track of: the item plays without a voice.
    for (int i = 0; i < 4; ++i) xSoundDevice->voiceUsed[i] = 1;
    ASSERT_EQ(item->xPlay(), 0);
    EXPECT_EQ(item->xGetVoice(), -1);
    EXPECT_EQ(item->xStop(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(xSoundDevice->voiceUsed[i], 1) << i;
    EXPECT_EQ(xSoundDevice->playingCount, 0);
}

TEST_F(Digi, MissingAndMalformedFilesFailWithoutPlaying) {
    writeData("BAD.WAV", std::string("RIFF\x20\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x03\x00", 22));
    xcDigi* missing = add(1, "NONE");
    xcDigi* bad = add(2, "BAD");
    EXPECT_EQ(missing->xLoad(), xk_ERROR_FILENOTFOUND);
    EXPECT_EQ(bad->xLoad(), xk_ERROR_SOUNDBUFFER);
    EXPECT_EQ(bad->xPlay(), 0);
    EXPECT_FALSE(bad->xIsPlaying());
    EXPECT_EQ(xSoundDevice->playingCount, 0);
}

TEST_F(Digi, ReleaseStopsAndUnloadsUntilTheDeviceIsReacquired) {
    writeData("PRE.WAV", wavOfFileSize(3000));
    writeData("ONE.WAV", wavOfFileSize(3000));
    xcDigi* pre = add(1, "PRE", 1);
    xcDigi* one = add(2, "ONE");
    ASSERT_EQ(pre->xLoadFor(true), 0);
    ASSERT_EQ(one->xPlay(), 0);
    xSoundDevice->xRelease();
    EXPECT_FALSE(one->xIsPlaying());
    EXPECT_FALSE(pre->xIsLoaded());
    EXPECT_EQ(pre->xPlay(), 0);
    EXPECT_FALSE(pre->xIsPlaying());
    ASSERT_EQ(xSoundDevice->xReacquire(), 0);
    EXPECT_TRUE(pre->xIsLoaded());
    EXPECT_FALSE(one->xIsLoaded());
}

TEST_F(Digi, AWavWrittenBySoxPlays) {
    const std::filesystem::path out = roots.roots.dataDir / "SOX.WAV";
    const std::string command = "sox -n -r 22050 -c 1 -b 16 '" + out.string() + "' synth 0.2 sine 440 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox is not installed";
    xcDigi* item = add(1, "SOX");
    ASSERT_EQ(item->xPlay(), 0);
    EXPECT_FALSE(item->xIsStreamed());
    const auto rendered = audio.render(2000);
    int32_t peak = 0;
    for (int16_t v : rendered) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
    EXPECT_GT(peak, 10000);
}

namespace {
class NoSoundDevice : public MediaTest {
protected:
    NoSoundDevice() : MediaTest(false) {}
};
} // namespace

TEST_F(NoSoundDevice, TheEngineRunsSilent) {
    EXPECT_EQ(xSoundDevice->xInit(), 0);
    EXPECT_FALSE(xSoundDevice->xIsEnabled());
    writeData("Q.WAV", wavOfFileSize(500));
    auto* item = static_cast<xcDigi*>(xMediaList->xAdd(entry(1, "Q", xk_MEDIA_WAV)));
    EXPECT_EQ(item->xPlay(), 0);
    EXPECT_FALSE(item->xIsPlaying());
    xMediaList->xTick();
    EXPECT_EQ(xSoundDevice->xReacquire(), xk_ERROR_SOUNDDEVICE);
}
