/*
 * Checks the printed registration form from its single steps up to the finished PDF. The step
 * tests call date text, address lines, record substitution, metafile playing, fold arithmetic and
 * text fitting directly, using a small memory surface where something has to be measured or drawn.
 * The FormPdf tests fill a CRegForm with sample data, print it through the PDF printer and read
 * the page back with pdftotext or pdftoppm, so both programs must be installed. Expected positions
 * are worked out again here from page size, margin and resolution, and must be changed together
 * with the layout.
 */
#include "regwizard/print/ByMail.h"
#include "regwizard/print/PdfPrinter.h"
#include "regwizard/print/RegForm.h"
#include "regwizard/print/WmfPlayer.h"
#include "regwizard/print/wmf/FormTemplates.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace pelreg;
using namespace pelreg::print;

// The y values grow downwards, so yMin is the upper edge of the word and yMax the lower one.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// Words of a PDF with their boxes in points from the page's top-left corner.
std::vector<Word> PdfWords(const std::string& pdf) {
    // The word list goes to a file beside the PDF and is removed as soon as it has been read.
    const std::string html = pdf + ".html";
    const std::string command = "pdftotext -bbox '" + pdf + "' '" + html + "'";
    // EXPECT is used because ASSERT works only in functions that return void. After a failure the
    // list is simply empty.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(html);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(html.c_str());
    std::vector<Word> words;
    const std::string s = text.str();
    // Reads the number behind name=" in a tag and gives 0 if the attribute is missing. For
    // xMin="72.5" it skips the four letters, the equals sign and the quote, and stod stops at the
    // closing quote.
    auto attribute = [](const std::string& tag, const char* name) {
        const size_t at = tag.find(std::string(name) + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + std::strlen(name) + 2));
    };
    for (size_t at = s.find("<word "); at != std::string::npos; at = s.find("<word ", at + 1)) {
        const size_t close = s.find('>', at);
        const size_t end = s.find("</word>", close);
        // A tag that is cut short ends the search before substr could be given a position outside
        // the text.
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = s.substr(at, close - at);
        words.push_back({s.substr(close + 1, end - close - 1), attribute(tag, "xMin"), attribute(tag, "yMin"),
                         attribute(tag, "xMax"), attribute(tag, "yMax")});
    }
    return words;
}

// Gives the first word equal to text, or null. The PDF words are split at blanks, so a phrase is
// never found. The pointer leads into words, which must stay alive and unchanged while it is used.
const Word* Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The process id keeps test programs that run at the same time from sharing a file.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))).string();
}

// Company and second address line are empty to exercise the closing up of lines, and country 44 is
// one that gets a country line. "Ruritania" appears in no other field, so counting it on the page
// tells where the country was printed.
MailOwner SampleOwner() {
    MailOwner o;
    o.firstName = "Ada";
    o.lastName = "Quillfeather";
    o.company = "";
    o.address1 = "17 Harbour Row";
    o.address2 = "";
    o.city = "Kettering";
    o.state = "Northants";
    o.zip = "NN16";
    o.countryName = "Ruritania";
    o.countryId = 44;
    o.phone = "555-0142";
    o.email = "ada@example.org";
    return o;
}

// The tm fields count years from 1900 and months from 0, so this is 12/14/1996 at 16 hours, which
// prints as 4 PM.
FormExtras SampleExtras() {
    FormExtras e;
    e.productCode = "PX-4471";
    e.faxIt = "or fax it toll-free to 800-555-0100";
    e.bonus = "a Campaign Map";
    e.registerAddress = {"Pelloran Registration", "PO Box 31", "Westfield"};
    e.now.tm_year = 96;
    e.now.tm_mon = 11;
    e.now.tm_mday = 14;
    e.now.tm_hour = 16;
    return e;
}

// The cases around 12 matter most: 0:30 must become 12:30 AM and 12:30 must stay 12:30 PM.
TEST(PrintDate, TwelveHourClockWithTwoBlanksBeforeTheTime) {
    struct Case {
        int hour, minute;
        const char* expected;
    } cases[] = {{16, 0, "12/14/1996  4:00:00 PM"}, {0, 30, "12/14/1996  12:30:00 AM"},
                 {12, 30, "12/14/1996  12:30:00 PM"}, {11, 5, "12/14/1996  11:05:00 AM"}};
    for (const auto& c : cases) {
        std::tm t = SampleExtras().now;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        EXPECT_EQ(FormatPrintDate(t), c.expected);
    }
}

TEST(ReturnAddress, OptionalLinesCloseUpAndCountry1222HasNoCountryLine) {
    MailOwner o = SampleOwner();
    EXPECT_EQ(ReturnAddressLines(o), (std::vector<std::string>{"Ada Quillfeather", "17 Harbour Row",
                                                               "Kettering, Northants  NN16", "Ruritania"}));
    // Now both optional lines are filled and the country line is off, so the address again ends
    // with the city, which has two blanks before the zip code.
    o.countryId = kCountryWithoutCountryLine;
    o.company = "Quill & Co";
    o.address2 = "Flat 2";
    EXPECT_EQ(ReturnAddressLines(o), (std::vector<std::string>{"Ada Quillfeather", "Quill & Co", "17 Harbour Row",
                                                               "Flat 2", "Kettering, Northants  NN16"}));
    MailOwner empty;
    // With nothing filled in, the name line is just the blank between first and last name, and the
    // city line keeps its comma and three blanks. The empty street line is dropped, but the
    // country line stays even though it is empty.
    EXPECT_EQ(ReturnAddressLines(empty), (std::vector<std::string>{" ", ",   ", ""}));

    CRegForm form;
    FormExtras extras = SampleExtras();
    // Without a bonus the key still gets a value, the bare exclamation mark checked below.
    extras.bonus.reset();
    FillRegForm(form, SampleOwner(), extras);
    std::string value;
    ASSERT_TRUE(form.LookupValue("~LRETURNADDRESS4", value));
    EXPECT_EQ(value, "Ruritania");
    // The sample address has only four lines. The fifth key must exist with an empty value, so
    // LookupValue returns true for it.
    ASSERT_TRUE(form.LookupValue("~LRETURNADDRESS5", value));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(form.LookupValue("~LBONUS", value));
    EXPECT_EQ(value, "!");
    ASSERT_TRUE(form.LookupValue("~LREGISTERADDRESS3", value));
    EXPECT_EQ(value, "Westfield");
    // A key is known only with its leading tilde and letter, so this lookup fails.
    EXPECT_FALSE(form.LookupValue("LDATE", value));
}

// Writes a metafile holding one text record and cuts that record out. The first 40 bytes are the
// placeable header of 22 and the standard header of 18; the last 6 are the end record.
std::vector<uint8_t> TextOutRecord(std::string_view text, int x, int y) {
    wmf::MetafileWriter w;
    w.TextOut(x, y, text);
    auto bytes = w.Finish(0, 0, 1, 1, 1440);
    return std::vector<uint8_t>(bytes.begin() + 40, bytes.end() - 6);
}

// The same cut for a font record. Height and weight are given distinct values so that a test can
// see them survive a change of face.
std::vector<uint8_t> FontRecord(std::string_view face) {
    wmf::MetafileWriter w;
    w.CreateFont(-300, 700, face);
    auto bytes = w.Finish(0, 0, 1, 1, 1440);
    return std::vector<uint8_t>(bytes.begin() + 40, bytes.end() - 6);
}

// The members are built in the order they are declared, each from the one before it, so they must
// not be rearranged.
struct Surface {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
    cairo_t* cairo = cairo_create(surface);
    gdi::DeviceContext dc{cairo};
    ~Surface() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
    uint32_t Pixel(int x, int y) {
        // Drawing may still be pending in cairo, so it is flushed before the memory is read.
        cairo_surface_flush(surface);
        auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // An RGB24 pixel takes 32 bits with red above green above blue. The top byte is unused and
        // may hold anything, so it is masked off.
        return reinterpret_cast<uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

// Covers the two kinds of record that are rewritten before playing. An empty result means the
// record is to be played unchanged, which differs from a result whose text is empty.
TEST(SubstituteRecord, FontFacesAndPlaceholderTexts) {
    CRegForm form;
    form.SetValue("~LNAME", "Ada");
    Surface s;
    struct FontCase {
        const char* face;
        const char* expected; // nullptr: played as it stands
    } fonts[] = {{"ArialMT", "Arial"}, {"arialmt", "Arial"}, {"COURIER", "Courier New"},
                 {"Arial MT", nullptr}, {"Times New Roman", nullptr}};
    for (const auto& c : fonts) {
        SCOPED_TRACE(c.face);
        const auto record = FontRecord(c.face);
        auto out = form.SubstituteRecord(wmf::RecordView(record), s.dc);
        if (!c.expected) {
            EXPECT_FALSE(out.has_value());
            continue;
        }
        ASSERT_TRUE(out.has_value());
        // The rewritten record has a fixed size: 6 bytes of size and function, 18 bytes of font
        // attributes and 32 bytes for the face, together 56 bytes or the 28 words checked next.
        ASSERT_EQ(out->size(), 56u);
        wmf::RecordView r(*out);
        EXPECT_EQ(*r.U32(0), 28u);
        EXPECT_EQ(r.Function(), wmf::kCreateFontIndirect);
        // Bytes 6 to 23 hold the font's attributes, such as height and weight, and must come
        // through untouched.
        EXPECT_TRUE(std::equal(record.begin() + 6, record.begin() + 24, out->begin() + 6));
        EXPECT_EQ(FontFaceOf(r), c.expected);
        // The rest of the face field must be zero, so nothing of a longer old name is left behind
        // the new one.
        EXPECT_TRUE(std::all_of(out->begin() + 24 + std::strlen(c.expected), out->end(), [](uint8_t b) { return b == 0; }));
    }
    // A font record cut before its face is left alone.
    auto shortFont = FontRecord("Courier");
    // The record is cut to 24 bytes and its size field set to the matching 12 words, so it is
    // consistent in itself and merely has no face.
    shortFont.resize(24);
    shortFont[0] = 12;
    EXPECT_FALSE(form.SubstituteRecord(wmf::RecordView(shortFont), s.dc).has_value());

    // A key must match as a whole: "~LNAMEX" does not count as "~LNAME" and turns blank like any
    // unknown key. "~L" without a name is no key at all and stays as plain text.
    struct TextCase {
        const char* text;
        std::optional<std::string> expected;
    } texts[] = {{"~LNAME", "Ada"}, {"~LUNKNOWN", ""}, {"~L", std::nullopt}, {"Plain", std::nullopt},
                 {"~LNAMEX", ""}};
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        auto out = form.SubstituteRecord(wmf::RecordView(TextOutRecord(c.text, 123, 456)), s.dc);
        ASSERT_EQ(out.has_value(), c.expected.has_value());
        if (!out)
            continue;
        wmf::RecordView r(*out);
        EXPECT_EQ(r.Function(), wmf::kTextOut);
        // The size field counts 16-bit words, so it is doubled to compare it with bytes.
        EXPECT_EQ(*r.U32(0) * 2, out->size());
        const size_t n = *r.U16(6);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out->data()) + 8, n), *c.expected);
        // Text in a record is padded to an even length, and y and x follow it in that order. For
        // "Ada" n is 3 and padded is 4, so y is read at byte 12 and x at byte 14.
        const size_t padded = (n + 1) & ~size_t{1};
        EXPECT_EQ(*r.S16(8 + padded), 456);
        EXPECT_EQ(*r.S16(10 + padded), 123);
    }
    // A count that runs past the record is played as it stands (the player then skips it).
    auto cut = TextOutRecord("~LNAME", 1, 2);
    // Byte 6 is the low byte of the text length, which now claims 40 characters in a much shorter
    // record.
    cut[6] = 40;
    EXPECT_FALSE(form.SubstituteRecord(wmf::RecordView(cut), s.dc).has_value());
}

TEST(SubstituteRecord, CentredAndRightKeysKeepTheirAnchor) {
    CRegForm form;
    form.SetValue("~CWIDE", "A much longer value than the key");
    form.SetValue("~RWIDE", "A much longer value than the key");
    Surface s;
    gdi::Font font;
    font.face = "Arial";
    font.height = -12;
    s.dc.SelectFont(font);
    // Widths are measured on the same surface and with the same font that SubstituteRecord gets,
    // so both sides of the comparison agree on any machine.
    const int value = s.dc.GetTextExtent("A much longer value than the key").x;
    const int centreShift = value - s.dc.GetTextExtent("~CWIDE").x;
    const int rightShift = value - s.dc.GetTextExtent("~RWIDE").x;
    // If value and key were about equally wide, the checks below would pass without any shift.
    ASSERT_GT(centreShift, 10);
    // A value 150 units wider than its key moves the start from 500 to 425 when centred and to 350
    // when right-aligned, so the middle or the right end stays in place.
    for (auto [key, expected] : {std::pair{"~CWIDE", 500 - centreShift / 2}, std::pair{"~RWIDE", 500 - rightShift}}) {
        auto out = form.SubstituteRecord(wmf::RecordView(TextOutRecord(key, 500, 20)), s.dc);
        ASSERT_TRUE(out);
        EXPECT_EQ(*wmf::RecordView(*out).S16(out->size() - 2), expected) << key;
    }
}

// Plays one small picture twice, in colour and in monochrome. The expected pixels show that
// monochrome blackens the outline here but leaves the red fills as they are.
TEST(WmfPlayer, DrawsFilledShapesAndMonochromeTurnsColoursBlack) {
    wmf::MetafileWriter w;
    w.SetWindowOrg(0, 0);
    w.SetWindowExt(200, 200);
    // Metafile colours keep red in the lowest byte, the reverse of the pixels read back below.
    const int brush = w.CreateBrush(0, 0x0000FF); // red
    const int pen = w.CreatePen(0, 1, 0x00FF00);
    w.Select(brush);
    w.Select(pen);
    w.Rectangle(10, 10, 60, 60);
    w.Polygon({{100, 10}, {150, 10}, {125, 60}});
    w.Select(40); // outside the table: ignored
    w.Delete(pen);
    w.Select(pen); // deleted: ignored
    // Drawn after the two selections that must be ignored, so its red fill proves that the brush
    // survived them.
    w.Ellipse(10, 100, 60, 150);
    const auto bytes = w.Finish(0, 0, 200, 200, 1440);
    const std::string path = TempPath("player.wmf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome);
        Surface s;
        // A new surface starts out black, so it is painted white to make the untouched pixel at
        // (80, 30) meaningful.
        s.dc.FillRect({0, 0, 200, 200}, gdi::Rgb(255, 255, 255));
        s.dc.SetMapMode(gdi::MapMode::Anisotropic);
        // Window and viewport are both 200 by 200, so one picture unit is one pixel and the points
        // below can be read straight from the shapes.
        s.dc.SetViewportExtent(200, 200);
        wmf::CWmf wmf;
        wmf.SetFile(path.c_str());
        GdiRecordTarget target(s.dc);
        ASSERT_GT(wmf.Play(target, monochrome, nullptr), 0);
        EXPECT_EQ(s.Pixel(30, 30), 0xFF0000u);   // brush fill
        EXPECT_EQ(s.Pixel(125, 20), 0xFF0000u);  // polygon fill
        EXPECT_EQ(s.Pixel(35, 125), 0xFF0000u);  // ellipse fill
        EXPECT_EQ(s.Pixel(10, 30), monochrome ? 0x000000u : 0x00FF00u); // outline
        EXPECT_EQ(s.Pixel(80, 30), 0xFFFFFFu);
        // The picture's objects do not stay selected after it.
        EXPECT_EQ(s.dc.CurrentBrush().colour, gdi::Brush{}.colour);
    }
    std::remove(path.c_str());
}

// The numbers describe a Letter page at 300 dots per inch with a quarter inch margin. Folds are
// measured from the printable corner, so the offset of 75 is taken off each third of the physical
// height.
TEST(FoldArithmetic, ThirdsOfThePhysicalPageMovedASixteenthApart) {
    PageGeometry g;
    g.dpiX = g.dpiY = 300;
    g.physicalWidth = 2550;
    g.physicalHeight = 3300;
    g.width = 2400;
    g.height = 3150;
    g.hasOffset = true;
    g.offsetX = g.offsetY = 75;
    FoldLayout f = ComputeFolds(g);
    // A sixteenth of an inch is 300 / 16 = 18 whole dots. The first fold moves up to 1007 and the
    // second down to 2143, which makes the middle panel the largest.
    EXPECT_EQ(f.fold1, 1100 - 75 - 18);
    EXPECT_EQ(f.fold2, 2200 - 75 + 18);
    // The panels keep 100 dots away from each fold on either side, so the top one ends at 907.
    EXPECT_EQ(f.top.bottom, f.fold1 - 100);
    EXPECT_EQ(f.middle.top, f.fold1 + 100);
    EXPECT_EQ(f.middle.bottom, f.fold2 - 100);
    EXPECT_EQ(f.bottom.top, f.fold2 + 100);
    // The last panel runs to the end of the printable area, not to that of the paper.
    EXPECT_EQ(f.bottom.bottom, 3150);
    // A printer that cannot say its page: the printable area centred on itself.
    g.physicalWidth = g.physicalHeight = 0;
    // The 3150 printable dots are now divided by themselves: 1050 and 2100, moved to 1032 and
    // 2118.
    g.hasOffset = false;
    f = ComputeFolds(g);
    EXPECT_EQ(f.fold1, 1050 - 18);
    EXPECT_EQ(f.fold2, 2100 + 18);

    // The picture is 10460 units wide and 3742 - 1 = 3741 high; the top edge of 1 shows that the
    // bounds are subtracted and not just read from right and bottom.
    wmf::PlaceableHeader h;
    h.left = 0;
    h.top = 1;
    h.right = 10460;
    h.bottom = 3742;
    // Wider than the template's proportions: the height decides and the picture is centred across.
    const gdi::Rect place = PlaceTemplate(h, {0, 0, 3000, 907}, 300, 300);
    EXPECT_EQ(place.Height(), 907);
    // 10460 x 907 / 3741 gives a width of 2536, which leaves (3000 - 2536) / 2 = 232 dots on the
    // left.
    EXPECT_EQ(place.Width(), gdi::MulDiv(10460, 907, 3741));
    EXPECT_EQ(place.left, (3000 - place.Width()) / 2);
    EXPECT_EQ(place.top, 0);
    // Narrower: the width decides and the picture is centred down.
    const gdi::Rect narrow = PlaceTemplate(h, {0, 100, 2400, 1007}, 300, 300);
    EXPECT_EQ(narrow.Width(), 2400);
    // 3741 x 2400 / 10460 gives a height of 858. Half of the 49 spare dots, rounded down to 24, is
    // added to the box's own top of 100.
    EXPECT_EQ(narrow.Height(), gdi::MulDiv(3741, 2400, 10460));
    EXPECT_EQ(narrow.top, 100 + (907 - narrow.Height()) / 2);
    // Unequal resolutions keep the printed proportions.
    const gdi::Rect wide = PlaceTemplate(h, {0, 0, 6000, 907}, 600, 300);
    // With twice as many dots per inch across, the width in dots doubles to 5072, as if the
    // picture were 20920 units wide.
    EXPECT_EQ(wide.Width(), gdi::MulDiv(20920, 907, 3741));
}

// Each test prints to one PDF that TearDown removes. The defaults of Print are the page used in
// the fold arithmetic above, so the same fold numbers can be used again.
struct FormPdf : ::testing::Test {
    std::string pdf = TempPath("form.pdf");
    void TearDown() override { std::remove(pdf.c_str()); }
    bool Print(const MailOwner& owner, const FormExtras& extras, int dpi = 300, int margin = 75) {
        CRegForm form;
        FillRegForm(form, owner, extras);
        PdfPrinterSettings settings;
        settings.path = pdf;
        settings.dpi = dpi;
        settings.marginX = settings.marginY = margin;
        PdfPrinterDialog dialog(settings);
        // The form is given only a pointer to the dialog, which therefore has to live until Print
        // has returned.
        form.SetUi({&dialog, nullptr, nullptr});
        return form.Print(nullptr);
    }
};

TEST_F(FormPdf, DateAboveTheFirstFoldOwnerInTheRightThirdsAndNoPlaceholders) {
    ASSERT_TRUE(Print(SampleOwner(), SampleExtras()));
    const auto words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    // Folds in points: (offset + fold) x 72 / dpi.
    const double fold1 = (75 + (1100 - 75 - 18)) * 72.0 / 300;
    // At 72 points per inch the folds lie at 259.68 and 532.32 points from the top of the 792
    // point page.
    const double fold2 = (75 + (2200 - 75 + 18)) * 72.0 / 300;
    for (const char* w : {"Printed", "12/14/1996", "4:00:00", "PM"}) {
        const Word* found = Find(words, w);
        ASSERT_NE(found, nullptr) << w;
        EXPECT_LT(found->yMax, fold1) << w;
        // The line has to sit just above the fold: at most 50 dots, which is 12 points, plus 2
        // points of tolerance.
        EXPECT_GT(found->yMin, fold1 - 2 * 25 * 72.0 / 300 - 2) << w;
    }
    // The loop above has proved that these words exist, so the results of Find can be used without
    // a check. The line starts at the left margin of 18 points.
    EXPECT_LT(Find(words, "Printed")->xMin, 75 * 72.0 / 300 + 2);
    EXPECT_LT(Find(words, "12/14/1996")->xMax, Find(words, "4:00:00")->xMin);
    struct Placed {
        const char* word;
        // The whole box of the word must lie between these two heights, given in points. "Fold"
        // may stand anywhere on the page.
        double low, high;
    } placed[] = {{"Campaign", 0, fold1},         {"toll-free", 0, fold1},  {"Quillfeather", fold1, fold2},
                  {"Harbour", fold1, fold2},      {"Westfield", fold1, fold2}, {"PX-4471", fold2, 792},
                  {"ada@example.org", fold2, 792}, {"Kettering", fold2, 792}, {"Fold", 0, 792}};
    for (const auto& p : placed) {
        const Word* found = Find(words, p.word);
        ASSERT_NE(found, nullptr) << p.word;
        EXPECT_GT(found->yMin, p.low) << p.word;
        EXPECT_LT(found->yMax, p.high) << p.word;
    }
    // The return address lines in the middle third and the form's fields in the bottom one.
    int ruritania = 0;
    for (const Word& w : words) {
        // A tilde left on the page would be a placeholder that was never replaced.
        EXPECT_EQ(w.text.find('~'), std::string::npos) << w.text;
        ruritania += w.text == "Ruritania";
    }
    // Once as the last line of the return address and once in the form's country field.
    EXPECT_EQ(ruritania, 2);
    EXPECT_NE(Find(words, "Staple"), nullptr);
}

TEST_F(FormPdf, Country1222LeavesTheCountryLineOff) {
    MailOwner owner = SampleOwner();
    owner.countryId = kCountryWithoutCountryLine;
    ASSERT_TRUE(Print(owner, SampleExtras()));
    int ruritania = 0;
    for (const Word& w : PdfWords(pdf))
        ruritania += w.text == "Ruritania";
    EXPECT_EQ(ruritania, 1); // only the form's own country field
}

// Prints at 150 dots per inch and renders at the same resolution, so a printer dot is one image
// pixel and the lines can be looked for in exact rows.
TEST_F(FormPdf, FoldLinesAreWhereTheArithmeticSays) {
    ASSERT_TRUE(Print(SampleOwner(), SampleExtras(), 150, 30));
    const std::string png = TempPath("form_page");
    ASSERT_EQ(std::system(("pdftoppm -r 150 -gray -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png((png + ".png").c_str());
    // The image is in memory by now, so the file goes before a failing check could leave it
    // behind.
    std::remove((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    ASSERT_EQ(height, 1650);
    // Gives the share of a row's pixels that are darker than middle grey. The page is rendered in
    // grey with all channels equal, so the lowest byte is enough.
    auto darkShare = [&](int y) {
        const uint8_t* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        int dark = 0;
        for (int x = 0; x < width; ++x)
            dark += (reinterpret_cast<const uint32_t*>(row)[x] & 0xFF) < 128;
        return static_cast<double>(dark) / width;
    };
    // The margin is added for the image and taken off for the printable area, so it cancels out:
    // 550 - 9 = 541 here, and 1100 + 9 = 1109 for the second fold.
    const int fold1 = 30 + 1650 / 3 - 30 - 150 / 16;
    const int fold2 = 30 + 2 * 1650 / 3 - 30 + 150 / 16;
    for (int y : {fold1, fold2}) {
        // The line may land one row off through rounding, so the darkest of three rows counts.
        // Four rows away the page must be mostly light again, which shows that it is a thin line
        // and not a filled area.
        EXPECT_GT(std::max({darkShare(y - 1), darkShare(y), darkShare(y + 1)}), 0.9) << y;
        EXPECT_LT(darkShare(y - 4), 0.3) << y;
        EXPECT_LT(darkShare(y + 4), 0.3) << y;
    }
    cairo_surface_destroy(image);
}

// The longest entries the dialog and the country library allow: a 251-character e-mail address, a
// 60-character country and a mail address of twelve lines. Every character stays inside the
// printable area of the page and inside its own third, and none is lost.
TEST_F(FormPdf, LongEntriesWrapOrShrinkAndStayOnThePage) {
    // 239 letters and the 12 characters of "@example.org" make 251. The address has no blank, so
    // it can only be broken inside a word.
    MailOwner owner = SampleOwner();
    owner.email = std::string(239, 'q') + "@example.org";
    ASSERT_EQ(owner.email.size(), 251u);
    owner.countryName = "United Provinces of the Northern Marches and the Eastern Isl";
    ASSERT_EQ(owner.countryName.size(), 60u);
    FormExtras extras = SampleExtras();
    // The number comes straight after "line", which makes each of the twelve lines different, so a
    // lost one is noticed.
    extras.registerAddress.clear();
    for (int line = 1; line <= 12; ++line)
        extras.registerAddress.push_back("Registration line" + std::to_string(line) + " Harbourmaster Building");
    ASSERT_TRUE(Print(owner, extras));

    const auto words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const double margin = 75 * 72.0 / 300;
    const double fold1 = (75 + (1100 - 75 - 18)) * 72.0 / 300;
    const double fold2 = (75 + (2200 - 75 + 18)) * 72.0 / 300;
    // Words of the bottom third are joined without blanks, so an address wrapped over several
    // lines becomes one string again. The middle third keeps blanks between words, so whole lines
    // can be searched for.
    std::string bottom;
    std::string middle;
    for (const Word& w : words) {
        // One point of tolerance allows for the rounding of the boxes.
        EXPECT_GE(w.xMin, margin - 1) << w.text;
        EXPECT_LE(w.xMax, 612 - margin + 1) << w.text;
        EXPECT_GE(w.yMin, margin - 1) << w.text;
        EXPECT_LE(w.yMax, 792 - margin + 1) << w.text;
        if (w.yMin > fold2)
            bottom += w.text;
        else if (w.yMin > fold1)
            middle += w.text + " ";
    }
    // The e-mail address, wrapped over lines of the bottom third, whole and without an ellipsis.
    EXPECT_NE(bottom.find(owner.email), std::string::npos) << bottom;
    EXPECT_EQ(bottom.find(kEllipsis), std::string::npos);
    // The bottom text was collected without blanks, so the country has to lose its own before the
    // search.
    std::string countryWords = owner.countryName;
    countryWords.erase(std::remove(countryWords.begin(), countryWords.end(), ' '), countryWords.end());
    EXPECT_NE(bottom.find(countryWords), std::string::npos) << bottom;
    EXPECT_NE(middle.find(owner.countryName), std::string::npos) << middle;
    for (int line = 1; line <= 12; ++line) {
        const std::string text = "Registration line" + std::to_string(line) + " Harbourmaster Building";
        EXPECT_NE(middle.find(text), std::string::npos) << text << " in " << middle;
    }

    // On the rendered page nothing is drawn in the strip the printer cannot reach.
    const std::string png = TempPath("long_form");
    // At 72 dots per inch a pixel is one point, so the margin can be used directly as a pixel
    // count.
    ASSERT_EQ(std::system(("pdftoppm -r 72 -gray -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png((png + ".png").c_str());
    std::remove((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // 18 - 1 = 17 pixels, one less than the margin, so the soft edge of something drawn right at
    // the margin is not counted.
    const int strip = static_cast<int>(margin) - 1;
    int inked = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
        for (int x = 0; x < width; ++x)
            if ((x < strip || x >= width - strip || y < strip || y >= height - strip) && (row[x] & 0xFF) < 200)
                ++inked;
    }
    EXPECT_EQ(inked, 0);
    cairo_surface_destroy(image);
}

// Follows the order in which FitText gives way: break lines at full size, then reduce the type,
// and cut only when the smallest size is still too large.
TEST(FitText, WrapsThenShrinksThenCutsWithAnEllipsis) {
    Surface s;
    gdi::Font font;
    font.face = "Courier New";
    font.height = 20;
    s.dc.SelectFont(font);
    // The font has a fixed pitch, so a tenth of ten characters is the width of any one; this is
    // what allows the exact line breaks expected below.
    const int charWidth = s.dc.GetTextExtent("MMMMMMMMMM").x / 10;
    const int lineHeight = s.dc.GetTextExtent("Ag").y;
    // Ten characters a line, room for two lines.
    const int width = charWidth * 10 + 1;
    // The one extra unit in each direction keeps rounding from pushing out a line that just fits.
    const int height = lineHeight * 2 + 1;
    // smaller tells whether the type had to shrink. A word longer than a line is split after ten
    // characters at full size, so a long word alone is no reason to shrink.
    struct Case {
        std::vector<std::string> paragraphs;
        std::vector<std::string> lines;
        bool smaller;
    } cases[] = {
        {{"short"}, {"short"}, false},
        {{"wraps at a blank"}, {"wraps at a", "blank"}, false},
        {{"abcdefghijklmnop"}, {"abcdefghij", "klmnop"}, false},
        // Three lines in the room of two: smaller type, nothing cut.
        {{"one", "two", "three"}, {"one", "two", "three"}, true},
    };
    for (const Case& c : cases) {
        const FittedText fitted = FitText(s.dc, c.paragraphs, width, height);
        EXPECT_EQ(fitted.lines, c.lines) << c.paragraphs[0];
        if (c.smaller) {
            // The scale must have dropped, but not below the smallest one allowed.
            EXPECT_LT(fitted.scale, 0.99) << c.paragraphs[0];
            EXPECT_GT(fitted.scale, kSmallestTextScale - 0.01) << c.paragraphs[0];
        } else {
            EXPECT_NEAR(fitted.scale, 1.0, 0.01) << c.paragraphs[0];
        }
        EXPECT_FALSE(fitted.cut) << c.paragraphs[0];
    }
    // Far too much even at the smallest size: what fits, then an ellipsis.
    const FittedText cut = FitText(s.dc, {std::string(200, 'x')}, width, height);
    EXPECT_TRUE(cut.cut);
    // Cutting is allowed only once the scale has reached its lower limit.
    EXPECT_NEAR(cut.scale, kSmallestTextScale, 0.01);
    ASSERT_FALSE(cut.lines.empty());
    // The last line itself ends with the ellipsis, which is three bytes long, instead of having it
    // on a line of its own.
    EXPECT_EQ(cut.lines.back().substr(cut.lines.back().size() - 3), kEllipsis);
    EXPECT_EQ(s.dc.CurrentFont().height, 20); // the font is put back
    // A box with no room at all (a template from a file may place a field past its edge): one
    // character and the ellipsis, found without laying out thousands of lines.
    const FittedText none = FitText(s.dc, {std::string(5000, 'y'), "more"}, 0, 0);
    // The second paragraph is dropped altogether; even a box of no size gets one line and not an
    // empty list.
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_EQ(none.lines[0], std::string("y") + kEllipsis);
}

// Templates that cannot be read are no reason for the print to fail: Print still returns true and
// a PDF is written. The page holds no words at all, so the date line is missing too.
TEST_F(FormPdf, AnUnreadableTemplateLeavesThePageBlank) {
    CRegForm form;
    FillRegForm(form, SampleOwner(), SampleExtras());
    form.SetFiles("/nonexistent/3000.wmf", "/nonexistent/3001.wmf", "/nonexistent/3002.wmf");
    PdfPrinterSettings settings;
    settings.path = pdf;
    PdfPrinterDialog dialog(settings);
    form.SetUi({&dialog, nullptr, nullptr});
    ASSERT_TRUE(form.Print(nullptr));
    EXPECT_TRUE(PdfWords(pdf).empty());
}

} // namespace
