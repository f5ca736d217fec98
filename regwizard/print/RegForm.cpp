/*
 * Draws a registration page that folds in three, filling in the owner's values as the templates
 * play. DrawPage works out the folds, loads three templates from whichever source SetFiles or
 * SetResources set last, and plays each one with the form itself as the extra argument.
 * CRegFormWmf::PlayRecord then offers each record to DrawFittedText, next to SubstituteRecord, and
 * otherwise plays it unchanged. Both of those read the values map, so values and template source
 * must be set before printing. Text is measured with the font that earlier records selected, which
 * makes record order matter.
 */
#include "regwizard/print/RegForm.h"

#include "regwizard/Utility.h"
#include "regwizard/gdi/Gdi.h"
#include "regwizard/print/WmfPlayer.h"
#include "regwizard/print/wmf/FormTemplates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <strings.h>

namespace pelreg::print {
namespace {

// Byte offsets from the record's start: 6 bytes of size and function, 18 bytes of font fields,
// then the face name. The whole record is 56 bytes.
constexpr size_t kFaceOffset = 24;
constexpr size_t kFaceSize = 32;
constexpr size_t kFontRecordSize = kFaceOffset + kFaceSize;
// The text-out count is 16-bit; a longer value could not be told apart from the record after it.
constexpr size_t kMaxTextOutLength = 0x7FF0;

// Stores the low byte first, as metafile records do. There is no bounds check, so the vector must
// already reach offset + 1.
void Put16(std::vector<uint8_t>& v, size_t offset, unsigned value) {
    v[offset] = static_cast<uint8_t>(value & 0xFF);
    v[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A text-out record's string, when it is a placeholder key, and the position after it.
struct KeyText {
    std::string key;
    int x = 0;
    int y = 0;
};

// Gives nothing for a record that is not a text-out, is cut short, or whose string does not start
// with "~". A returned key has at least three characters, so callers may read key[1] unchecked.
std::optional<KeyText> ParseKeyText(const wmf::RecordView& record) {
    if (record.Function() != wmf::kTextOut)
        return std::nullopt;
    const auto count = record.U16(6);
    if (!count || *count < 3)
        return std::nullopt;
    // An odd string is followed by a pad byte: 5 characters take 6 bytes, which puts y at offset
    // 14 and x at 16.
    const size_t padded = (static_cast<size_t>(*count) + 1) & ~size_t{1};
    // The string and the position after it must lie inside the record.
    const auto y = record.S16(8 + padded);
    const auto x = record.S16(8 + padded + 2);
    if (!y || !x)
        return std::nullopt;
    KeyText text;
    text.key.assign(reinterpret_cast<const char*>(record.Bytes().data()) + 8, *count);
    if (text.key[0] != '~')
        return std::nullopt;
    text.x = *x;
    text.y = *y;
    return text;
}

// The length of the UTF-8 character that starts at text[at] (1 for a byte that starts none).
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length: E2 80 A6 counts as 3. A sequence that is cut off or broken
    // counts as 1, so a walk over the text moves on and stays inside it.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > text.size())
        return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// Character boundaries of text after its first character, in order.
std::vector<size_t> Boundaries(std::string_view text) {
    // For the bytes 61 C3 A9 this gives {1, 3}; the last entry is the text's full length.
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size(); at += CharacterLength(text, at))
        ends.push_back(at + CharacterLength(text, at));
    return ends;
}

// The longest start of text (at least one character) whose width with suffix is within width.
size_t LongestFittingStart(gdi::DeviceContext& dc, std::string_view text, std::string_view suffix, int width) {
    const std::vector<size_t> ends = Boundaries(text);
    if (ends.empty())
        return 0;
    // Binary search over the character boundaries, which relies on longer text not being narrower.
    // The first character is accepted unmeasured, so a width too small for anything still takes
    // one character and Wrap cannot loop without progress.
    size_t low = 0; // ends[low] always accepted
    size_t high = ends.size();
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        std::string candidate(text.substr(0, ends[middle]));
        candidate += suffix;
        if (dc.GetTextExtent(candidate).x <= width)
            low = middle;
        else
            high = middle;
    }
    return ends[low];
}

// Greedy wrapping at blanks; a word wider than the line is broken between characters. Stops once
// there are more than limit lines: the text does not fit then anyway.
void Wrap(gdi::DeviceContext& dc, std::string_view paragraph, int width, std::vector<std::string>& lines, size_t limit) {
    std::string_view rest = paragraph;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty()) {
        // An empty or all-blank paragraph still takes up one line.
        lines.emplace_back();
        return;
    }
    // May add one line beyond limit; that extra line is how FitText sees that the text is too
    // tall.
    while (!rest.empty() && lines.size() <= limit) {
        if (dc.GetTextExtent(rest).x <= width) {
            lines.emplace_back(rest);
            return;
        }
        size_t take = LongestFittingStart(dc, rest, "", width);
        // Back to the last blank inside what fits, when there is one.
        const size_t blank = rest.substr(0, take + 1).rfind(' ');
        // The search looks one character past the fit, so a word ending exactly at the edge stays
        // whole: for "ab cd" with two characters fitting, the blank at 2 is found and the line is
        // "ab". The blank > 0 test keeps take at one or more.
        if (blank != std::string_view::npos && blank > 0)
            take = blank;
        std::string line(rest.substr(0, take));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(std::move(line));
        rest.remove_prefix(take);
        // Blanks at the break are dropped, so the next line starts with a word.
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
}

gdi::Font Scaled(const gdi::Font& font, double scale) {
    gdi::Font scaled = font;
    const double height = font.height * scale;
    // Rounds away from zero for either sign of height: -12 at 0.9 is -10.8 and becomes -11.
    scaled.height = static_cast<int>(height < 0 ? height - 0.5 : height + 0.5);
    if (scaled.height == 0)
        scaled.height = font.height < 0 ? -1 : 1;
    return scaled;
}

// The height of one line of the current font, and the part of it above the baseline.
int LineHeight(gdi::DeviceContext& dc) { return std::max(1, dc.GetTextExtent("Ag").y); }
// A fixed 77 percent of the line height, not a font metric: a line of 40 units has its baseline 30
// down.
int Ascent(int lineHeight) { return lineHeight * 77 / 100; }

} // namespace

FittedText FitText(gdi::DeviceContext& dc, const std::vector<std::string>& paragraphs, int maxWidth, int maxHeight) {
    const gdi::Font font = dc.CurrentFont();
    FittedText fitted;
    maxWidth = std::max(maxWidth, 1);
    // Tries 1.0, 0.9 and so on to 0.5, wrapping afresh each time, and returns at the first size
    // that fits. The 0.01 margin absorbs the rounding error of repeated subtraction, which could
    // otherwise skip the 0.5 pass.
    for (double scale = 1.0; scale > kSmallestTextScale - 0.01; scale -= 0.1) {
        dc.SelectFont(Scaled(font, scale));
        // At least one line is allowed even in a box lower than the type, so the cut below has a
        // line to keep.
        const int allowed = std::max(1, maxHeight / LineHeight(dc));
        fitted = FittedText{};
        fitted.scale = scale;
        for (const std::string& paragraph : paragraphs) {
            if (fitted.lines.size() > static_cast<size_t>(allowed))
                break;
            Wrap(dc, paragraph, maxWidth, fitted.lines, static_cast<size_t>(allowed));
        }
        if (static_cast<int>(fitted.lines.size()) <= allowed) {
            dc.SelectFont(font);
            return fitted;
        }
        // True only in the last pass: from 0.6 the next size is still allowed, from 0.5 it is not.
        if (scale - 0.1 < kSmallestTextScale - 0.01) {
            // Still too much at the smallest size: keep what fits and say that more followed.
            fitted.lines.resize(static_cast<size_t>(allowed));
            std::string& last = fitted.lines.back();
            // Shortens the last kept line only as far as the ellipsis needs; a line with room to
            // spare keeps all its text.
            last.resize(LongestFittingStart(dc, last, kEllipsis, maxWidth));
            last += kEllipsis;
            fitted.cut = true;
        }
    }
    dc.SelectFont(font);
    return fitted;
}

std::string FormatPrintDate(const std::tm& t) {
    // Hours 0 and 12 both print as 12, and 13 prints as 1; the AM or PM letter comes from the
    // 24-hour value.
    const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d  %d:%02d:%02d %cM", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, hour,
                  t.tm_min, t.tm_sec, t.tm_hour < 12 ? 'A' : 'P');
    return text;
}

FoldLayout ComputeFolds(const PageGeometry& g) {
    // A device that cannot give its paper size is treated as if the printable area were the whole
    // sheet. Without an offset, the top and bottom margins are taken as equal.
    const int pw = g.physicalWidth > 0 ? g.physicalWidth : g.width;
    const int ph = g.physicalHeight > 0 ? g.physicalHeight : g.height;
    const int oy = g.hasOffset ? g.offsetY : (ph - g.height) / 2;
    (void)pw;
    FoldLayout f;
    // Folds are thirds of the paper, moved into printable coordinates, then spread by a sixteenth
    // of an inch each so the middle panel is the tallest. At 300 dpi with 3300 pixels of paper,
    // 3200 printable and no offset, oy is 50 and the folds fall at 1032 and 2168.
    f.fold1 = ph / 3 - oy - g.dpiY / 16;
    f.fold2 = 2 * ph / 3 - oy + g.dpiY / 16;
    // A third of an inch stays free on both sides of each fold; the fold captions are drawn in
    // that gap.
    const int m = g.dpiY / 3;
    f.top = {0, 0, g.width, f.fold1 - m};
    f.middle = {0, f.fold1 + m, g.width, f.fold2 - m};
    f.bottom = {0, f.fold2 + m, g.width, g.height};
    return f;
}

gdi::Rect PlaceTemplate(const wmf::PlaceableHeader& header, const gdi::Rect& r, int dpiX, int dpiY) {
    int bw = header.right - header.left;
    const int bh = header.bottom - header.top;
    // Corrects for pixels that are not square: at 600 by 300 dpi the width doubles, so the
    // template keeps its shape on paper.
    if (dpiY != 0)
        bw = gdi::MulDiv(bw, dpiX, dpiY);
    // A degenerate bounding box gives an empty rectangle, which DrawPage skips.
    if (bw <= 0 || bh <= 0)
        return {};
    int w = bw;
    int h = bh;
    FitSizeKeepAspect(w, h, r.Width(), r.Height());
    const int x = r.left + (r.Width() - w) / 2;
    const int y = r.top + (r.Height() - h) / 2;
    return {x, y, x + w, y + h};
}

void CRegForm::SetFiles(const char* top, const char* middle, const char* bottom) {
    // Only the pointers are kept, so the strings must live until the page is drawn. Clearing the
    // module makes the latest setter's source the one in use.
    files_ = {top, middle, bottom};
    module_ = nullptr;
}

void CRegForm::SetResources(const wmf::ResourceModule* module, int top, int middle, int bottom, std::string_view type) {
    // The module is borrowed and must outlive drawing; type is copied.
    module_ = module;
    names_ = {top, middle, bottom};
    type_ = std::string(type);
    files_ = {};
}

bool CRegForm::LookupValue(const std::string& key, std::string& out) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        out = it->second;
        return true;
    }
    // A "~" key without a value counts as found and empty, so the placeholder itself is not
    // printed. For other unknown keys out is left untouched.
    if (!key.empty() && key[0] == '~') {
        out.clear();
        return true;
    }
    return false;
}

bool CRegForm::Print(void* parent) {
    CQrxPrintInfo info(parent);
    info.SetMinPage(1);
    info.SetMaxPage(1);
    info.SetOrientation(kPortrait);
    return CQrxPrint::Print(info, parent);
}

void CRegForm::OnPrepareDC() {
    CQrxPrint::OnPrepareDC();
    // Set after the base call, so it overrides whatever that left in the flag.
    GetPrintInfo()->continuePrinting = true;
}

void CRegForm::OnPrint() { DrawPage(Device()->Dc(), Device()->Geometry()); }

std::optional<std::vector<uint8_t>> CRegForm::SubstituteRecord(const wmf::RecordView& record, gdi::DeviceContext& dc) const {
    const auto bytes = record.Bytes();
    if (record.Function() == wmf::kCreateFontIndirect) {
        // A record too short to hold the face field is played as it stands.
        if (bytes.size() <= kFaceOffset)
            return std::nullopt;
        const std::string face = FontFaceOf(record);
        const char* replacement = nullptr;
        if (strcasecmp(face.c_str(), "ArialMT") == 0)
            replacement = "Arial";
        else if (strcasecmp(face.c_str(), "Courier") == 0)
            replacement = "Courier New";
        if (!replacement)
            return std::nullopt;
        std::vector<uint8_t> out(kFontRecordSize, 0);
        // The size field counts 16-bit words: 56 bytes are 28. The zero fill leaves the high word
        // of the size clear and ends the face name.
        Put16(out, 0, kFontRecordSize / 2);
        Put16(out, 4, wmf::kCreateFontIndirect);
        std::memcpy(out.data() + 6, bytes.data() + 6, kFaceOffset - 6);
        std::memcpy(out.data() + kFaceOffset, replacement, std::strlen(replacement));
        return out;
    }
    const std::optional<KeyText> text = ParseKeyText(record);
    if (!text)
        return std::nullopt;
    const std::string& key = text->key;
    std::string value;
    LookupValue(key, value);
    if (value.size() > kMaxTextOutLength)
        value.resize(kMaxTextOutLength);
    int newX = text->x;
    // Keeps the centre or right edge of the key in place: if the key is 100 wide and the value
    // 160, C moves x left by 30 and R by 60.
    if (key[1] == 'C' || key[1] == 'R') {
        const int shift = dc.GetTextExtent(value).x - dc.GetTextExtent(key).x;
        newX -= key[1] == 'C' ? shift / 2 : shift;
    }
    const size_t valuePadded = (value.size() + 1) & ~size_t{1};
    // The 12 bytes are size, function, count and position. "Smith" pads to 6, making 18 bytes or 9
    // words, with y at 14 and x at 16.
    std::vector<uint8_t> out(12 + valuePadded, 0);
    Put16(out, 0, static_cast<unsigned>(out.size() / 2));
    Put16(out, 4, wmf::kTextOut);
    Put16(out, 6, static_cast<unsigned>(value.size()));
    std::memcpy(out.data() + 8, value.data(), value.size());
    Put16(out, 8 + valuePadded, static_cast<unsigned>(text->y) & 0xFFFF);
    Put16(out, 10 + valuePadded, static_cast<unsigned>(newX) & 0xFFFF);
    return out;
}

bool CRegForm::DrawFittedText(const wmf::RecordView& record, gdi::DeviceContext& dc, const gdi::Rect& window) const {
    const std::optional<KeyText> text = ParseKeyText(record);
    // Centred and right-aligned keys keep their anchor as the substitution places them.
    if (!text || text->key[1] == 'C' || text->key[1] == 'R')
        return false;
    std::vector<std::string> paragraphs;
    int slot = 0;
    std::optional<wmf::FieldBox> box = wmf::FormFieldBox(text->key);
    if (const auto family = wmf::FormFieldFamily(text->key, &slot)) {
        // More values than slots: the first slot takes them all, the others stay empty.
        int count = 0;
        // Counts numbered values from 1 up to the first gap; values after a gap are not seen.
        while (values_.count(std::string(family->prefix) + std::to_string(count + 1)))
            ++count;
        if (count > family->slots) {
            // With 4 slots and 6 values, slot 1 lists all six; slots 2 to 4 report themselves
            // handled without drawing, so nothing prints over the list.
            if (slot != 1)
                return true;
            for (int n = 1; n <= count; ++n)
                paragraphs.push_back(values_.at(std::string(family->prefix) + std::to_string(n)));
            if (box)
                box->bottom = family->blockBottom;
        }
    }
    if (paragraphs.empty()) {
        std::string value;
        LookupValue(text->key, value);
        paragraphs.push_back(value);
    }
    for (std::string& paragraph : paragraphs)
        if (paragraph.size() > kMaxTextOutLength)
            paragraph.resize(kMaxTextOutLength);
    const int lineHeight = LineHeight(dc);
    // The record's y is taken as the baseline, so the box starts one ascent above it.
    const int top = text->y - Ascent(lineHeight);
    // A key without a known box ends 2 percent of the window's width before its right edge and is
    // one line high.
    const int right = box ? box->right : window.right - window.Width() / 50;
    const int bottom = box ? box->bottom : top + lineHeight;
    const int width = right - text->x;
    if (paragraphs.size() == 1 && dc.GetTextExtent(paragraphs[0]).x <= width)
        return false; // fits as it stands: played where the template puts it
    const FittedText fitted = FitText(dc, paragraphs, width, bottom - top);
    const gdi::Font font = dc.CurrentFont();
    dc.SelectFont(Scaled(font, fitted.scale));
    const int scaledHeight = LineHeight(dc);
    // Smaller type starts at the box's top, not on the old baseline: with y 500 and line height
    // 100 the top is 423, and at line height 50 the first baseline is 461.
    int baseline = top + Ascent(scaledHeight);
    for (const std::string& line : fitted.lines) {
        dc.TextOut(text->x, baseline, line);
        baseline += scaledHeight;
    }
    dc.SelectFont(font);
    return true;
}

bool CRegFormWmf::PlayRecord(const wmf::RecordView& record, PlayContext& context) {
    // The window the template draws in: where its fields must end.
    if (record.Function() == wmf::kSetWindowOrg || record.Function() == wmf::kSetWindowExt) {
        // Window records store y before x. An origin record keeps the size and an extent record
        // keeps the origin, so they may come in either order.
        const auto first = record.S16(6);
        const auto second = record.S16(8);
        if (first && second) {
            const int width = window_.Width();
            const int height = window_.Height();
            if (record.Function() == wmf::kSetWindowOrg)
                window_ = {*second, *first, *second + width, *first + height};
            else
                window_ = {window_.left, window_.top, window_.left + *second, window_.top + *first};
        }
    }
    // Both casts are unchecked: these templates must be played with a CRegForm as extra, or null,
    // and with a GdiRecordTarget.
    auto* form = static_cast<CRegForm*>(context.extra);
    auto* target = static_cast<GdiRecordTarget*>(context.target);
    if (form && target) {
        if (form->DrawFittedText(record, target->Dc(), window_))
            return true;
        if (auto replacement = form->SubstituteRecord(record, target->Dc()))
            return CWmf::PlayRecord(wmf::RecordView(*replacement), context);
    }
    return CWmf::PlayRecord(record, context);
}

void CRegForm::DrawPage(gdi::DeviceContext& dc, const PageGeometry& g) {
    std::array<CRegFormWmf, 3> parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (files_[i])
            parts[i].SetFile(files_[i]);
        else if (module_)
            parts[i].SetResource(module_, names_[i], type_);
    }
    // All three headers are checked before the first stroke, so a bad template cannot leave a
    // partly drawn form.
    for (auto& part : parts) {
        if (!part.GetPlaceableHeader())
            return; // a template that cannot be read leaves the page blank
    }
    const FoldLayout f = ComputeFolds(g);
    const gdi::Rect thirds[3] = {f.top, f.middle, f.bottom};
    for (size_t i = 0; i < parts.size(); ++i) {
        const gdi::Rect place = PlaceTemplate(*parts[i].GetPlaceableHeader(), thirds[i], g.dpiX, g.dpiY);
        if (place.IsEmpty())
            continue;
        const int saved = dc.SaveDC();
        // The viewport is set here in page pixels, while the template's own records set the
        // window. Each template gets its own saved state, so its mapping does not reach the next
        // one.
        dc.SetMapMode(gdi::MapMode::Anisotropic);
        dc.SetViewportOrigin(place.left, place.top);
        dc.SetViewportExtent(place.Width(), place.Height());
        GdiRecordTarget target(dc);
        parts[i].Play(target, false, this);
        dc.RestoreDC(saved);
    }

    // Drawn after the last RestoreDC, so these coordinates are page pixels again.
    const gdi::Pen oldPen = dc.SelectPen(gdi::Pen{});
    dc.MoveTo(0, f.fold1);
    dc.LineTo(g.width, f.fold1);
    dc.MoveTo(0, f.fold2);
    dc.LineTo(g.width, f.fold2);
    dc.SelectPen(oldPen);

    // Six-point type: 25 pixels at 300 dpi.
    const int h = g.dpiY * 6 / 72;
    gdi::Font font;
    font.face = "Arial";
    font.height = -h;
    font.weight = gdi::kWeightNormal;
    const gdi::Font oldFont = dc.SelectFont(font);
    const gdi::Colour oldColour = dc.SetTextColour(gdi::Rgb(0, 0, 0));
    const gdi::BackgroundMode oldMode = dc.SetBackgroundMode(gdi::BackgroundMode::Transparent);
    const unsigned flags = gdi::kDtSingleLine | gdi::kDtVCenter | gdi::kDtNoClip | gdi::kDtNoPrefix;
    // The band lies between one and two text heights above the fold: with the fold at 1032 and h
    // 25 it runs from 982 to 1007.
    gdi::Rect above1{0, f.fold1 - 2 * h, g.width, f.fold1 - h};
    std::string date;
    LookupValue("~LDATE", date);
    // Without a date value the "Printed" label is left out too.
    if (!date.empty()) {
        gdi::Rect r = above1;
        dc.DrawText(kFormPrinted + date, r, flags | gdi::kDtLeft);
    }
    gdi::Rect r1 = above1;
    dc.DrawText(kFormFoldOutside, r1, flags | gdi::kDtCenter);
    gdi::Rect r2{0, f.fold2 - 2 * h, g.width, f.fold2 - h};
    dc.DrawText(kFormDoNotStaple, r2, flags | gdi::kDtCenter);
    gdi::Rect r3{0, f.fold2 + h, g.width, f.fold2 + 2 * h};
    dc.DrawText(kFormFoldInside, r3, flags | gdi::kDtCenter);
    dc.SetBackgroundMode(oldMode);
    dc.SetTextColour(oldColour);
    dc.SelectFont(oldFont);
}

} // namespace pelreg::print
