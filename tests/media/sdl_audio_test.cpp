// The engine opening over SDL2_mixer: with SDL's dummy driver the device opens and music files
// of every kind the data set uses start; with no usable driver the engine opens silent.
#ifdef VORN_MEDIA_TEST_SDL
#include "tests/media/mediaFixture.h"

#include "engine/media/xcCdAudio.h"
#include "engine/media/xcMidi.h"
#include "engine/media/xcWavFile.h"
#include "platform/sdl/audioDevice.h"

#include <cstdlib>

using media_test::entry;

namespace {

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable belongs to the whole process, so its value is kept here and put back in
        // TearDown for the tests that follow. hadDriver_ tells a variable that was unset from one
        // that was set but empty.
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        saved_ = previous != nullptr ? previous : "";
        hadDriver_ = previous != nullptr;
        xResetShellGlobals();
        ASSERT_TRUE(platform.presenter().open(640, 480));
        objects.vorn().xAttachPlatform(&platform);
        // A resource file with one media section: a sound, a MIDI theme and CD track 2.
        std::string data(xk_RES_MEDIA_ENTRY_SIZE, '\0');
        for (const auto& e : {entry(50, "FX", xk_MEDIA_WAV, 1), entry(15, "THEME", xk_MEDIA_MIDI), entry(16, "2", xk_MEDIA_CDAUDIO)}) {
            uint8_t raw[xk_RES_MEDIA_ENTRY_SIZE];
            e.xEncode(raw);
            data.append(reinterpret_cast<const char*>(raw), sizeof raw);
        }
        // The count of 4 is the blank entry 0 plus the three real ones, and has to change together
        // with the list above.
        xcResSectionHeader header{xk_RES_MEDIA, 0, 4, xk_RES_MEDIA_ENTRY_SIZE, static_cast<int32_t>(data.size())};
        uint8_t rawHeader[xk_RES_SECTION_HEADER_SIZE];
        header.xEncode(rawHeader);
        roots.write(roots.roots.dataDir / "DATA/TAVIK.RES",
                    std::string(xk_RES_SIGNATURE, 8) + std::string(reinterpret_cast<const char*>(rawHeader), 20) + data);
        // Eight samples are four stereo frames. The file is tiny, so the preload flag of entry 50
        // takes effect when the engine opens.
        const int16_t samples[8] = {1000, -1000, 2000, -2000, 3000, -3000, 0, 0};
        roots.write(roots.roots.dataDir / "FX.WAV", vorn::media::makeWav({2, 44100, 16}, samples, sizeof samples));
        ASSERT_TRUE(resources.xSetName("DATA\\TAVIK.RES"));
        ASSERT_EQ(resources.xOpen(), 0);
    }
    void TearDown() override {
        if (hadDriver_) setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    // A one-note MIDI file and, when sox is there, an OGG track.
    void writeMusic() {
        // Both pieces contain zero bytes, so their lengths, 22 and 12, are given explicitly;
        // without them each string would stop at its first zero. The numbers must follow any
        // change to the bytes.
        const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0c", 22) +
                                 std::string("\0\x90\x3c\x64\x60\x80\x3c\0\0\xff\x2f\0", 12);
        roots.write(roots.roots.dataDir / "THEME.MID", midi);
    }

    vorn::test::TempRoots roots;
    // The clock must be declared before scopedClock and platform, which are built from it and,
    // being destroyed in reverse order, go away before it.
    vorn::os::VirtualClock clock{1000};
    vorn::os::ScopedClock scopedClock{clock};
    vorn::platform::NullPlatform platform{clock};
    xcEngineObjects objects;
    // Only the media list's step (10) is built for real.
    OpenStepStandIns standIns{7, 8, 9, 11};
    xcResFile resources;

private:
    std::string saved_;
    bool hadDriver_ = false;
};

} // namespace

TEST_F(SdlAudio, TheEngineOpensOnTheDummyDriverAndMusicStarts) {
    // SDL chooses its driver from this variable when the audio is opened, so it must be set before
    // xOpenDefault.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeMusic();
    vorn::platform::SdlAudioDevice audio;
    {
        // The media objects hold a pointer to the device. The inner block destroys them before
        // audio.close() runs below.
        xcMediaObjects media(&audio, &resources);
        ASSERT_EQ(objects.vorn().xOpenDefault(), 0);
        ASSERT_TRUE(audio.isOpen());
        EXPECT_TRUE(xSoundDevice->xIsEnabled());
        EXPECT_TRUE(xMediaList->xFind(50)->xIsLoaded());
        EXPECT_EQ(xMediaList->xFind(50)->xPlay(), 0);
        EXPECT_TRUE(xMediaList->xFind(50)->xIsPlaying());

        // MIDI needs a sound font to be played, and not every machine has one. Without it this
        // part is skipped instead of failing.
        if (!vorn::platform::SdlAudioDevice::soundFontPath().empty()) {
            xcMultimedia* theme = xMediaList->xFind(15);
            EXPECT_EQ(theme->xPlay(), 0);
            EXPECT_TRUE(theme->xIsPlaying());
            EXPECT_NE(xMediaList->midiDevice, 0);
            // MIDI and CD music share one stream, so the theme is stopped before the track is
            // tried.
            theme->xStop();
        }
        const std::string ogg = (roots.roots.dataDir / "MUSIC" / "TRACK02.OGG").string();
        // sox does not create folders, so the directory has to exist before it writes the track.
        std::filesystem::create_directories(roots.roots.dataDir / "MUSIC");
        // This makes half a second of a 440 Hz tone. A missing or failing sox gives a nonzero
        // status and skips the CD part. The file appears only after the engine has opened, which
        // works because the track is looked up when it is played.
        if (std::system(("sox -n -r 44100 -c 2 '" + ogg + "' synth 0.5 sine 440 2>/dev/null").c_str()) == 0) {
            xcMultimedia* track = xMediaList->xFind(16);
            EXPECT_EQ(track->xPlay(), 0);
            EXPECT_TRUE(track->xIsPlaying());
            EXPECT_EQ(xMediaList->cdItem, 16);
            track->xStop();
            EXPECT_EQ(xMediaList->cdItem, 0);
        }
        xMediaList->xTick();
    }
    audio.close();
    EXPECT_FALSE(audio.isOpen());
}

TEST_F(SdlAudio, WithNoUsableDriverTheEngineOpensSilent) {
    // SDL knows no driver of this name, so opening the audio fails. The engine must treat that as
    // silence and not as a failed step: xOpenDefault still answers 0.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    vorn::platform::SdlAudioDevice audio;
    // Declared after the device, the media objects are destroyed before it, so their pointer to it
    // stays valid for as long as they live.
    xcMediaObjects media(&audio, &resources);
    ASSERT_EQ(objects.vorn().xOpenDefault(), 0);
    EXPECT_FALSE(audio.isOpen());
    EXPECT_FALSE(xSoundDevice->xIsEnabled());
    // As with the silent null device, plays answer 0 and only xIsPlaying shows that nothing was
    // started.
    EXPECT_EQ(xMediaList->xFind(50)->xPlay(), 0);
    EXPECT_FALSE(xMediaList->xFind(50)->xIsPlaying());
    EXPECT_EQ(xMediaList->xFind(16)->xPlay(), 0);
    EXPECT_FALSE(xMediaList->xFind(16)->xIsPlaying());
}
#endif
