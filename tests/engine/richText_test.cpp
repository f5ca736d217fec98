// Rich-text layout traced through a recording sink: justification, line and paragraph ends,
// fonts and colours that travel with a carried word, pages, floats, and the inputs that
// must neither overrun nor loop (over-wide words, floats as wide as the area, bad tags).
#include "engine/text/xRichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Drawn {
    std::string text;
    int32_t x, y, font, colour;
};

struct Picture {
    std::string file;
    int32_t x, y;
    bool transparent;
};

// Every character (the space too) is 6 pixels wide, 8 in font 3; lines are 10 high, 14 in
// font 3, so one line takes 12 or 16 pixels.
class RecordingSink : public xcRichSink {
public:
    static int32_t charWidth(int32_t font) { return font == 3 ? 8 : 6; }
    int32_t xWordWidth(int32_t font, const char* text) override {
        return charWidth(font) * static_cast<int32_t>(std::string(text).size());
    }
    int32_t xLineHeight(int32_t font) override { return font == 3 ? 14 : 10; }
    void xDrawWord(const xcRichStyle& s, int32_t x, int32_t y, const char* text) override {
        words.push_back({text, x, y, s.font, s.colour});
    }
    void xDrawPicture(const char* file, int32_t x, int32_t y, bool transparent) override {
        pictures.push_back({file, x, y, transparent});
    }
    std::vector<Drawn> words;
    std::vector<Picture> pictures;
};

class RichText : public ::testing::Test {
protected:
    // The inner area starts at (11, 21) and is innerWidth x innerHeight.
    int32_t lay(const std::string& text, int32_t innerWidth, int32_t innerHeight = 400, int32_t page = 0) {
        source = text;
        layout.xSetup(source.c_str(), source.size(), 10, 20, innerWidth + 2, innerHeight + 2, xcRichStyle{1, 5, 0, 0, 0});
        const int32_t pages = layout.xCountPages(sink);
        sink.words.clear();
        sink.pictures.clear();
        layout.xShowPage(page, sink);
        return pages;
    }
    const Drawn& word(const std::string& text) {
        for (const Drawn& d : sink.words)
            if (d.text == text) return d;
        ADD_FAILURE() << "not drawn: " << text;
        static Drawn none{};
        return none;
    }
    static constexpr int32_t kLeft = 11, kTop = 21;
    std::string source;
    xcRichText layout;
    RecordingSink sink;
};

TEST_F(RichText, JustifiedLineSharesSpareOutFirstGapsFirst) {
    // "aaa bb c" is 48 wide; 55 available leaves 7 over 2 gaps: 4 and 3 extra pixels.
    lay("aaa bb c dddddd", 55);
    EXPECT_EQ(word("aaa").x, kLeft);
    EXPECT_EQ(word("bb").x, kLeft + 18 + 6 + 4);
    EXPECT_EQ(word("c").x, kLeft + 18 + 6 + 4 + 12 + 6 + 3);
    EXPECT_EQ(word("c").x + 6 - 1, kLeft + 55 - 1); // flush with the right margin
    // The carried word is the text's last line, which is not justified.
    EXPECT_EQ(word("dddddd").x, kLeft);
    EXPECT_EQ(word("dddddd").y, kTop + 12);
}

TEST_F(RichText, AlignmentsAndUnjustifiedParagraphEnds) {
    struct Case {
        const char* text;
        int32_t firstX, secondX;
    };
    // 100 available; "aa bb" is 30 wide.
    for (const Case& c : {Case{"~L~ aa bb ccccccccccccc", kLeft, kLeft + 18},
                          Case{"~R~ aa bb ~P~", kLeft + 100 - 30, kLeft + 100 - 12},
                          Case{"~C~ aa bb ~P~", (kLeft + kLeft + 99) / 2 - 15, (kLeft + kLeft + 99) / 2 - 15 + 18},
                          Case{"~J~ aa bb ~P~ ccc", kLeft, kLeft + 18},
                          Case{"aa bb ccccccccccccc", kLeft, kLeft + 100 - 12}}) {
        SCOPED_TRACE(c.text);
        lay(c.text, 100);
        EXPECT_EQ(word("aa").x, c.firstX);
        EXPECT_EQ(word("bb").x, c.secondX);
    }
}

TEST_F(RichText, ParagraphAndLineEndsAtTheStartOfALine) {
    // ~P~ on an empty line does nothing; ~E~ there makes an empty line.
    lay("~P~ aa ~P~ ~P~ bb ~E~ ~E~ cc ~B~ dd ~H~ ee ~Q~ ff", 200);
    EXPECT_EQ(word("aa").y, kTop);
    EXPECT_EQ(word("bb").y, kTop + 12);
    EXPECT_EQ(word("cc").y, kTop + 36);
    // Spacing applies after the line it was met on.
    EXPECT_EQ(word("dd").y, word("cc").y);
    lay("aa ~B~ ~E~ bb ~H~ ~E~ cc ~Q~ ~E~ dd", 200);
    EXPECT_EQ(word("bb").y, kTop + 12 + 10);
    EXPECT_EQ(word("cc").y, word("bb").y + 12 + 5);
    EXPECT_EQ(word("dd").y, word("cc").y + 12 + 2);
}

TEST_F(RichText, CarriedWordKeepsItsFontAndColour) {
    lay("aaaa bbbb ~F~<3> ~COL~<12> cccccccc dd", 70);
    ASSERT_EQ(sink.words.size(), 4u);
    EXPECT_EQ(word("aaaa").font, 1);
    EXPECT_EQ(word("bbbb").colour, 5);
    const Drawn& c = word("cccccccc");
    EXPECT_EQ(c.y, kTop + 12);
    EXPECT_EQ(c.x, kLeft);
    EXPECT_EQ(c.font, 3);
    EXPECT_EQ(c.colour, 12);
    // The style stays for the words after it, measured in its font: 64 + 8 + 16 > 70.
    EXPECT_EQ(word("dd").font, 3);
    EXPECT_EQ(word("dd").y, kTop + 12 + 16);
    // Tags met before a paragraph end still reach the next word.
    lay("aa ~COL~<9> ~P~ bb", 100);
    EXPECT_EQ(word("bb").colour, 9);
}

TEST_F(RichText, PagesAreCountedAndShownOneByOne) {
    // 40 inner pixels hold 3 lines of 12 (full when a fourth line's text would not fit).
    std::string text;
    for (int i = 0; i < 7; ++i) text += "w" + std::to_string(i) + " ~P~ ";
    EXPECT_EQ(lay(text, 100, 40, 0), 3);
    ASSERT_EQ(sink.words.size(), 3u);
    EXPECT_EQ(sink.words[0].text, "w0");
    lay(text, 100, 40, 2);
    ASSERT_EQ(sink.words.size(), 1u);
    EXPECT_EQ(sink.words[0].text, "w6");
    EXPECT_EQ(sink.words[0].y, kTop);
    // A page break ends the page after its line; style carries over to the next page.
    EXPECT_EQ(lay("~COL~<7> aa ~PAGE~ bb ~P~ cc", 100, 300, 1), 2);
    ASSERT_EQ(sink.words.size(), 1u);
    EXPECT_EQ(sink.words[0].text, "cc");
    EXPECT_EQ(sink.words[0].colour, 7);
    // A text whose last line fills its page exactly has no empty page after it, also when
    // spaces and paragraph ends follow; a word after them still gets its page.
    std::string six;
    for (int i = 0; i < 6; ++i) six += "w" + std::to_string(i) + " ~P~ ";
    EXPECT_EQ(lay(six, 100, 40, 0), 2);
    EXPECT_EQ(lay(six + "  ~P~  ", 100, 40, 0), 2);
    EXPECT_EQ(lay(six + "~P~ w6", 100, 40, 2), 3);
    ASSERT_EQ(sink.words.size(), 1u);
    EXPECT_EQ(sink.words[0].text, "w6");
    // Empty text still has one page, and a page past the end draws nothing.
    EXPECT_EQ(lay("   ", 100, 50, 0), 1);
    EXPECT_EQ(lay("aa", 100, 50, 5), 1);
    EXPECT_TRUE(sink.words.empty());
}

TEST_F(RichText, FloatsMoveTheMarginsUntilTheLinePassesThem) {
    const std::string filler = " aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv";
    lay("~GL~<MAP.BMP><100,50>" + filler, 200);
    ASSERT_EQ(sink.pictures.size(), 1u);
    EXPECT_EQ(sink.pictures[0].file, "MAP.BMP");
    EXPECT_EQ(sink.pictures[0].x, kLeft);
    EXPECT_EQ(sink.pictures[0].y, kTop);
    EXPECT_FALSE(sink.pictures[0].transparent);
    // Lines at 0, 12, 24, 36, 48 lie beside it; the line at 60 is past its end at 50.
    for (const Drawn& d : sink.words) EXPECT_EQ(d.x >= kLeft + 100, d.y <= kTop + 48) << d.text << " " << d.y;
    EXPECT_EQ(word("aa").x, kLeft + 100);

    lay("~TR~<MAP.BMP><40,20> aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo", 200);
    ASSERT_EQ(sink.pictures.size(), 1u);
    EXPECT_EQ(sink.pictures[0].x, kLeft + 199 - 40 + 3);
    EXPECT_TRUE(sink.pictures[0].transparent);
    for (const Drawn& d : sink.words) {
        if (d.y <= kTop + 12) {
            EXPECT_LE(d.x + 12 - 1, kLeft + 199 - 40) << d.text;
        }
    }

    lay("aa ~GC~<MAP.BMP><40,30> bb", 200);
    EXPECT_EQ(sink.pictures[0].x, (kLeft + kLeft + 199) / 2 - 20);
    EXPECT_EQ(word("aa").y, kTop + 30); // the centred picture moved the line down
}

TEST_F(RichText, WordsThatCannotFitStillEnd) {
    // Wider than the whole line: set alone, cut to what fits, the rest carried on.
    EXPECT_EQ(lay("abcdefghijklmnopqrstuvwx yz", 20), 1);
    std::string joined;
    for (const Drawn& d : sink.words) {
        EXPECT_LE(static_cast<int32_t>(d.text.size()) * 6, 20) << d.text;
        EXPECT_EQ(d.x, kLeft);
        if (d.text != "yz") joined += d.text;
    }
    EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwx");
    // An area narrower than one character still takes a character a line.
    EXPECT_EQ(lay("abc", 2, 400), 1);
    EXPECT_EQ(sink.words.size(), 3u);

    // A float as wide as the area: the words wait below it.
    lay("~GL~<P.BMP><200,30> aa bb", 100);
    EXPECT_EQ(word("aa").x, kLeft);
    EXPECT_EQ(word("aa").y, kTop + 36);
    // One taller than the page: the words go to the next page, which has no float.
    EXPECT_EQ(lay("~GR~<P.BMP><100,32767> aa bb", 100, 100, 1), 2);
    EXPECT_EQ(word("bb").y, kTop);
    // A float with a negative or absurd size is kept within bounds.
    EXPECT_EQ(lay("~GL~<P.BMP><-50,-9> aa ~GC~<P.BMP><5,99999999999> bb", 100, 100), 1);
    EXPECT_EQ(word("aa").x, kLeft);
    EXPECT_EQ(word("bb").y, kTop + 32767);
}

TEST_F(RichText, MalformedTagsAndBytesAreTakenSafely) {
    const std::string longName(200, 'N');
    lay("~GL~<" + longName + ".BMP><10,10> ~GL~<><10,10> ~GL~<A.BMP><10> ~F~<x> ~COL~<3 "
        "~F~<99999999999> ~WHAT~ ~S~<2> ~M~<1> caf\xe9\x01 \x80\x81 aa",
        200);
    EXPECT_TRUE(sink.pictures.empty());
    ASSERT_EQ(sink.words.size(), 2u);
    EXPECT_EQ(sink.words[0].text, "caf");
    EXPECT_EQ(sink.words[0].x, kLeft); // no margin moved
    EXPECT_EQ(sink.words[0].font, INT32_MAX);
    // Words are cut to 24 characters and lines hold at most 20 words.
    std::string many;
    for (int i = 0; i < 25; ++i) many += "a ";
    lay(std::string(40, 'q') + " ~P~ " + many, 1000);
    EXPECT_EQ(sink.words[0].text, std::string(24, 'q'));
    int32_t onSecondLine = 0;
    for (const Drawn& d : sink.words) onSecondLine += d.y == kTop + 12 ? 1 : 0;
    EXPECT_EQ(onSecondLine, 20);
    // The text ends at a zero byte.
    const std::string withZero("aa\0bb", 5);
    lay(withZero, 100);
    EXPECT_EQ(sink.words.size(), 1u);
}

} // namespace
