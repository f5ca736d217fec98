// FLC films: our writer's output decodes to the exact pixels, malformed films are refused or
// cut short, and the player places, paces and replaces films on the headless screen.
#include "tests/media/mediaFixture.h"

#include "engine/core/xErrors.h"
#include "engine/media/xcFlc.h"
#include "engine/media/xcFlcDecoder.h"
#include "engine/media/xcFlcWriter.h"

using media_test::entry;
using media_test::MediaTest;
using vorn::media::FlcDecoder;
using vorn::media::FlcFilm;

namespace {

// Colour i of the film is (4 * (i % 64), 4 * (i / 64), 0): distinct in 6 bits, so a nearest
// search that reads the red and green components gives i back.
FlcFilm testFilm(int32_t width, int32_t height) {
    FlcFilm film;
    film.width = width;
    film.height = height;
    film.speedMs = 70;
    for (int i = 0; i < 256; ++i) film.palette[i] = {static_cast<uint8_t>(4 * (i % 64)), static_cast<uint8_t>(4 * (i / 64)), 0};
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<uint8_t> gradient(n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) gradient[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x + 3 * y);
    film.frames.push_back(gradient);
    // A square moving over the gradient: small deltas with skipped lines and runs.
    for (int step = 0; step < 3; ++step) {
        auto f = gradient;
        for (int y = 2 + step; y < std::min(height, 9 + step); ++y)
            for (int x = 5 * step; x < std::min(width, 5 * step + 9); ++x) f[static_cast<size_t>(y) * width + x] = 200;
        if ((width & 1) != 0) f[static_cast<size_t>(height - 1) * width + width - 1] = static_cast<uint8_t>(17 + step);
        film.frames.push_back(f);
    }
    film.frames.push_back(std::vector<uint8_t>(n, 0));  // black
    std::vector<uint8_t> noise(n);
    uint32_t seed = 12345;
    for (auto& v : noise) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(seed >> 16);
    }
    film.frames.push_back(noise);  // a full copy beats the delta
    film.frames.push_back(gradient);
    return film;
}

uint8_t nearestOfTestPalette(uint8_t red6, uint8_t green6, uint8_t) { return static_cast<uint8_t>(red6 + 64 * green6); }

FlcDecoder::ReadAtFn memoryReader(const std::string& file) {
    return [&file](uint32_t offset, void* buffer, uint32_t n) {
        if (static_cast<uint64_t>(offset) + n > file.size()) return false;
        std::memcpy(buffer, file.data() + offset, n);
        return true;
    };
}

} // namespace

TEST(FlcDecoder, AWrittenFilmDecodesToItsExactPixels) {
    // Even and odd widths (the odd last pixel has its own opcode) and one wide enough for
    // column skips beyond 255.
    for (auto [w, h] : {std::pair{64, 48}, std::pair{63, 17}, std::pair{600, 12}}) {
        const FlcFilm film = testFilm(w, h);
        const std::string file = vorn::media::writeFlc(film);
        ASSERT_FALSE(file.empty());
        FlcDecoder decoder;
        ASSERT_EQ(decoder.open(memoryReader(file), static_cast<uint32_t>(file.size()), &nearestOfTestPalette), 0);
        EXPECT_EQ(decoder.pixels(), film.frames[0]) << w;
        for (size_t k = 1; k < film.frames.size(); ++k) {
            const bool more = decoder.nextFrame();
            EXPECT_EQ(more, k + 1 < film.frames.size()) << w << " frame " << k;
            EXPECT_EQ(decoder.pixels(), film.frames[k]) << w << " frame " << k;
        }
        EXPECT_FALSE(decoder.nextFrame());
        ASSERT_EQ(decoder.rewind(), 0);
        EXPECT_EQ(decoder.pixels(), film.frames[0]);
    }
}

TEST(FlcDecoder, RefusesWhatIsNotAnFlcAndBoundsBrokenFrames) {
    const FlcFilm film = testFilm(32, 8);
    const std::string good = vorn::media::writeFlc(film);
    auto openOf = [](const std::string& file) {
        FlcDecoder decoder;
        return decoder.open(memoryReader(file), static_cast<uint32_t>(file.size()), &nearestOfTestPalette);
    };
    std::string fli = good;
    fli[4] = 0x11;  // 0xAF11
    std::string huge = good;
    huge[8] = 0;
    huge[9] = 0x20;  // 8192 wide
    std::string noFrame1 = good.substr(0, 140);
    std::string badFrameType = good;
    badFrameType[132] = 0;
    EXPECT_EQ(openOf(fli), FlcDecoder::kNotFlc);
    EXPECT_EQ(openOf(huge), FlcDecoder::kNotFlc);
    EXPECT_EQ(openOf(good.substr(0, 100)), FlcDecoder::kHeaderUnreadable);
    EXPECT_EQ(openOf(noFrame1), FlcDecoder::kFrameUnreadable);
    EXPECT_EQ(openOf(badFrameType), FlcDecoder::kFrameUnreadable);

    // A film cut inside frame 2 ends there like after its last frame.
    FlcDecoder decoder;
    const uint32_t frame2 = static_cast<uint8_t>(good[84]) | static_cast<uint8_t>(good[85]) << 8;
    const std::string cut = good.substr(0, frame2 + 20);
    ASSERT_EQ(decoder.open(memoryReader(cut), static_cast<uint32_t>(cut.size()), &nearestOfTestPalette), 0);
    int frames = 0;
    while (decoder.nextFrame()) ++frames;
    EXPECT_LT(frames, static_cast<int>(film.frames.size()) - 1);
}

TEST(FlcDecoder, ChunksAreReadOnlyInsideThemselves) {
    FlcDecoder decoder;
    decoder.resetFrame(4, 2, &nearestOfTestPalette);
    // A colour packet starting at index 16 maps its first triple onto entry 16.
    std::string colours = std::string("\x01\x00\x10\x01", 4) + std::string("\x08\x04\x00", 3);
    decoder.decodeChunks(reinterpret_cast<const uint8_t*>(vorn::media::flcChunk(4, colours).data()), colours.size() + 6, true);
    EXPECT_EQ(decoder.colourMap()[16], 2 + 64 * 1);
    EXPECT_EQ(decoder.colourMap()[17], 17);

    // A chunk size below its header ends the frame; a size past the data is cut to it; a
    // byte run whose data stops early leaves the rest as it was.
    const std::string tiny = std::string("\x03\x00\x00\x00\x0f\x00", 6) + std::string(40, '\x7f');
    decoder.decodeChunks(reinterpret_cast<const uint8_t*>(tiny.data()), tiny.size(), false);
    const std::string run = vorn::media::flcChunk(15, std::string("\x00\x04\x10", 3));
    std::string claimed = run;
    claimed[0] = 100;
    decoder.decodeChunks(reinterpret_cast<const uint8_t*>(claimed.data()), claimed.size(), false);
    EXPECT_EQ(decoder.pixels(), (std::vector<uint8_t>{66, 66, 66, 66, 0, 0, 0, 0}));  // 16 through the map
    // Colours of later frames are ignored.
    decoder.decodeChunks(reinterpret_cast<const uint8_t*>(vorn::media::flcChunk(4, colours).data()), colours.size() + 6, false);
    EXPECT_EQ(decoder.colourMap()[16], 66);
}

namespace {

class Flic : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // The engine palette: the test film's colours, so each maps onto its own index.
        vorn::platform::PaletteColour palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<uint8_t>(4 * (i % 64)), static_cast<uint8_t>(4 * (i / 64)), 0};
        platform.presenter().setPalette(0, 256, palette);
    }
    xcFlic* addFilm(int32_t id, const char* name, const FlcFilm& film, int32_t loop = 0) {
        writeData(std::string(name) + ".FLC", vorn::media::writeFlc(film));
        return static_cast<xcFlic*>(xMediaList->xAdd(entry(id, name, xk_MEDIA_FLC, 0, loop)));
    }
    uint8_t pixel(int32_t x, int32_t y) { return platform.nullPresenter().pixelAt(x, y); }
    // One idle pass every 100 ms.
    void idle(int passes) {
        for (int i = 0; i < passes; ++i) {
            clock.advanceMs(100);
            xMediaList->xTick();
        }
    }
};

} // namespace

TEST_F(Flic, A320By200FilmPlayedCentredLandsAt160And140) {
    const FlcFilm film = testFilm(320, 200);
    xcFlic* item = addFilm(5, "CENTRE", film);
    ASSERT_EQ(item->xPlay(), 0);
    EXPECT_EQ(item->xGetShownX(), 160);
    EXPECT_EQ(item->xGetShownY(), 140);
    EXPECT_EQ(xMediaList->flcItem, 5);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 199}, std::pair{17, 33}})
        EXPECT_EQ(pixel(160 + x, 140 + y), film.frames[0][static_cast<size_t>(y) * 320 + x]) << x << "," << y;
    EXPECT_EQ(pixel(159, 140), 0);
    EXPECT_EQ(pixel(480, 340), 0);
}

TEST_F(Flic, TheViewOffsetIsAddedAndFramesAreClippedToTheScreen) {
    xcMediaHooks hooks;
    hooks.modifyForOffset = [](int32_t& x, int32_t& y) { x += 10; y += 20; };
    xSetMediaHooks(hooks);
    const FlcFilm film = testFilm(64, 48);
    xcFlic* item = addFilm(1, "EDGE", film);
    ASSERT_EQ(item->xPlayAt(600, 450), 0);
    EXPECT_EQ(item->xGetShownX(), 610);
    EXPECT_EQ(pixel(610, 470), film.frames[0][0]);
    EXPECT_EQ(pixel(639, 479), film.frames[0][9 * 64 + 29]);
    idle(40);  // the rest of the film, every frame clipped
    EXPECT_FALSE(item->xIsPlaying());
}

TEST_F(Flic, AnFliOrBrokenFilmIsRefusedAndNothingIsShown) {
    FlcFilm film = testFilm(32, 8);
    std::string fli = vorn::media::writeFlc(film);
    fli[4] = 0x11;
    writeData("OLD.FLC", fli);
    auto* item = static_cast<xcFlic*>(xMediaList->xAdd(entry(1, "OLD", xk_MEDIA_FLC)));
    EXPECT_EQ(item->xPlay(), xk_ERROR_MEDIANOTFOUND);
    EXPECT_FALSE(item->xIsPlaying());
    EXPECT_EQ(xMediaList->flcItem, 0);
    for (int x = 300; x < 340; ++x) EXPECT_EQ(pixel(x, 240), 0);
    auto* missing = static_cast<xcFlic*>(xMediaList->xAdd(entry(2, "NOFILM", xk_MEDIA_FLC)));
    EXPECT_EQ(missing->xPlay(), xk_ERROR_FILENOTFOUND);
}

TEST_F(Flic, FramesAdvanceNoFasterThanEvery400MsNorThanTheFilmsSpeed) {
    struct Case {
        uint32_t speed;
        int passes;
        int frames;
    };
    // 70 ms: every fourth 100 ms pass; 500 ms: the fourth pass is too early, the eighth shows.
    for (const Case c : {Case{70, 4, 1}, Case{70, 12, 3}, Case{500, 4, 0}, Case{500, 8, 1}, Case{500, 16, 2}}) {
        FlcFilm film = testFilm(16, 8);
        film.speedMs = c.speed;
        xcFlic* item = addFilm(static_cast<int32_t>(c.speed * 100 + c.passes), "PACE", film);
        ASSERT_EQ(item->xPlay(), 0);
        idle(c.passes);
        EXPECT_EQ(item->xGetPlayer().xDecoder().counter(), c.frames) << c.speed << " ms, " << c.passes << " passes";
        item->xStop();
    }
}

TEST_F(Flic, ASecondFilmStopsTheFirstAndALoopingFilmRestartsWhereItWasAsked) {
    FlcFilm film = testFilm(16, 8);
    film.frames.resize(2);
    xcFlic* first = addFilm(1, "FIRST", film);
    xcFlic* looping = addFilm(2, "LOOPS", film, 1);
    ASSERT_EQ(first->xPlayAt(10, 10), 0);
    ASSERT_EQ(looping->xPlayAt(100, 50), 0);
    EXPECT_FALSE(first->xIsPlaying());
    EXPECT_EQ(xMediaList->flcItem, 2);
    idle(8);  // the second frame, then the end: played again at the same place
    EXPECT_TRUE(looping->xIsPlaying());
    EXPECT_EQ(looping->xGetShownX(), 100);
    EXPECT_EQ(looping->xGetShownY(), 50);
    EXPECT_EQ(xMediaList->flcItem, 2);
}

TEST_F(Flic, DrawingTakesTheScreenWriteBracketAroundTheFrame) {
    static std::vector<std::array<int32_t, 4>> begun;
    static int ended = 0;
    begun.clear();
    ended = 0;
    xcMediaHooks hooks;
    hooks.screenWriteBegin = [](int32_t l, int32_t t, int32_t r, int32_t b) { begun.push_back({l, t, r, b}); };
    hooks.screenWriteEnd = [] { ++ended; };
    xSetMediaHooks(hooks);
    xcFlic* item = addFilm(1, "BRACKET", testFilm(20, 10));
    ASSERT_EQ(item->xPlayAt(5, 6), 0);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0], (std::array<int32_t, 4>{5, 6, 25, 16}));
    EXPECT_EQ(ended, 1);
}
