#pragma once
// A headless screen (the in-memory presenter at 640 x 480) with the display globals pointed
// at it, a palette, a bitmap list, temporary game folders and the debug log captured.
#include "engine/core/xDebug.h"
#include "engine/core/xcResFileFormat.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/display/xcPalette.h"
#include "platform/null/nullPlatform.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

inline std::vector<std::string>& capturedLog() {
    static std::vector<std::string> lines;
    return lines;
}

// One resource section (header and `count` entries of `entrySize` bytes) added to `f`.
inline void appendSection(std::vector<uint8_t>& f, int32_t type, int32_t count, int32_t entrySize,
                          const std::vector<uint8_t>& entries) {
    xcResSectionHeader header;
    header.type = type;
    header.count = count;
    header.entrySize = entrySize;
    header.dataLength = static_cast<int32_t>(entries.size());
    uint8_t raw[xk_RES_SECTION_HEADER_SIZE];
    header.xEncode(raw);
    f.insert(f.end(), raw, raw + xk_RES_SECTION_HEADER_SIZE);
    f.insert(f.end(), entries.begin(), entries.end());
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<xcDirectDraw>(presenter, 640, 480);
        ASSERT_TRUE(display->xIsReady());
        xDisplay = display.get();
        xBmapList = &list;
        xPalette = &palette;
        ASSERT_EQ(palette.xAttach(display.get()), 0);
        capturedLog().clear();
        xDebugInit([](const char* text) { capturedLog().emplace_back(text); }, nullptr, 0);
        xDebugSetLevel(12);
    }
    void TearDown() override {
        xDebugReset();
        list.xClear();
        xPalette = nullptr;
        xBmapList = nullptr;
        xDisplay = nullptr;
    }

    bool logged(const std::string& text) const {
        for (const std::string& line : capturedLog())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    uint8_t pixel(int32_t x, int32_t y) const { return presenter.pixelAt(x, y); }
    void clearScreen(uint8_t colour) { display->xFillScreen(colour); }
    // A data file of the game tree (what the engine reads).
    void writeData(const std::string& name, const std::vector<uint8_t>& bytes) {
        TempRoots::write(roots.roots.dataDir / name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> readUser(const std::string& name) const {
        const std::string s = TempRoots::read(roots.roots.userDir / name);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    // A blank bitmap in the list, loaded and filled by `value(x, y)`.
    template <typename Fn>
    xcBmap& makeBitmap(int32_t id, int32_t w, int32_t h, Fn value, int32_t colourKey = 0, int32_t group = 0) {
        xcBmap& b = list.xAdd(id, "None", 0, colourKey, w, h, group);
        EXPECT_EQ(b.xLoad(0), 0);
        int32_t pitch = 0;
        uint8_t* p = b.xLock(nullptr, &pitch);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) p[y * pitch + x] = value(x, y);
        b.xUnlock();
        return b;
    }

    // DATA\TAVIK.RES with one section of `count` entries of `entrySize` bytes.
    void writeResources(int32_t type, int32_t count, int32_t entrySize, const std::vector<uint8_t>& entries) {
        std::vector<uint8_t> f(xk_RES_SIGNATURE, xk_RES_SIGNATURE + xk_RES_SIGNATURE_SIZE);
        appendSection(f, type, count, entrySize, entries);
        writeData("DATA/TAVIK.RES", f);
    }

    TempRoots roots;
    platform::NullPresenter presenter;
    std::unique_ptr<xcDirectDraw> display;
    xcBmapList list;
    xcPalette palette;
};

} // namespace vorn::test
