#pragma once
// Layout of rich text: plain text with tilde tags (alignment, paragraph spacing, fonts,
// colours, line and page breaks, floating pictures), broken into words, filled into lines of
// a rectangle word by word, justified by default, and cut into pages. The layout measures and
// draws through a sink, so it runs the same with the engine's fonts, with plain block glyphs
// or with a recorder in tests. docs/richtext.md describes the mark-up for data authors.
#include <cstddef>
#include <cstdint>

struct xcRichStyle {
    int32_t font = 0;
    int16_t colour = 0;
    int16_t shadow1 = 0;
    int16_t shadow2 = 0;
    int16_t effect = 0; // the font engine's effect: 0, 1, 2 or 32
};

// What the layout measures with and draws on. Coordinates are view-relative.
class xcRichSink {
public:
    virtual ~xcRichSink() = default;
    virtual int32_t xWordWidth(int32_t font, const char* text) = 0;
    // The height of "MAgy" in the font: one line is this plus 2 pixels.
    virtual int32_t xLineHeight(int32_t font) = 0;
    virtual void xDrawWord(const xcRichStyle& style, int32_t x, int32_t y, const char* text) = 0;
    // A picture tag met while drawing: file as written in the tag, top-left at (x, y).
    virtual void xDrawPicture(const char* file, int32_t x, int32_t y, bool transparent) = 0;
};

class xcRichText {
public:
    static constexpr int32_t kMaxWords = 20;      // words on one line
    static constexpr size_t kWordChars = 24;      // characters kept of a word
    static constexpr size_t kTokenChars = 127;    // characters kept of a word or tag as read
    static constexpr size_t kFileChars = 63;      // characters of a picture file name
    static constexpr int32_t kMaxTags = 3;        // font and colour tags waiting for one word
    static constexpr int32_t kMaxPages = 32767;

    enum Align : int16_t { AlignLeft = 0, AlignRight = 1, AlignJustified = 2, AlignCentred = 3 };
    enum Spacing : int16_t { SpaceNone = 0, SpaceQuarter = 1, SpaceHalf = 2, SpaceLine = 3, SpacePage = 4 };

    // The text (not owned; it ends at a zero byte or after `size` bytes), the element's
    // rectangle and its style, to which the layout returns at the start of the text.
    void xSetup(const char* text, size_t size, int32_t x, int32_t y, int32_t width, int32_t height,
                const xcRichStyle& defaults);
    // Lays the whole text out without drawing; answers the number of pages (at least 1).
    int32_t xCountPages(xcRichSink& sink);
    int32_t xPageCount() const { return pageCount_; }
    // Lays out pages 0 .. page - 1 without drawing, then draws page `page`.
    void xShowPage(int32_t page, xcRichSink& sink);

    // The inner area (the rectangle less one pixel on every side).
    int32_t xInnerLeft() const { return innerLeft_; }
    int32_t xInnerTop() const { return innerTop_; }
    int32_t xInnerWidth() const { return innerWidth_; }
    int32_t xInnerHeight() const { return innerHeight_; }

private:
    struct Tag {
        int16_t code = 0; // TagFont or TagColour
        int32_t value = 0;
    };
    struct Word {
        char text[kWordChars + 1] = {};
        Tag tags[kMaxTags];
        int32_t tagCount = 0;
        int32_t width = 0;
        int32_t space = 0; // the space counted before it on its line
    };
    enum LineEnd : uint8_t { EndFull, EndTag, EndText, EndCarry };

    void restart();
    void startPage();
    // One page: lines until the page is full or the text ends.
    void layoutPage(xcRichSink& sink);
    bool onlyBlankLeft() const;
    // One line; true when the page is full afterwards.
    bool layoutLine(xcRichSink& sink);
    void finishLine(xcRichSink& sink, Word* words, int32_t count, int32_t lineWidth, bool justify);
    // The next word or tag into token_; false at the end of the text.
    bool nextToken();
    // Acts on the tag in token_; true when it ends the line (given the words on it so far).
    bool actOnTag(xcRichSink& sink, int32_t wordsOnLine);
    void placePicture(xcRichSink& sink, int32_t kind, bool transparent);
    void addPendingTag(int16_t code, int32_t value);
    void applyTags(const Word& word);
    int32_t available() const { return rightMargin_ - leftMargin_ + 1; }
    bool floatActive() const { return leftFloat_ || rightFloat_; }
    // Cuts an over-wide word to what fits on an empty line (at least one character); the rest
    // becomes the carried word.
    void splitOverWide(xcRichSink& sink, Word& word);

    const char* text_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    char token_[kTokenChars + 1] = {};

    int32_t innerLeft_ = 0, innerTop_ = 0, innerWidth_ = 0, innerHeight_ = 0;
    int32_t leftMargin_ = 0, rightMargin_ = 0;
    bool leftFloat_ = false, rightFloat_ = false;
    int32_t leftFloatEnd_ = -1, rightFloatEnd_ = -1;
    int32_t lineY_ = 0;

    Word carried_;
    bool hasCarried_ = false;
    Tag pending_[kMaxTags];
    int32_t pendingCount_ = 0;
    bool textEnded_ = false;

    int16_t alignment_ = AlignJustified;
    xcRichStyle style_;
    int32_t measureFont_ = 0; // the font the next word is set in
    int16_t spacing_ = SpaceNone;
    int32_t pageCount_ = 0;
    xcRichStyle defaults_;
    bool drawing_ = false;
};
