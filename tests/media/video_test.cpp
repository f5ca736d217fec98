// Videos of the forms our tools write play in their rectangle at their own pace with their
// sound; every other form fails quietly and gives the sound device back.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"
#include "engine/media/xcAviFile.h"
#include "engine/media/xcVideo.h"

using media_test::entry;
using media_test::MediaTest;
using vorn::media::AviFilm;

namespace {

AviFilm testFilm(bool rle, int32_t width = 40, int32_t height = 30) {
    AviFilm film;
    film.width = width;
    film.height = height;
    film.microSecPerFrame = 100000;  // 10 frames a second
    film.rle = rle;
    for (int i = 0; i < 256; ++i) film.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(4 * (i % 64)), static_cast<uint8_t>(4 * (i / 64)), 0};
    for (int f = 0; f < 5; ++f) {
        std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x / 4 + y * 2 + f * 10);
        film.frames.push_back(frame);
    }
    film.soundFormat = media_test::stereo16();
    const auto samples = media_test::ramp(2000, 3);
    film.sound.assign(reinterpret_cast<const uint8_t*>(samples.data()), reinterpret_cast<const uint8_t*>(samples.data()) + samples.size() * 2);
    return film;
}

class Video : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_EQ(xSoundDevice->xInit(), 0);
        vorn::platform::PaletteColour palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(4 * (i % 64)), static_cast<uint8_t>(4 * (i / 64)), 0};
        platform.presenter().setPalette(0, 256, palette);
    }
    xcVideo* addVideo(int32_t id, const char* name, const std::string& bytes) {
        writeData(std::string(name) + ".AVI", bytes);
        return static_cast<xcVideo*>(xMediaList->xAdd(entry(id, name, xk_MEDIA_AVI)));
    }
    uint8_t pixel(int32_t x, int32_t y) { return platform.nullPresenter().pixelAt(x, y); }
};

} // namespace

TEST_F(Video, AFilmOfOurFormsPlaysItsFramesAndSoundThenGivesTheSoundBack) {
    for (bool rle : {false, true}) {
        const AviFilm film = testFilm(rle);
        writeData("FX.WAV", wavOfFileSize(2000));
        auto* fx = static_cast<xcDigi*>(xMediaList->xAdd(entry(rle ? 2 : 1, "FX", xk_MEDIA_WAV, 1)));
        ASSERT_EQ(fx->xLoadFor(true), 0);
        xcVideo* video = addVideo(rle ? 20 : 10, rle ? "RLE" : "RAW", vorn::media::writeAvi(film));
        ASSERT_EQ(video->xPlay(), 0);
        ASSERT_TRUE(video->xIsPlaying()) << video->xGetLastError();
        EXPECT_EQ(video->xGetWidth(), 40);
        EXPECT_EQ(video->xGetLastX(), 300);
        EXPECT_EQ(video->xGetLastY(), 225);
        EXPECT_EQ(pixel(300, 225), film.frames[0][0]);
        EXPECT_EQ(pixel(339, 254), film.frames[0][29 * 40 + 39]);
        // No effect starts while the film has the sound; the film's own sound plays.
        EXPECT_FALSE(fx->xIsLoaded());
        EXPECT_EQ(fx->xPlay(), 0);
        EXPECT_FALSE(fx->xIsPlaying());
        const auto rendered = audio.render(2000);
        EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), reinterpret_cast<const int16_t*>(film.sound.data())));

        clock.advanceMs(250);
        xMediaList->xTick();
        EXPECT_EQ(video->xGetFramesShown(), 3);
        EXPECT_EQ(pixel(305, 230), film.frames[2][5 * 40 + 5]);
        clock.advanceMs(400);
        xMediaList->xTick();  // past the last frame: the player stops
        clock.advanceMs(100);
        xMediaList->xTick();  // and the poll finishes the item
        EXPECT_FALSE(video->xIsPlaying());
        EXPECT_EQ(xMediaList->videoItem, 0);
        EXPECT_EQ(pixel(301, 226), film.frames[4][41]);
        EXPECT_TRUE(fx->xIsLoaded());  // the device was taken back
        EXPECT_EQ(fx->xPlay(), 0);
        EXPECT_TRUE(fx->xIsPlaying());
        fx->xStop();
        EXPECT_EQ(media->mixer().bufferCount(), rle ? 2u : 1u);  // the preloaded effects only
    }
}

TEST_F(Video, AFilmPlayedTwiceShowsAtTheSamePlace) {
    xcVideo* video = addVideo(1, "TWICE", vorn::media::writeAvi(testFilm(true, 64, 20)));
    ASSERT_EQ(video->xPlay(), 0);
    const int32_t x = video->xGetLastX();
    const int32_t y = video->xGetLastY();
    video->xStop();
    ASSERT_EQ(video->xPlay(), 0);
    EXPECT_EQ(video->xGetLastX(), x);
    EXPECT_EQ(video->xGetLastY(), y);
}

TEST_F(Video, OtherFormsFailQuietlyAndTheSoundComesBack) {
    std::string film = vorn::media::writeAvi(testFilm(false));
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string deep = film;
    const size_t strf = deep.find("strf");
    std::string compressed = film;
    compressed.replace(strf + 8 + 16, 4, "MJPG");
    std::string trueColour = film;
    trueColour[strf + 8 + 14] = 24;
    std::string adpcm = film;
    adpcm[film.find("strf", strf + 4) + 8] = 2;
    std::string overrun = film;
    overrun[film.find("movi") - 8 + 4] = static_cast<char>(0xFF);
    overrun[film.find("movi") - 8 + 5] = static_cast<char>(0xFF);
    const Case cases[] = {
        {"MJPG", compressed},        {"24-bit", trueColour},           {"ADPCM sound", adpcm},
        {"list past the file", overrun}, {"not an AVI", "RIFF\4\0\0\0WAVE"}, {"empty", ""},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        xcVideo* video = addVideo(id, ("BAD" + std::to_string(id)).c_str(), c.bytes);
        ++id;
        EXPECT_EQ(video->xPlay(), 0) << c.what;
        EXPECT_FALSE(video->xIsPlaying()) << c.what;
        EXPECT_FALSE(video->xGetLastError().empty()) << c.what;
        EXPECT_TRUE(xSoundDevice->xIsEnabled()) << c.what;
        EXPECT_EQ(xMediaList->videoItem, 0) << c.what;
    }
    EXPECT_EQ(pixel(320, 240), 0);
    xcVideo* missing = static_cast<xcVideo*>(xMediaList->xAdd(entry(99, "NOFILM", xk_MEDIA_AVI)));
    EXPECT_EQ(missing->xPlay(), xk_ERROR_FILENOTFOUND);
    EXPECT_TRUE(xSoundDevice->xIsEnabled());
}

TEST(AviReader, RleEscapesStayInsideTheFrame) {
    vorn::media::AviInfo info;
    info.width = 4;
    info.height = 2;
    info.bottomUp = false;
    info.rle = true;
    std::vector<uint8_t> pixels(8, 9);
    // A run past the row's end, a delta far outside, an absolute run cut short by the data.
    const uint8_t data[] = {6, 1, 0, 0, 0, 2, 200, 200, 0, 3, 7, 8};
    vorn::media::decodeAviFrame(info, data, sizeof data, pixels);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 1, 1, 1, 9, 9, 9, 9}));
    const uint8_t absolute[] = {0, 0, 0, 3, 5, 6, 7, 0, 0, 1};
    vorn::media::decodeAviFrame(info, absolute, sizeof absolute, pixels);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 1, 1, 1, 5, 6, 7, 9}));
}

// A row of millions of runs (or skips) with no end-of-line would carry a plain column counter
// past its range; the column stops at the frame's width and the next row starts clean.
TEST(AviReader, ARowLongerThanTheCounterCanHoldStaysInItsRow) {
    vorn::media::AviInfo info;
    info.width = 4;
    info.height = 3;
    info.bottomUp = false;
    info.rle = true;
    // Runs of 255 pixels of colour 255, enough of them that 255 * runs > INT32_MAX.
    constexpr size_t runs = (size_t{1} << 31) / 255 + 2;
    std::vector<uint8_t> data(runs * 2, 255);
    // The next row: two pixels, skips far past the width, a pixel that falls outside.
    data.insert(data.end(), {0, 0, 2, 5, 0, 2, 255, 0, 0, 2, 255, 0, 1, 6});
    data.insert(data.end(), {0, 0, 1, 7, 0, 1});
    std::vector<uint8_t> pixels(12, 9);
    vorn::media::decodeAviFrame(info, data.data(), data.size(), pixels);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 255, 255, 255, 5, 5, 9, 9, 7, 9, 9, 9}));
}
