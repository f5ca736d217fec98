/*
 * Turns tagged text into lines and pages in one forward pass, sending words and pictures to the
 * sink while drawing_ is set. After xSetup, both xCountPages and xShowPage start again from the
 * first character, because no page start is stored: position, style and carried word follow from
 * the pages before. layoutPage repeats layoutLine, which pulls tokens, lets actOnTag handle the
 * tags and gathers words with their measured widths. finishLine then places the gathered words,
 * moves lineY_ down and ends floats that have been passed.
 */
#include "engine/text/xRichText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

enum : int16_t { TagFont = 1, TagColour = 2 };

// Picture tags: left, right and centred floats.
enum : int32_t { FloatLeft = 0, FloatRight = 1, FloatCentre = 2 };

// Tag sizes and offsets come from the mark-up, so they stay in a plausible screen range.
constexpr int32_t kMaxPictureSide = 32767;

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Letters, digits, punctuation and blanks stay in a word; other bytes are dropped.
bool keepsInWord(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || std::ispunct(u) != 0 || std::isblank(u) != 0;
}

// A decimal number at p with an optional sign, saturated to 32 bits; p moves past it.
bool readInt(const char*& p, int32_t& out) {
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (std::isdigit(static_cast<unsigned char>(*p)) == 0) return false;
    // Clamped after each digit, so the 64-bit product cannot overflow however many digits follow,
    // and -v stays within 32 bits.
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) != 0) v = std::min<int64_t>(v * 10 + (*p++ - '0'), INT32_MAX);
    out = static_cast<int32_t>(negative ? -v : v);
    return true;
}

bool expect(const char*& p, char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

// "<n>" after a prefix tag; what follows the closing bracket is ignored.
bool readValue(const char* p, int32_t& out) { return expect(p, '<') && readInt(p, out) && expect(p, '>'); }

// "<name><w,h>" after a picture tag. The name holds at most nameSize - 1 characters; a
// longer one makes the tag unreadable rather than overrun the name.
bool readPicture(const char* p, char* name, size_t nameSize, int32_t& w, int32_t& h) {
    if (!expect(p, '<')) return false;
    size_t n = 0;
    while (*p != '\0' && *p != '>') {
        if (n + 1 >= nameSize) return false;
        name[n++] = *p++;
    }
    name[n] = '\0';
    return n > 0 && expect(p, '>') && expect(p, '<') && readInt(p, w) && expect(p, ',') && readInt(p, h) &&
           expect(p, '>');
}

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

} // namespace

void xcRichText::xSetup(const char* text, size_t size, int32_t x, int32_t y, int32_t width, int32_t height,
                        const xcRichStyle& defaults) {
    text_ = text;
    size_ = text != nullptr ? size : 0;
    // A rectangle 100 wide at x = 10 gives an inner left of 11, a width of 98 and, in startPage, a
    // right margin of 108, the last usable column.
    innerLeft_ = x + 1;
    innerTop_ = y + 1;
    innerWidth_ = width - 2;
    innerHeight_ = height - 2;
    defaults_ = defaults;
    pageCount_ = 0;
    restart();
    startPage();
}

void xcRichText::restart() {
    pos_ = 0;
    style_ = defaults_;
    measureFont_ = defaults_.font;
    alignment_ = AlignJustified;
    spacing_ = SpaceNone;
    hasCarried_ = false;
    pendingCount_ = 0;
    textEnded_ = false;
    drawing_ = false;
}

// Floats and margins end with the page, while style, alignment, pending tags and a carried word go
// on to the next.
void xcRichText::startPage() {
    lineY_ = innerTop_;
    leftMargin_ = innerLeft_;
    rightMargin_ = innerLeft_ + innerWidth_ - 1;
    leftFloat_ = rightFloat_ = false;
    leftFloatEnd_ = rightFloatEnd_ = -1;
    spacing_ = SpaceNone;
}

int32_t xcRichText::xCountPages(xcRichSink& sink) {
    restart();
    int32_t pages = 0;
    do {
        startPage();
        layoutPage(sink);
        ++pages;
    } while (!textEnded_ && pages < kMaxPages);
    pageCount_ = pages;
    drawing_ = true;
    return pages;
}

// The skipped pages have to be laid out in full, because they decide the position, style and
// carried word this one starts with. A page past the end draws nothing.
void xcRichText::xShowPage(int32_t page, xcRichSink& sink) {
    restart();
    for (int32_t p = 0; p < page && !textEnded_; ++p) {
        startPage();
        layoutPage(sink);
    }
    drawing_ = true;
    if (textEnded_) return;
    startPage();
    layoutPage(sink);
}

void xcRichText::layoutPage(xcRichSink& sink) {
    while (!textEnded_) {
        if (layoutLine(sink)) break;
    }
    // A page that its last line filled exactly ends the text when nothing but spaces and
    // paragraph ends follow: they would make a page of their own with nothing on it.
    if (!textEnded_ && !hasCarried_ && onlyBlankLeft()) textEnded_ = true;
}

// Looks ahead on a copy of pos_. A "~P~" with something joined to it, such as "~P~x", is another
// token and counts as content.
bool xcRichText::onlyBlankLeft() const {
    size_t p = pos_;
    for (;;) {
        while (p < size_ && text_[p] != '\0' && isSpace(text_[p])) ++p;
        if (p >= size_ || text_[p] == '\0') return true;
        if (p + 3 > size_ || std::strncmp(text_ + p, "~P~", 3) != 0) return false;
        p += 3;
        if (p < size_ && text_[p] != '\0' && !isSpace(text_[p])) return false;
    }
}

bool xcRichText::nextToken() {
    for (;;) {
        while (pos_ < size_ && text_[pos_] != '\0' && isSpace(text_[pos_])) ++pos_;
        if (pos_ >= size_ || text_[pos_] == '\0') return false;
        size_t n = 0;
        while (pos_ < size_ && text_[pos_] != '\0' && !isSpace(text_[pos_])) {
            const char c = text_[pos_++];
            if (keepsInWord(c) && n < kTokenChars) token_[n++] = c;
        }
        token_[n] = '\0';
        if (n > 0) return true; // a run of dropped bytes is no word
    }
}

void xcRichText::addPendingTag(int16_t code, int32_t value) {
    // A later tag of the same kind replaces the earlier one: only the last can take effect.
    for (int32_t i = 0; i < pendingCount_; ++i) {
        if (pending_[i].code == code) {
            pending_[i].value = value;
            return;
        }
    }
    if (pendingCount_ < kMaxTags) pending_[pendingCount_++] = Tag{code, value};
}

// Runs as each word is placed, not when the tag is read, so a tag whose word is carried on does
// not change the line before it.
void xcRichText::applyTags(const Word& word) {
    for (int32_t i = 0; i < word.tagCount; ++i) {
        if (word.tags[i].code == TagFont)
            style_.font = word.tags[i].value;
        else if (word.tags[i].code == TagColour)
            style_.colour = static_cast<int16_t>(word.tags[i].value);
    }
}

void xcRichText::placePicture(xcRichSink& sink, int32_t kind, bool transparent) {
    char name[kFileChars + 1];
    int32_t w = 0, h = 0;
    if (!readPicture(token_ + 4, name, sizeof name, w, h)) return;
    w = std::clamp(w, 0, kMaxPictureSide);
    h = std::clamp(h, 0, kMaxPictureSide);
    int32_t x = leftMargin_;
    // With a right margin of 108 and w = 20 the picture starts at 91 and the margin drops to 88,
    // leaving columns 89 and 90 free between text and picture.
    if (kind == FloatRight) x = rightMargin_ - w + 3;
    if (kind == FloatCentre) x = (leftMargin_ + rightMargin_) / 2 - w / 2;
    if (drawing_) sink.xDrawPicture(name, x, lineY_, transparent);
    if (kind == FloatLeft) {
        leftMargin_ += w;
        leftFloat_ = true;
        leftFloatEnd_ = lineY_ + h;
    } else if (kind == FloatRight) {
        rightMargin_ -= w;
        rightFloat_ = true;
        rightFloatEnd_ = lineY_ + h;
    } else {
        // lineY_ moves before the line's words are placed, so words already gathered go below the
        // picture as well.
        lineY_ += h;
    }
}

bool xcRichText::actOnTag(xcRichSink& sink, int32_t wordsOnLine) {
    // Alignment is read when the line is finished, so a tag met in mid-line sets the whole line.
    const char* t = token_;
    if (std::strcmp(t, "~L~") == 0) {
        alignment_ = AlignLeft;
    } else if (std::strcmp(t, "~R~") == 0) {
        alignment_ = AlignRight;
    } else if (std::strcmp(t, "~C~") == 0) {
        alignment_ = AlignCentred;
    } else if (std::strcmp(t, "~J~") == 0) {
        alignment_ = AlignJustified;
    } else if (std::strcmp(t, "~Q~") == 0 || std::strcmp(t, "~H~") == 0 || std::strcmp(t, "~B~") == 0) {
        // A page break asked for on this line stays asked for.
        if (spacing_ != SpacePage) spacing_ = t[1] == 'Q' ? SpaceQuarter : t[1] == 'H' ? SpaceHalf : SpaceLine;
    } else if (std::strcmp(t, "~P~") == 0) {
        // With no words yet the text is already at a fresh line, so repeated "~P~" leave no gap;
        // "~E~" ends the line regardless and can give an empty one.
        return wordsOnLine > 0;
    } else if (std::strcmp(t, "~E~") == 0) {
        return true;
    } else if (startsWith(t, "~GL~") || startsWith(t, "~TL~")) {
        placePicture(sink, FloatLeft, t[1] == 'T');
    } else if (startsWith(t, "~GR~") || startsWith(t, "~TR~")) {
        placePicture(sink, FloatRight, t[1] == 'T');
    } else if (startsWith(t, "~GC~") || startsWith(t, "~TC~")) {
        placePicture(sink, FloatCentre, t[1] == 'T');
    } else if (startsWith(t, "~F~")) {
        int32_t v = 0;
        if (readValue(t + 3, v)) {
            // The width of the next word needs the new font now, through measureFont_, while
            // style_.font changes once that word is placed.
            addPendingTag(TagFont, v);
            measureFont_ = v;
        }
    } else if (startsWith(t, "~COL~")) {
        int32_t v = 0;
        if (readValue(t + 5, v)) addPendingTag(TagColour, v);
    } else if (startsWith(t, "~PAGE~")) {
        spacing_ = SpacePage;
    }
    // "~S~", "~M~" and unknown tags are taken and do nothing.
    return false;
}

void xcRichText::splitOverWide(xcRichSink& sink, Word& word) {
    const size_t len = std::strlen(word.text);
    size_t keep = 1;
    char part[kWordChars + 1];
    // Tries ever shorter beginnings down to two characters. At 8 pixels a character and 50
    // available, a word of 10 keeps 6 and carries 4. One character is kept even if it is too wide,
    // so that each cut makes progress.
    for (size_t n = len - 1; n > 1; --n) {
        std::memcpy(part, word.text, n);
        part[n] = '\0';
        if (sink.xWordWidth(measureFont_, part) <= available()) {
            keep = n;
            break;
        }
    }
    if (keep >= len) return;
    // The rest gets no tags: the first part keeps them, and they are in force by the time the rest
    // is placed.
    Word rest;
    std::memcpy(rest.text, word.text + keep, len - keep + 1);
    rest.width = sink.xWordWidth(measureFont_, rest.text);
    word.text[keep] = '\0';
    word.width = sink.xWordWidth(measureFont_, word.text);
    carried_ = rest;
    hasCarried_ = true;
}

bool xcRichText::layoutLine(xcRichSink& sink) {
    Word words[kMaxWords];
    int32_t count = 0;
    int32_t width = 0;
    LineEnd end = EndFull;

    // Takes a word into the line; false when the line ends with it (carried or set alone).
    auto take = [&](Word& word) -> bool {
        // The space is measured in the font of the word being added and stored with it, so that
        // finishLine steps by the same amount counted here.
        word.space = count > 0 ? sink.xWordWidth(measureFont_, " ") : 0;
        if (width + word.space + word.width <= available()) {
            words[count++] = word;
            width += word.space + word.width;
            return true;
        }
        if (count > 0) {
            carried_ = word;
            hasCarried_ = true;
            end = EndCarry;
            return false;
        }
        if (floatActive()) {
            // Beside a float there may be no room at all: the word waits for the float's end
            // (or the next page, which has no floats).
            carried_ = word;
            hasCarried_ = true;
            // finishLine still moves lineY_ down for this empty line, so either the float is
            // passed or the page fills up.
            end = EndTag;
            return false;
        }
        // Wider than a whole line: set on a line of its own, cut, the rest carried on.
        splitOverWide(sink, word);
        words[count++] = word;
        width = word.width;
        end = EndTag;
        return false;
    };

    bool open = true;
    if (hasCarried_) {
        Word word = carried_;
        hasCarried_ = false;
        for (int32_t i = 0; i < word.tagCount; ++i)
            if (word.tags[i].code == TagFont) measureFont_ = word.tags[i].value;
        open = take(word);
    }
    while (open) {
        if (count == kMaxWords) {
            end = EndFull;
            break;
        }
        if (!nextToken()) {
            textEnded_ = true;
            end = EndText;
            break;
        }
        if (token_[0] == '~') {
            if (actOnTag(sink, count)) {
                end = EndTag;
                break;
            }
            continue;
        }
        Word word;
        const size_t length = strnlen(token_, kWordChars);
        std::memcpy(word.text, token_, length);
        word.text[length] = '\0';
        std::copy(pending_, pending_ + pendingCount_, word.tags);
        word.tagCount = pendingCount_;
        pendingCount_ = 0;
        word.width = sink.xWordWidth(measureFont_, word.text);
        open = take(word);
    }
    // Lines that ran out of room or reached kMaxWords may be stretched; those ended by a tag, the
    // text's end or an over-wide word are not.
    finishLine(sink, words, count, width, end == EndFull || end == EndCarry);

    // Asks whether one more line would fit: with a last row of 108 and a height of 14, lineY_ 94
    // still fits and 95 does not.
    return innerTop_ + innerHeight_ - 1 < lineY_ + sink.xLineHeight(style_.font);
}

void xcRichText::finishLine(xcRichSink& sink, Word* words, int32_t count, int32_t lineWidth, bool justify) {
    int32_t extra = 0, remainder = 0;
    if (justify && alignment_ == AlignJustified && count > 1) {
        const int32_t spare = available() - lineWidth;
        // A float met after words were counted narrows the line and can make spare negative; the
        // words then keep their plain spaces.
        if (spare > 0) {
            // 10 spare pixels over 4 words give 3 to each gap and 1 left, so the gaps grow by 4, 3
            // and 3.
            extra = spare / (count - 1);
            remainder = spare % (count - 1);
        }
    }
    int32_t x = leftMargin_;
    if (alignment_ == AlignRight)
        x = rightMargin_ - lineWidth + 1;
    else if (alignment_ == AlignCentred)
        x = (leftMargin_ + rightMargin_) / 2 - lineWidth / 2;

    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            x += words[i].space + extra;
            if (remainder > 0) {
                ++x;
                --remainder;
            }
        }
        // Applied even when not drawing, since the line height and the style of later pages depend
        // on it.
        applyTags(words[i]);
        if (drawing_) sink.xDrawWord(style_, x, lineY_, words[i].text);
        x += words[i].width;
    }

    const int32_t height = std::max(sink.xLineHeight(style_.font), 0);
    lineY_ += height + 2;
    switch (spacing_) {
    case SpaceQuarter: lineY_ += height / 4; break;
    case SpaceHalf: lineY_ += height / 2; break;
    case SpaceLine: lineY_ += height; break;
    // Pushes lineY_ below the inner area, so the test at the end of layoutLine finds the page
    // full.
    case SpacePage: lineY_ = std::max(lineY_, innerTop_ + innerHeight_); break;
    default: break;
    }
    spacing_ = SpaceNone;

    // The end row still counts as beside the float: one placed at 11 with height 30 ends at 41, so
    // a line at 41 stays narrow and one at 42 has the full width.
    if (leftFloat_ && leftFloatEnd_ < lineY_) {
        leftFloat_ = false;
        leftFloatEnd_ = -1;
        leftMargin_ = innerLeft_;
    }
    if (rightFloat_ && rightFloatEnd_ < lineY_) {
        rightFloat_ = false;
        rightFloatEnd_ = -1;
        rightMargin_ = innerLeft_ + innerWidth_ - 1;
    }
}
