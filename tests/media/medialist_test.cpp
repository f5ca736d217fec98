// The media list built from resource section 3 at engine open step 10, and the engine opening
// with and without a sound device.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"
#include "engine/media/xcFlc.h"

#include <cstdlib>

using media_test::entry;
using media_test::MediaTest;

namespace {

// "[VORN40]" and one media section of `count` entries (entry 0 blank) holding `entries`.
std::string resourceFile(const std::vector<xcResMediaEntry>& entries, int32_t claimedCount = -1) {
    // The data starts with one zeroed record, which stands for entry 0. The header therefore
    // counts one more than the entries passed in, and dataLength covers the blank record too.
    std::string data(xk_RES_MEDIA_ENTRY_SIZE, '\0');
    for (const auto& e : entries) {
        uint8_t raw[xk_RES_MEDIA_ENTRY_SIZE];
        e.xEncode(raw);
        data.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    xcResSectionHeader header;
    header.type = xk_RES_MEDIA;
    // A claimedCount of 0 or more replaces the true count, so a test can make the header disagree
    // with its data. Two entries give three records; claiming 5 leaves two that the data does not
    // hold. The default -1 writes the true count.
    header.count = claimedCount >= 0 ? claimedCount : static_cast<int32_t>(entries.size() + 1);
    header.entrySize = xk_RES_MEDIA_ENTRY_SIZE;
    header.dataLength = static_cast<int32_t>(data.size());
    uint8_t rawHeader[xk_RES_SECTION_HEADER_SIZE];
    header.xEncode(rawHeader);
    return std::string(xk_RES_SIGNATURE, 8) + std::string(reinterpret_cast<const char*>(rawHeader), sizeof rawHeader) + data;
}

class MediaList : public MediaTest {
protected:
    explicit MediaList(bool audioAvailable = true) : MediaTest(audioAvailable) {}
    void openResources(const std::string& bytes) {
        writeData("DATA/TAVIK.RES", bytes);
        // The file is written with a forward slash and named here with a backslash, so opening it
        // also relies on the resource file mapping such names onto the game tree.
        ASSERT_TRUE(resources.xSetName("DATA\\TAVIK.RES"));
        ASSERT_EQ(resources.xOpen(), 0);
    }
    std::vector<xcResMediaEntry> sampleEntries() {
        // Entries 31 and 32 both ask for preloading, so only the size of their files can make them
        // behave differently. Entry 33 has a type that the list does not build.
        return {entry(31, "SHORT", xk_MEDIA_WAV, 1), entry(32, "LONG", xk_MEDIA_WAV, 1), entry(33, "ODD", 7),
                entry(34, "FILM", xk_MEDIA_FLC), entry(35, "5", xk_MEDIA_CDAUDIO, 0, 1), entry(36, "SONG", xk_MEDIA_MIDI),
                entry(37, "MOVIE", xk_MEDIA_AVI)};
    }
    void writeSampleFiles() {
        // The sizes are those of whole files: 44 bytes go to the header, which leaves 3956 and
        // 39956 bytes of samples. The preload limit lies somewhere between the two.
        writeData("SHORT.WAV", wavOfFileSize(4000));
        writeData("LONG.WAV", wavOfFileSize(40000));
    }
};

class MediaListWithoutSound : public MediaList {
protected:
    MediaListWithoutSound() : MediaList(false) {}
};

} // namespace

TEST_F(MediaList, StepTenBuildsOneItemPerEntryAndPreloadsShortSounds) {
    writeSampleFiles();
    openResources(resourceFile(sampleEntries()));
    ASSERT_EQ(objects.vorn().xOpenDefault(), 0);
    EXPECT_EQ(xMediaList->xCount(), 6);  // the entry of type 7 was skipped, the rest read
    EXPECT_EQ(xMediaList->xFind(33), nullptr);
    EXPECT_EQ(xMediaList->xFind(99), nullptr);
    // The cast yields null both for a missing item and for one of another class, so the ASSERT_NE
    // checks below cover both before the pointers are used.
    auto* shortSound = dynamic_cast<xcDigi*>(xMediaList->xFind(31));
    auto* longSound = dynamic_cast<xcDigi*>(xMediaList->xFind(32));
    ASSERT_NE(shortSound, nullptr);
    ASSERT_NE(longSound, nullptr);
    EXPECT_TRUE(shortSound->xIsLoaded());
    EXPECT_FALSE(longSound->xIsLoaded());
    EXPECT_FALSE(longSound->xIsPreload());  // streamed when played
    EXPECT_NE(dynamic_cast<xcFlic*>(xMediaList->xFind(34)), nullptr);
    EXPECT_EQ(xMediaList->xFind(35)->xGetType(), xk_MEDIA_CDAUDIO);
    EXPECT_TRUE(xMediaList->xFind(35)->xIsLoop());
    EXPECT_TRUE(xSoundDevice->xIsEnabled());
}

TEST_F(MediaListWithoutSound, TheEngineOpensAndRunsSilent) {
    writeSampleFiles();
    openResources(resourceFile(sampleEntries()));
    ASSERT_EQ(objects.vorn().xOpenDefault(), 0);
    EXPECT_FALSE(xSoundDevice->xIsEnabled());
    EXPECT_EQ(xMediaList->xCount(), 6);
    // Without a device a play still answers 0, so callers need no special case for silence; only
    // xIsPlaying tells that nothing started.
    EXPECT_EQ(xMediaList->xFind(31)->xPlay(), 0);
    EXPECT_FALSE(xMediaList->xFind(31)->xIsPlaying());
    // A missing MIDI file is reported even when nothing could be heard. Once the file exists the
    // same item answers 0 and stays silent.
    EXPECT_EQ(xMediaList->xFind(36)->xPlay(), xk_ERROR_FILENOTFOUND);
    writeData("SONG.MID", "MThd");
    EXPECT_EQ(xMediaList->xFind(36)->xPlay(), 0);
    EXPECT_FALSE(xMediaList->xFind(36)->xIsPlaying());
    // No track file was written, yet a CD item answers 0 where the MIDI item above gave an error.
    EXPECT_EQ(xMediaList->xFind(35)->xPlay(), 0);
    xMediaList->xTick();
}

TEST_F(MediaList, AMissingSectionOrEntryFailsStepTen) {
    struct Case {
        std::string file;
        int16_t initAnswer;
        int32_t itemsKept;
    };
    // The first file is a bare signature without any section. The second runs out of records after
    // two good entries, and those two stay in the list although xInit fails.
    const Case cases[] = {
        {std::string(xk_RES_SIGNATURE, 8), xk_ERROR_NOMEDIASECTION, 0},
        {resourceFile({entry(1, "A", xk_MEDIA_FLC), entry(2, "B", xk_MEDIA_FLC)}, 5), xk_ERROR_MEDIANOTFOUND, 2},
    };
    for (const Case& c : cases) {
        openResources(c.file);
        // The assignment alone would build the new set before destroying the old one, so the old
        // set has to go first.
        media.reset();  // one set of media objects at a time
        media = std::make_unique<xcMediaObjects>(&audio, &resources);
        EXPECT_EQ(xMediaList->xInit(resources), c.initAnswer);
        EXPECT_EQ(xMediaList->xCount(), c.itemsKept);
    }
    // The resources still hold the short file of the last case, so the real step 10 fails and the
    // open answers with the number of that step.
    EXPECT_EQ(objects.vorn().xOpenDefault(), 10);
}

TEST_F(MediaList, TheMediaServiceIsSerialisedBetweenThreads) {
    writeData("FX.WAV", wavOfFileSize(1000));
    auto* fx = static_cast<xcDigi*>(xMediaList->xAdd(entry(1, "FX", xk_MEDIA_WAV)));
    // The engine is not opened in this test, so the sound device has to be started by hand before
    // anything can play.
    ASSERT_EQ(xSoundDevice->xInit(), 0);
    // The introduction's thread plays and stops while the UI thread runs the idle work.
    vorn::os::Thread intro([&] {
        for (int i = 0; i < 300; ++i) {
            fx->xPlay();
            fx->xStop();
        }
    });
    for (int i = 0; i < 300; ++i) xMediaList->xTick();
    // The join must come before the checks: only then has the last xStop run, and the counters can
    // be read without racing the other thread.
    intro.join();
    EXPECT_EQ(xSoundDevice->playingCount, 0);
    // The voice slot itself must be free as well; a count of zero alone would not show that the
    // slot was given back.
    EXPECT_EQ(xSoundDevice->voiceUsed[0], 0);
}
