// The text page as the element loader builds it from its record: loading files (the size
// limit, missing files), counting and showing pages, drawing into its rectangle only, and
// pictures read from the page's folder.
#include "tests/screens_engine/screenFixture.h"

#include "engine/xVornCalls.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcTextPage.h"

#include <string>

namespace screentest {
namespace {

Rec textPage(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t font, int32_t effect) {
    Rec r(20);
    r.i(id).i(x).i(y).i(w).i(h).i(1).i(colour).i(3).i(4).i(font).i(effect);
    return r;
}

class TextPageTest : public ScreenTest {
protected:
    void open() {
        screenEntry(1, 1);
        streams[1] = Stream{}.add(textPage(7, 100, 50, 200, 100, 40, 1, 2)).add(label(8, 10, 10, 0, 0, "x"));
        writeRes();
        ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        page = find<xcTextPage>(7);
        ASSERT_NE(page, nullptr);
    }
    void file(const std::string& name, const std::string& contents) {
        vorn::test::TempRoots::write(roots.roots.dataDir / name, contents);
    }
    // Pixels of the page's rectangle that are not the backdrop (the fill colour).
    static constexpr char kBackdrop = 10;
    int32_t inked() const {
        int32_t n = 0;
        for (char c : region(100, 50, 200, 100)) n += c != kBackdrop ? 1 : 0;
        return n;
    }
    xcTextPage* page = nullptr;
};

TEST_F(TextPageTest, RecordIsReadWholeAndTheStreamGoesOn) {
    open();
    EXPECT_EQ(page->xLeft(), 100);
    EXPECT_EQ(page->xRight(), 299);
    EXPECT_EQ(page->xBottom(), 149);
    EXPECT_EQ(page->xDefaultStyle().colour, 40);
    EXPECT_EQ(page->xDefaultStyle().shadow1, 3);
    EXPECT_EQ(page->xDefaultStyle().effect, 1); // code 2: shadow down-right
    EXPECT_NE(find<xcTextLabel>(8), nullptr);   // the record after it was found
    EXPECT_FALSE(page->xHasText());
    EXPECT_EQ(inked(), 0);
}

TEST_F(TextPageTest, FilesOfUpTo15998BytesLoad) {
    open();
    std::string words;
    while (words.size() < 15998) words += "word ";
    struct Case {
        size_t size;
        bool loads;
    };
    for (const Case& c : {Case{15998, true}, Case{15999, false}, Case{16500, false}, Case{0, true}}) {
        SCOPED_TRACE(c.size);
        file("TEXT.TXT", words.substr(0, c.size));
        xPageLoadFile(7, "TEXT.TXT", 0);
        EXPECT_EQ(page->xHasText(), c.loads);
        EXPECT_EQ(page->xPageCount() > 0, c.loads);
        EXPECT_EQ(inked() > 0, c.loads && c.size > 0);
        // Loading a missing file or no name clears what was there.
        xPageLoadFile(7, "NOSUCH.TXT", 0);
        EXPECT_FALSE(page->xHasText());
        EXPECT_EQ(inked(), 0);
    }
}

TEST_F(TextPageTest, PagesStepAndClamp) {
    open();
    // The block font's lines are 8 + 2 high: 98 inner pixels take 9 lines a page.
    std::string text;
    for (int i = 0; i < 12; ++i) text += "line" + std::to_string(i) + " ~P~\r\n";
    file("BRIEF.TXT", text);
    xPageLoadFile(7, "BRIEF.TXT", 0);
    ASSERT_EQ(page->xPageCount(), 2);
    EXPECT_EQ(page->xCurrentPage(), 0);
    const std::string first = region(100, 50, 200, 100);
    EXPECT_EQ(xPageNext(7), 1);
    EXPECT_NE(region(100, 50, 200, 100), first);
    EXPECT_EQ(page->xShowPage(2), 1); // page 2 of 2 shows the last one
    EXPECT_EQ(xPageNext(7), 1);
    EXPECT_EQ(xPagePrev(7), 0);
    EXPECT_EQ(xPagePrev(7), 0);
    EXPECT_EQ(region(100, 50, 200, 100), first);
    // Nothing is drawn outside the rectangle.
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const bool inside = x >= 100 && x < 300 && y >= 50 && y < 150;
            const bool labelArea = y < 30 && x < 30;
            if (!inside && !labelArea) {
                ASSERT_EQ(pixel(x, y), kBackdrop) << x << "," << y;
            }
        }
    }
}

TEST_F(TextPageTest, PicturesComeFromThePagesFolder) {
    open();
    // A 4 x 4 picture of colour 77 as an 8-bit BMP written by the bitmap code itself.
    xcBmap& art = makeBitmap(900, 4, 4, [](int32_t, int32_t) { return uint8_t{77}; });
    ASSERT_TRUE(art.xSaveBmp("PIC.BMP", nullptr));
    std::string saved = vorn::test::TempRoots::read(roots.roots.userDir / "PIC.BMP");
    ASSERT_FALSE(saved.empty());
    file("PIC.BMP", saved);
    file("PICS.TXT", "~GL~<PIC.BMP><4,4> aa ~GL~<MISSING.BMP><4,4> bb");
    xPageLoadFile(7, "PICS.TXT", 0);
    EXPECT_EQ(pixel(101, 51), 77);
    EXPECT_EQ(pixel(104, 54), 77);
}

} // namespace
} // namespace screentest
