/*
 * Tests describe a screen as data: free functions build element records as bytes, a Stream joins
 * and counts them, and the fixture's maps number the streams and table entries. writeRes turns
 * those maps into one resource file and opens it, so they must be filled before it runs and it
 * must run before a screen opens. The stack then draws through the display into the presenter,
 * whose pixels are read back as strings. Phase calls collect in one shared trace. SetUp points the
 * engine globals at the fixture's members, and TearDown clears them before those members are
 * destroyed.
 */
#pragma once
// A headless 640 x 480 screen with the engine's display, bitmap, palette, event ring, input,
// cut and screen-stack globals installed, and a builder for resource files holding screen
// and pop-up entries and element streams written record by record.
#include "engine/core/xDebug.h"
#include "engine/core/xcResFile.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcCut.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "platform/null/nullPlatform.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace screentest {

// Compares `got` with the golden file of that name in tests/screens_engine/golden/;
// VORN_UPDATE_GOLDEN=1 rewrites the file first, after a deliberate change of the look.
inline void expectGolden(const std::string& name, const std::string& got) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/screens_engine/golden/" + name;
    // The temporary stream closes at the end of this statement, so the read below already sees the
    // new text. A golden file that can't be opened reads as empty and fails any non-empty `got`.
    if (std::getenv("VORN_UPDATE_GOLDEN") != nullptr) std::ofstream(path) << got;
    std::ifstream in(path);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name;
}

// One element record after its type word.
class Rec {
public:
    // The type word comes first, and the chained calls then append fields in exactly the order
    // they are made, so call order is the record's layout.
    explicit Rec(int32_t type) { i(type); }
    Rec& i(int32_t v) {
        uint8_t b[4];
        vorn::res::writeInt32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    // A fixed text field; `terminate` false fills it without a zero.
    Rec& t(const std::string& s, size_t size, bool terminate = true) {
        // With `terminate` set, the last byte is forced to zero, so a 16-byte field keeps at most
        // 15 characters. Without it the rest is padded with 'x': t("Hi", 4, false) gives "Hixx".
        std::vector<uint8_t> f(size, terminate ? 0 : 'x');
        for (size_t k = 0; k < s.size() && k < size; ++k) f[k] = static_cast<uint8_t>(s[k]);
        if (terminate) f[size - 1] = 0;
        bytes.insert(bytes.end(), f.begin(), f.end());
        return *this;
    }
    // Leaves out the four bytes of the type word, so a bare Rec(16) has record size 0.
    size_t recordSize() const { return bytes.size() - 4; }
    std::vector<uint8_t> bytes;
};

// Records with the fields the tests care about; the rest are plain.
inline Rec bitmapButton(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bitmap, int32_t sx, int32_t sy,
                        int32_t isDefault = 0, int32_t hotKey = 0, int32_t type = 1) {
    // The record's order is not the parameter order: bitmap, sx and sy are written before w and h.
    Rec r(type);
    r.i(id).i(x).i(y).i(1).i(0).i(bitmap).i(sx).i(sy).i(w).i(h).i(isDefault).t("Help", 16).t("Button help", 64).i(hotKey);
    return r;
}
inline Rec labelButton(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bitmap, int32_t font,
                       const std::string& label, int32_t shadowed = 1) {
    // Type 21 starts with the same fields as a bitmap button, so that builder is reused and the
    // label's fields are appended after its hot key.
    Rec r = bitmapButton(id, x, y, w, h, bitmap, 0, 0, 0, 0, 21);
    r.i(20).i(21).i(0).i(15).i(14).i(font).i(shadowed).t(label, 16);
    return r;
}
inline Rec drawnButton(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t isDefault, int32_t font,
                       const std::string& label, int32_t hotKey = 0) {
    // Counting the type word, "Help" starts at byte 32 (eight words). Cutting `bytes` to 40
    // therefore ends the record inside that text.
    Rec r(2);
    r.i(id).i(x).i(y).i(1).i(w).i(h).i(isDefault).t("Help", 16).t("Drawn help", 64).i(hotKey);
    r.i(31).i(32).i(33).i(34).i(35).i(font).i(1).t(label, 16);
    return r;
}
inline Rec dragPicture(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cut) {
    Rec r(3);
    r.i(id).i(x).i(y).i(1).i(cut).i(w).i(h).t("Drag", 16).t("Drag help", 64);
    return r;
}
inline Rec checkBox(int32_t id, int32_t x, int32_t y, int32_t w, int32_t g, int32_t font, const std::string& label,
                    int32_t drawn3D = 1, int32_t hotKey = 0) {
    Rec r(5);
    r.i(id).i(x).i(y).i(1).i(w).i(g).t("Check", 16).t("Check help", 64).i(hotKey).i(0).i(0).i(0).i(0);
    r.i(41).i(42).i(43).i(44).i(45).i(font).i(drawn3D).t(label, 16);
    return r;
}
inline Rec radio(int32_t id, int32_t x, int32_t y, int32_t w, int32_t g, int32_t group, int32_t font,
                 const std::string& label, int32_t drawn3D = 1) {
    // Same layout as checkBox, except that the hot key is fixed at 0 and `group` is inserted
    // before the 41.
    Rec r(4);
    r.i(id).i(x).i(y).i(1).i(w).i(g).t("Radio", 16).t("Radio help", 64).i(0).i(0).i(0).i(0).i(0);
    r.i(group).i(41).i(42).i(43).i(44).i(45).i(font).i(drawn3D).t(label, 16);
    return r;
}
inline Rec entry(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tab, int32_t maxLength,
                 int32_t numeric = 0, int32_t minimum = 0, int32_t maximum = 0, int32_t font = 1) {
    // The limits are written even when `numeric` is 0, which keeps the record at 20 words and 80
    // text bytes, 160 in all.
    Rec r(6);
    r.i(id).i(x).i(y).i(1).i(w).i(h).i(tab).t("Entry", 16).t("Entry help", 64);
    r.i(1).i(51).i(52).i(53).i(54).i(55).i(56).i(57).i(font).i(maxLength).i(numeric).i(minimum).i(maximum);
    return r;
}
inline Rec textList(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bar, int32_t rows,
                    int32_t rowHeight, int32_t font = 1) {
    Rec r(13);
    r.i(id).i(x).i(y).i(w).i(h).i(1).i(bar).i(rows).i(rowHeight).i(font).i(61).i(62).i(63).i(64).i(65);
    return r;
}
inline Rec pictureList(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bar, int32_t rows,
                       int32_t rowHeight) {
    // Shorter than the textList record: it has no font and leaves out the 63 and 64, giving 12
    // words instead of 15.
    Rec r(14);
    r.i(id).i(x).i(y).i(w).i(h).i(1).i(bar).i(rows).i(rowHeight).i(61).i(62).i(65);
    return r;
}
inline Rec scrollBar(int32_t type, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t minimum,
                     int32_t maximum, int32_t arrowKeys = 1, int32_t pageKeys = 1) {
    Rec r(type);
    r.i(id).i(x).i(y).i(0).i(0).i(w).i(h).i(1).i(minimum).i(maximum).i(arrowKeys).i(pageKeys).i(0);
    for (int k = 0; k < 8; ++k) r.i(0);
    r.i(71).i(72).i(73).i(74);
    return r;
}
inline Rec shape(int32_t type, int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                 int32_t colour2 = 0) {
    Rec r(type);
    r.i(id).i(x1).i(y1).i(x2).i(y2).i(1).i(colour);
    // Only type 10 carries a second colour, making its record 32 bytes instead of 28. A `colour2`
    // passed for another type is dropped.
    if (type == 10) r.i(colour2);
    return r;
}
inline Rec picture(int32_t id, int32_t x, int32_t y, int32_t cut) {
    Rec r(17);
    r.i(id).i(x).i(y).i(1).i(cut);
    return r;
}
inline Rec label(int32_t id, int32_t ax, int32_t ay, int32_t alignment, int32_t effect, const std::string& text,
                 int32_t font = 1) {
    Rec r(18);
    r.i(id).i(ax).i(ay).i(1).i(81).i(82).i(83).i(font).i(alignment).i(effect).t(text, 64);
    return r;
}
inline Rec dynamicLabel(int32_t id, int32_t ax, int32_t ay, int32_t alignment, int32_t font = 1) {
    Rec r(19);
    // Matches label up to the effect, fixed here at 0, but has no text field.
    r.i(id).i(ax).i(ay).i(1).i(81).i(82).i(83).i(font).i(alignment).i(0);
    return r;
}

// Records lie back to back without padding. `count` goes into the section header, so records
// should be added through add, which keeps it in step with the bytes.
struct Stream {
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    Stream& add(const Rec& r) {
        bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
        ++count;
        return *this;
    }
    // A bare type word (types without a record).
    Stream& word(int32_t type) { return add(Rec(type)); }
};

// Phases of every screen, as "<tag>:<phase>".
inline std::vector<std::string>& trace() {
    // One list serves the whole test program and outlives each test, which is why SetUp clears it.
    static std::vector<std::string> t;
    return t;
}
// A plain function pointer carries no data of its own, so each Tag produces a separate function.
// phaseOf<3>(5) records "3:5".
template <int Tag>
void phaseOf(int32_t phase) {
    trace().push_back(std::to_string(Tag) + ":" + std::to_string(phase));
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        roots.install();
        display = std::make_unique<xcDirectDraw>(presenter, 640, 480);
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(display->xIsReady());
        xDisplay = display.get();
        xBmapList = &bitmaps;
        xPalette = &palette;
        ASSERT_EQ(palette.xAttach(display.get()), 0);
        xEventRing = &ring;
        xInput = &input;
        xCutList = &cuts;
        xInstallScreenStack(&stack);
        stack.xSetResFile(&res);
        trace().clear();
    }
    void TearDown() override {
        // The stack closes first, while the display, palette, bitmap and cut globals are still
        // set, because closing still runs phase functions and restores pixels. A test may already
        // have closed its screen, so this also runs with nothing open.
        stack.xCloseScreen();
        xInstallScreenStack(nullptr);
        xCutList = nullptr;
        xInput = nullptr;
        xEventRing = nullptr;
        bitmaps.xClear();
        xPalette = nullptr;
        xBmapList = nullptr;
        xDisplay = nullptr;
        vorn::os::setPathResolver(nullptr);
    }

    // Nothing reaches the file until writeRes. A second call with the same number replaces the
    // first.
    void screenEntry(int32_t entry, int32_t stream, int32_t w = 640, int32_t h = 480, int32_t backdrop = 0) {
        xcResScreenEntry e{entry, backdrop, stream, w, h};
        screens[entry] = e;
    }
    // Leaving x and y at 0 centres the pop-up when it is opened without a place: 200 x 100 lands
    // at (220, 190).
    void popupEntry(int32_t entry, int32_t stream, int32_t w, int32_t h, int32_t x = 0, int32_t y = 0,
                    int32_t backdrop = 0, int32_t keyed = 0) {
        popups[entry] = xcResPopupEntry{entry, backdrop, stream, w, h, x, y, keyed};
    }
    // Writes DATA\TAVIK.RES from the entries and streams and opens it.
    void writeRes() {
        // Each call rebuilds the whole file from the maps, so a test can add entries after its
        // SetUp and call this again without losing the earlier ones.
        std::vector<uint8_t> out(xk_RES_SIGNATURE, xk_RES_SIGNATURE + xk_RES_SIGNATURE_SIZE);
        auto section = [&](int32_t type, int32_t subtype, int32_t count, int32_t entrySize,
                           const std::vector<uint8_t>& data) {
            uint8_t h[xk_RES_SECTION_HEADER_SIZE];
            xcResSectionHeader{type, subtype, count, entrySize, static_cast<int32_t>(data.size())}.xEncode(h);
            out.insert(out.end(), h, h + sizeof h);
            out.insert(out.end(), data.begin(), data.end());
        };
        // An entry's number is its position in the table, so the table runs to the highest key and
        // gaps stay zero. Keys 1 to 5 give six entries, with entry 0 blank; an empty map still
        // gives one blank entry. Keys must not be negative.
        auto table = [&](int32_t type, int32_t size, auto& map) {
            int32_t n = map.empty() ? 1 : map.rbegin()->first + 1;
            std::vector<uint8_t> data(static_cast<size_t>(n * size), 0);
            for (auto& [index, e] : map) e.xEncode(data.data() + index * size);
            section(type, 0, n, size, data);
        };
        table(xk_RES_SCREENS, xk_RES_SCREEN_ENTRY_SIZE, screens);
        table(xk_RES_POPUPS, xk_RES_POPUP_ENTRY_SIZE, popups);
        // The stream's number is stored as the section subtype. The entry size is 0 because
        // element records differ in length.
        for (auto& [id, s] : streams) section(xk_RES_ELEMENTS, id, s.count, 0, s.bytes);
        vorn::test::TempRoots::write(roots.roots.dataDir / "DATA" / "TAVIK.RES", std::string(out.begin(), out.end()));
        res.xSetName("DATA\\TAVIK.RES");
        ASSERT_EQ(res.xOpen(), 0);
    }
    std::vector<xcEvent> drain() {
        std::vector<xcEvent> out;
        while (auto e = xTakeEvent()) out.push_back(*e);
        return out;
    }
    // The screen as a string of rows, so that a mismatch names the first differing spot.
    std::string framebuffer() const { return region(0, 0, 640, 480); }
    std::string region(int32_t x0, int32_t y0, int32_t w, int32_t h) const {
        std::string px;
        // One character per pixel with no row separators, so index i lies at column i % w and row
        // i / w. In a full frame, 1290 means x 10, y 2.
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) px.push_back(static_cast<char>(presenter.pixelAt(x, y)));
        return px;
    }
    static size_t firstDifference(const std::string& a, const std::string& b) {
        // Equal strings return their common length, 307200 for two full frames; if one is a prefix
        // of the other, the shorter length is returned.
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    }
    uint8_t pixel(int32_t x, int32_t y) const { return presenter.pixelAt(x, y); }
    template <typename T>
    T* find(int32_t id) {
        // An element of another class gives nullptr, so tests can check the type and the presence
        // together.
        return dynamic_cast<T*>(stack.xFindElement(id));
    }
    template <typename Fn>
    xcBmap& makeBitmap(int32_t id, int32_t w, int32_t h, Fn value, int32_t keyed = 0) {
        xcBmap& b = bitmaps.xAdd(id, "None", 0, keyed, w, h, 0);
        // EXPECT is used because ASSERT can't appear in a function that returns a value.
        EXPECT_EQ(b.xLoad(0), 0);
        int32_t pitch = 0;
        uint8_t* p = b.xLock(nullptr, &pitch);
        // Rows are `pitch` bytes apart, which need not equal the width, so the offset uses y *
        // pitch.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) p[y * pitch + x] = value(x, y);
        b.xUnlock();
        return b;
    }

    // Members are destroyed in reverse order, so the stack goes before the resource file, cuts and
    // bitmaps, and the display before the presenter it was built on.
    vorn::test::TempRoots roots;
    vorn::platform::NullPresenter presenter;
    std::unique_ptr<xcDirectDraw> display;
    xcBmapList bitmaps;
    xcPalette palette;
    xcEventRing ring;
    xcInput input;
    xcCutList cuts;
    xcResFile res;
    xcScreenStack stack;
    std::map<int32_t, xcResScreenEntry> screens;
    std::map<int32_t, xcResPopupEntry> popups;
    // Naming a key is enough to create an empty stream, which writeRes stores as a section with a
    // count of 0.
    std::map<int32_t, Stream> streams;
};

} // namespace screentest
