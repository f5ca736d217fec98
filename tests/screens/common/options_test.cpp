// options.dat: layout, defaults for what a missing or short file lacks, the one-hot counter
// choice, clamped volume levels, and the words written back.
#include "game/screens/common/optionsFile.h"
#include "platform/os/files.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tavik::screens;

// The tests write a hand-made options.dat into a temporary config folder, load it, and compare the
// option record in memory or the bytes a save puts back. The file is bare 16-bit words in the
// machine's own byte order, with no header, so a word's position alone says which option it is.
// The options are global and outlive a test, so the fixture resets them before each one.
std::string words(const std::vector<int16_t>& values) {
    std::string bytes(values.size() * 2, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

class OptionsFile : public ::testing::Test {
protected:
    OptionsFile() { resetOptions(); }
    void write(const std::string& bytes) { vorn::test::TempRoots::write(roots.roots.configDir / "options.dat", bytes); }
    std::string written() { return vorn::test::TempRoots::read(roots.roots.configDir / "options.dat"); }
    vorn::test::TempRoots roots;
};

TEST_F(OptionsFile, MissingAndShortFilesKeepTheDefaultsOfWhatTheyLack) {
    struct Case {
        std::string file; // empty: no file at all
        gameOptions expected;
    };
    gameOptions defaults;
    gameOptions firstThree = defaults;
    firstThree.reducedGraphics = 1;
    firstThree.gridOption = 1;
    firstThree.labelsOption = 1;
    gameOptions firstPart = firstThree;
    firstPart.computerBritish = 1;
    // The choice is stored as three words with one set, so choosing the third also means clearing
    // the first, which the defaults set.
    firstPart.counterChoice[0] = 0;
    firstPart.counterChoice[1] = 0;
    firstPart.counterChoice[2] = 1;
    gameOptions whole = firstPart;
    whole.musicVolume = 3;
    whole.effectsVolume = 12;
    whole.effectsOn = 0;
    whole.musicOn = 0;
    const Case cases[] = {
        {"", defaults},
        {words({1, 1, 1}), firstThree},
        {words({1, 1, 1}) + "\x01", firstThree}, // an odd byte is not half a word
        {words({1, 1, 1, 1, 0, 0, 1}), firstPart},
        {words({1, 1, 1, 1, 0, 0, 1, 3, 12}), [&] {
             gameOptions o = firstPart;
             o.musicVolume = 3;
             o.effectsVolume = 12;
             return o;
         }()},
        {words({1, 1, 1, 1, 0, 0, 1, 3, 12, 0, 0}), whole},
        {words({1, 1, 1, 1, 0, 0, 1, 3, 12, 0, 0, 9, 9}), whole}, // bytes past 22 are not read
    };
    for (const Case& c : cases) {
        // An empty string stands for no file; remove does not mind that the first case has none to
        // delete.
        if (c.file.empty()) std::filesystem::remove(roots.roots.configDir / "options.dat");
        else write(c.file);
        loadOptions();
        // Comparing the whole record also catches a change to an option the short file does not
        // hold.
        EXPECT_EQ(std::memcmp(&optionsRecord(), &c.expected, sizeof(gameOptions)), 0) << c.file.size() << " bytes";
    }
}

TEST_F(OptionsFile, TheFirstNonzeroChoiceWordDecidesAndAllZeroKeepsTheCurrentChoice) {
    struct Case {
        int16_t a, b, c;
        int16_t before, after;
    };
    // Words 1, 1, 0 give choice 0 although the second is set too; 0, -3, 5 gives 1, because a
    // negative word counts as set.
    const Case cases[] = {
        {1, 1, 0, 2, 0}, {0, 1, 1, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 0, 0, 0}, {0, 0, 0, 2, 2}, {0, -3, 5, 0, 1},
    };
    for (const Case& c : cases) {
        // Set before loading, since three zero words leave this value standing: 2 stays 2.
        optionsInUse().counterChoice = c.before;
        write(words({0, 0, 0, 0, c.a, c.b, c.c}));
        loadOptions();
        EXPECT_EQ(optionsInUse().counterChoice, c.after) << c.a << c.b << c.c;
    }
}

TEST_F(OptionsFile, VolumeLevelsAreClampedBeforeTheyIndexTheTables) {
    // Levels run from 0 to 15, so 99 loads as 15 and -7 as 0.
    write(words({0, 0, 0, 0, 1, 0, 0, 99, -7, 1, 1}));
    loadOptions();
    EXPECT_EQ(optionsRecord().musicVolume, 15);
    EXPECT_EQ(optionsRecord().effectsVolume, 0);
    EXPECT_EQ(musicVolumeFor(optionsRecord().musicVolume), 61440);
    EXPECT_EQ(effectsAttenuationFor(optionsRecord().effectsVolume), -10000);
    // The lookups limit their argument themselves too: -1 reads as level 0. Music rises by 4096 a
    // level, so 7 gives 28672.
    EXPECT_EQ(musicVolumeFor(-1), 0);
    EXPECT_EQ(musicVolumeFor(7), 28672);
    EXPECT_EQ(effectsAttenuationFor(7), -2300);
    EXPECT_EQ(effectsAttenuationFor(1000), 0);
}

TEST_F(OptionsFile, SavingWritesTheTwentyTwoBytesAndTheLockSavesReducedGraphics) {
    loadOptions(); // no file: defaults
    ASSERT_TRUE(saveOptions());
    EXPECT_EQ(written(), words({0, 0, 0, 0, 1, 0, 0, 7, 7, 1, 1}));

    // No saveOptions call follows: the lock itself must write the file, with the first word now 1.
    lockReducedGraphics();
    EXPECT_TRUE(optionsInUse().reducedGraphicsLocked);
    EXPECT_EQ(optionsInUse().reducedGraphics, 1);
    EXPECT_EQ(written(), words({1, 0, 0, 0, 1, 0, 0, 7, 7, 1, 1}));

    optionsInUse().gridOption = 1;
    // The argument is the counter choice, so 2 becomes the words 0, 0, 1; the grid option set
    // directly above goes out in the same save.
    saveStartScreenOptions(2);
    EXPECT_EQ(written(), words({1, 1, 0, 0, 0, 0, 1, 7, 7, 1, 1}));
    loadOptions();
    EXPECT_EQ(optionsInUse().counterChoice, 2);
    EXPECT_EQ(optionsInUse().gridOption, 1);
}

TEST_F(OptionsFile, ASaveThatCannotBeWrittenKeepsThePreviousFile) {
    write(words({0, 1, 1, 0, 0, 1, 0, 3, 4, 1, 1}));
    const std::string before = written();
    loadOptions();
    optionsInUse().gridOption = 0;
    // One byte less than the 22 a save needs.
    vorn::os::setFreeSpaceFunction([](const std::filesystem::path&) { return std::optional<uint64_t>(21); });
    saveStartScreenOptions(0);
    EXPECT_FALSE(saveOptions());
    vorn::os::setFreeSpaceFunction(nullptr);
    EXPECT_EQ(written(), before);
    // The failed saves lost nothing in memory: with the real free-space function back, the file
    // gets grid 0 and choice 0.
    EXPECT_TRUE(saveOptions());
    EXPECT_EQ(written(), words({0, 0, 1, 0, 1, 0, 0, 3, 4, 1, 1}));
}

} // namespace
