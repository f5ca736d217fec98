// The turn screen between force turns. At one computer with two players (hot seat) the next
// player must see nothing of the last player's view behind it: a whole hot-seat game of two turns
// each, with the screenshots Ctrl+S takes at every turn screen, shows only black around it. Its
// caption reads on every force's picture in every colour the game gives it.
#include "tests/screens/gameDataFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/display/xBmpFormat.h"
#include "game/model/records/GameModel.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/play/turnScreen.h"

namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

TEST(TurnScreenHandover, OnlyAHotSeatChangeOfSidesDrawsTheCurtain) {
    struct Case {
        const char* what;
        bool network;
        int viewingSide, sideToMove;
        bool curtain;
    };
    const Case cases[] = {
        {"hot seat, the Axis hands over to the Allies", false, tavik::sideAxis, tavik::sideAllied, true},
        {"hot seat, the Allies hand over to the Axis", false, tavik::sideAllied, tavik::sideAxis, true},
        {"the U.S. force hands over to the British: the same player", false, tavik::sideAllied, tavik::sideAllied, false},
        {"after a computer turn the view is already the mover's", false, tavik::sideAxis, tavik::sideAxis, false},
        {"network play: every machine shows only its own side", true, tavik::sideAxis, tavik::sideAllied, false},
    };
    for (const Case& c : cases) {
        tavik::GameModel m;
        m.machine.networkGame = c.network;
        m.state.viewingSide = static_cast<int16_t>(c.viewingSide);
        m.state.sideToMove = static_cast<int16_t>(c.sideToMove);
        EXPECT_EQ(tavik::turnScreenHandsOver(m), c.curtain) << c.what;
    }
}

class TurnScreen : public GameDataTest {
protected:
    uint64_t at = 0;

    void clickAt(uint64_t t, int32_t x, int32_t y) {
        platform.nullEvents().pushAt(t, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(t + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(t + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
    void charAt(uint64_t t, uint32_t c) { platform.nullEvents().pushAt(t, WindowMessage::keyMessage(MessageKind::Char, c)); }
    uint64_t next(uint64_t gap = 700) { return at += gap; }

    xcIndexedImage screenshot(int n) {
        char name[16];
        std::snprintf(name, sizeof name, "SCR_%04d.BMP", n);
        std::ifstream in(roots.roots.userDir / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xcIndexedImage image;
        EXPECT_EQ(xDecodeBmp(bytes.data(), bytes.size(), image), 0) << name;
        // Pictures of the handovers for a person to look at, when a folder is named.
        if (const char* dir = std::getenv("TAVIK_HANDOVER_SHOTS"))
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return image;
    }
};

TEST_F(TurnScreen, AHotSeatHandoverShowsNothingOfTheMapBehindTheTurnScreen) {
    // Race for Bastogne, both sides played here with full fog of war (the start screen's
    // defaults), then Start.
    makeData();
    tavik::mapScreenState() = tavik::MapScreenState{};
    at = clock.nowMs64() + 30000; // the loading screen takes 22.5 s without input
    clickAt(at, tavik::startListX + 20, tavik::startListY + 5);
    clickAt(next(1000), 384 + 55, 440 + 11);
    next(1500);
    // Axis 1, U.S. 1, Axis 2, U.S. 2 (no British force moves in the first turns): Ctrl+S at
    // each turn screen takes its picture and starts the phase, then a picture of the phase,
    // then End Turn.
    constexpr int kTurnScreens = 4;
    for (int k = 0; k < kTurnScreens; ++k) {
        charAt(next(), 19);
        charAt(next(1500), 19);
        clickAt(next(), 140 + 32, 2 + 9);
        next(1500);
    }
    EXPECT_EQ(runFor(next(2000)), 0);
    const std::string text = log();
    for (const char* caption : {"turn screen: Axis Turn 1", "turn screen: U.S. Turn 1", "turn screen: Axis Turn 2",
                                "turn screen: U.S. Turn 2"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption << "\n" << text;

    // The pop-up and its shadow; everything else of the screen is the curtain's black.
    const int32_t left = 82 - 8, top = 106 - 8, right = 82 + 300 + 8, bottom = 106 + 200 + 8;
    constexpr uint8_t kBlack = 10;
    for (int k = 0; k < kTurnScreens; ++k) {
        SCOPED_TRACE("turn screen " + std::to_string(k));
        const xcIndexedImage handover = screenshot(2 * k), phase = screenshot(2 * k + 1);
        ASSERT_EQ(handover.width, 640);
        ASSERT_EQ(phase.width, 640);
        int shown = 0, firstX = -1, firstY = -1;
        for (int32_t y = 0; y < handover.height; ++y)
            for (int32_t x = 0; x < handover.width; ++x) {
                if (x >= left && x < right && y >= top && y < bottom) continue;
                if (handover.pixels[static_cast<size_t>(y * handover.width + x)] == kBlack) continue;
                if (shown++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(shown, 0) << "first at " << firstX << "," << firstY;
        // Once the phase starts the whole map screen is back: the tool bar, the view, the panels.
        int black = 0;
        for (uint8_t p : phase.pixels) black += p == kBlack ? 1 : 0;
        EXPECT_LT(black, static_cast<int>(phase.pixels.size()) / 4);
        int toolBar = 0;
        for (size_t i = 0; i < 640u * 21u; ++i) toolBar += phase.pixels[i] != kBlack ? 1 : 0;
        EXPECT_GT(toolBar, 640 * 21 / 2) << "the tool bar is drawn again";
    }
}

// The relative luminance of an sRGB colour (0-255 channels).
double luminance(uint8_t r, uint8_t g, uint8_t b) {
    auto lin = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

TEST(TurnScreenCaption, ReadsOnEveryForcesStripInEveryColour) {
    // Every colour the caption takes: at one computer, and in a network game waiting for a
    // ready flag, moving, and watching the other player move.
    const int32_t colours[] = {tavik::turnCaptionColour(false, true, true), tavik::turnCaptionColour(true, false, false),
                               tavik::turnCaptionColour(true, true, true), tavik::turnCaptionColour(true, true, false)};
    EXPECT_NE(colours[1], colours[2]);
    EXPECT_NE(colours[2], colours[3]);
    EXPECT_NE(colours[1], colours[3]);
    for (const char* file : {"aldturn", "britturn", "axsturn"}) {
        SCOPED_TRACE(file);
        const fs::path path = fs::path(VORN_BINARY_DIR) / "gamedata" / "views" / (std::string(file) + ".BMP");
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xcIndexedImage picture;
        ASSERT_EQ(xDecodeBmp(bytes.data(), bytes.size(), picture), 0);
        ASSERT_EQ(picture.fileColours.size(), 256u * 3u);
        // The strip behind the caption (label 1 at 150,176, 30 pixels high from 170).
        const uint8_t strip = picture.pixels[static_cast<size_t>(185 * picture.width + 150)];
        auto lum = [&](int32_t index) {
            const uint8_t* c = &picture.fileColours[static_cast<size_t>(index) * 3];
            return luminance(c[0], c[1], c[2]);
        };
        for (int32_t colour : colours) {
            const double a = lum(colour), b = lum(strip);
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            // Large text needs a contrast of 3 to read.
            EXPECT_GE(contrast, 3.0) << "caption colour " << colour << " on strip colour " << static_cast<int>(strip);
        }
    }
}

} // namespace
} // namespace screentest
