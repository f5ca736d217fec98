// MIDI and CD-audio items over the silent device: which file plays, and which end notices
// finish which item.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"
#include "engine/media/xcCdAudio.h"
#include "engine/media/xcMidi.h"

using media_test::entry;
using media_test::MediaTest;

namespace {

class Music : public MediaTest {
protected:
    void SetUp() override {
        // The base class has to run first, because it creates the media objects whose sound device
        // is started on the next line.
        MediaTest::SetUp();
        ASSERT_EQ(xSoundDevice->xInit(), 0);
        // Only tracks 2, 5 and 6 get a file, which leaves any other number for the case of a
        // missing track. The contents are no real music; the silent device starts them all the
        // same.
        for (int track : {2, 5, 6}) writeData("MUSIC/TRACK0" + std::to_string(track) + ".OGG", "ogg");
        writeData("SONG.MID", "MThd");
        writeData("OTHER.MID", "MThd");
    }
    // The cast relies on the list choosing the class from the media type of the entry, so the type
    // given here and the class cast to must stay in step.
    xcCdAudio* cd(int32_t id, const char* name, int32_t loop = 0) {
        return static_cast<xcCdAudio*>(xMediaList->xAdd(entry(id, name, xk_MEDIA_CDAUDIO, 0, loop)));
    }
    xcMidi* midi(int32_t id, const char* name, int32_t loop = 0) {
        return static_cast<xcMidi*>(xMediaList->xAdd(entry(id, name, xk_MEDIA_MIDI, 0, loop)));
    }
    // Only the end of the path is compared, because the front is a temporary folder. The length
    // check comes first: for a shorter path the subtraction would wrap to a huge position. A
    // nonzero currentPlay() is needed too, so a path alone does not count as playing.
    bool playingFile(const char* tail) {
        const std::string& path = audio.musicPath();
        return audio.currentPlay() != 0 && path.size() >= std::strlen(tail) &&
               path.compare(path.size() - std::strlen(tail), std::string::npos, tail) == 0;
    }
};

} // namespace

TEST_F(Music, ACdItemPlaysTheFileOfItsTrackAndAName) {
    struct Case {
        const char* name;
        int16_t track;
        const char* file;
    };
    // The leading digits of the name give the track and the rest is ignored, so "6xyz" is track 6.
    // A name such as "intro" that starts with no number falls back to track 2.
    const Case cases[] = {{"5", 5, "TRACK05.OGG"}, {"6xyz", 6, "TRACK06.OGG"}, {"intro", 2, "TRACK02.OGG"}, {"", 2, "TRACK02.OGG"}};
    int32_t id = 1;
    for (const Case& c : cases) {
        xcCdAudio* item = cd(id++, c.name);
        ASSERT_EQ(item->xPlay(), 0);
        EXPECT_EQ(item->xGetTrack(), c.track) << c.name;
        EXPECT_TRUE(item->xIsPlaying()) << c.name;
        EXPECT_TRUE(playingFile(c.file)) << c.name << ": " << audio.musicPath();
        EXPECT_EQ(xMediaList->cdItem, item->xGetId());
    }
    // A track without a file does not play, silently.
    xcCdAudio* none = cd(50, "9");
    EXPECT_EQ(none->xPlay(), 0);
    EXPECT_FALSE(none->xIsPlaying());
    // The last pass of the loop left its item playing with its id in cdItem. The play that finds
    // no file clears that id as well.
    EXPECT_EQ(xMediaList->cdItem, 0);
}

TEST_F(Music, TheEndNoticeOfAStoppedTrackDoesNotEndTheNextOne) {
    xcCdAudio* first = cd(1, "5");
    xcCdAudio* second = cd(2, "6");
    ASSERT_EQ(first->xPlay(), 0);
    // Every start gets a new device number, and an end notice carries the number it belongs to.
    // That is how a late notice can be told from one for the current track.
    const int32_t firstDevice = xMediaList->cdDevice;
    ASSERT_EQ(second->xPlay(), 0);
    EXPECT_FALSE(first->xIsPlaying());
    EXPECT_NE(xMediaList->cdDevice, firstDevice);
    xMediaList->xNotify(firstDevice);  // the halted track's notice arrives late
    xMediaList->xTick();
    EXPECT_TRUE(second->xIsPlaying());
    EXPECT_TRUE(playingFile("TRACK06.OGG"));

    audio.finishMusic();  // the second track really ends
    xMediaList->xTick();
    EXPECT_FALSE(second->xIsPlaying());
    EXPECT_EQ(xMediaList->cdItem, 0);
}

TEST_F(Music, WithoutSlowPollingACdTrackEndsOnlyByItsNotice) {
    xcCdAudio* item = cd(1, "5");
    ASSERT_EQ(item->xPlay(), 0);
    // Five seconds pass after this, enough for any regular poll to notice the silence, yet the
    // item must still count as playing.
    audio.stopMusic(audio.currentPlay());  // gone quiet without a notice
    clock.advanceMs(5000);
    xMediaList->xTick();
    EXPECT_TRUE(item->xIsPlaying());
    // With slow polling on, the list asks the device itself, and the tick a second later finds
    // that the track is gone.
    xMediaList->xEnableSlowPoll();
    clock.advanceMs(1000);
    xMediaList->xTick();
    EXPECT_FALSE(item->xIsPlaying());
}

TEST_F(Music, ALoopingMidiItemRestartsAtItsEndUnlessPaused) {
    xcMidi* song = midi(1, "SONG", 1);
    ASSERT_EQ(song->xPlay(), 0);
    // The number identifies one start of the stream: unchanged, it proves that the second xPlay
    // did not restart the song; changed after the end, it proves that the loop really started it
    // again.
    const uint32_t firstPlay = audio.currentPlay();
    ASSERT_NE(firstPlay, 0u);
    EXPECT_EQ(song->xPlay(), 0);  // already playing: nothing changes
    EXPECT_EQ(audio.currentPlay(), firstPlay);

    audio.finishMusic();
    xMediaList->xTick();
    EXPECT_TRUE(song->xIsPlaying());
    EXPECT_NE(audio.currentPlay(), firstPlay);
    EXPECT_TRUE(playingFile("SONG.MID"));

    song->xPause();
    EXPECT_TRUE(audio.musicPaused());
    // The stream ends while the item is paused. A loop that ignored the pause would start the song
    // again here and give currentPlay() a new number.
    audio.finishMusic();
    xMediaList->xTick();
    EXPECT_TRUE(song->xIsPaused());
    EXPECT_EQ(audio.currentPlay(), 0u);  // left alone, not restarted
}

TEST_F(Music, MidiAndCdShareOneMusicStream) {
    xcMidi* song = midi(1, "SONG");
    xcMidi* other = midi(2, "OTHER");
    xcCdAudio* track = cd(3, "5");
    ASSERT_EQ(song->xPlay(), 0);
    ASSERT_EQ(other->xPlay(), 0);
    // Starting one item ends the one before it, first from MIDI to MIDI and then from MIDI to CD.
    // The list keeps the ids in separate fields, so midiItem has to be cleared when the CD takes
    // over.
    EXPECT_FALSE(song->xIsPlaying());
    ASSERT_EQ(track->xPlay(), 0);
    EXPECT_FALSE(other->xIsPlaying());
    EXPECT_EQ(xMediaList->midiItem, 0);
    EXPECT_EQ(xMediaList->cdItem, 3);
    // The stopped MIDI's device must not be polled as ended and restart anything.
    clock.advanceMs(500);
    xMediaList->xTick();
    EXPECT_TRUE(track->xIsPlaying());
}

TEST_F(Music, AMissingMidiFileFailsAndAPlayFailureShowsOneBox) {
    // The hook below captures nothing and can reach the list only because it is static. A static
    // outlives the test, so it is emptied first in case the test is repeated.
    static std::vector<std::string> boxes;
    boxes.clear();
    xcMediaHooks hooks;
    hooks.errorBox = [](const char* caption, const char* text) { boxes.push_back(std::string(caption) + "|" + text); };
    xSetMediaHooks(hooks);
    // The two failures differ: a missing file comes back as an error code without a box, while a
    // file that the device refuses shows one box and xPlay still answers 0.
    EXPECT_EQ(midi(1, "NOSONG")->xPlay(), xk_ERROR_FILENOTFOUND);
    EXPECT_TRUE(boxes.empty());
    audio.failNextMusic("The file is not a MIDI sequence.");
    xcMidi* song = midi(2, "SONG");
    EXPECT_EQ(song->xPlay(), 0);
    EXPECT_FALSE(song->xIsPlaying());
    EXPECT_EQ(xMediaList->midiItem, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MCI Error|The file is not a MIDI sequence.");
}

TEST_F(Music, TheCdVolumeSetsTheMusicLoudnessWhileATrackPlays) {
    xcCdAudio* item = cd(1, "5");
    // The low word, 0x4000, becomes the music volume, while the getter returns both words. Set
    // before any track plays, the value is kept and applied at the start; during a track a new
    // value takes effect at once.
    xMediaList->xSetAuxVolume(0x2000'4000);
    EXPECT_EQ(xMediaList->xGetAuxVolume(), 0x2000'4000u);
    ASSERT_EQ(item->xPlay(), 0);
    EXPECT_EQ(audio.musicVolume(), 0x4000);
    xMediaList->xSetAuxVolume(0x1000);
    EXPECT_EQ(audio.musicVolume(), 0x1000);
}
