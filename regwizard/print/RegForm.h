#pragma once
// The printed registration form: one portrait page folded in three, each third played from a
// metafile template whose "~" texts are replaced by the owner's values while it plays.
#include "regwizard/print/QrxPrint.h"
#include "regwizard/print/wmf/Wmf.h"

#include <array>
#include <ctime>
#include <optional>
#include <unordered_map>

namespace pelreg::print {

// The form's own texts.
inline constexpr const char* kFormFoldOutside = "Fold Back and Outside";
inline constexpr const char* kFormDoNotStaple = "Do Not Staple";
inline constexpr const char* kFormFoldInside = "Fold Back and Inside";
inline constexpr const char* kFormTitle = "Registration Form";
inline constexpr const char* kFormPrinted = "Printed ";

// "12/14/1996  4:00:00 PM": month/day/year, two blanks, the hour on a 12-hour clock.
std::string FormatPrintDate(const std::tm& local);

// Where the fold lines and thirds of the page fall, in printable-area pixels.
struct FoldLayout {
    int fold1 = 0;
    int fold2 = 0;
    gdi::Rect top;
    gdi::Rect middle;
    gdi::Rect bottom;
};
FoldLayout ComputeFolds(const PageGeometry& g);

// Where a template's bounding box goes inside a third: its viewport origin and extent.
gdi::Rect PlaceTemplate(const wmf::PlaceableHeader& header, const gdi::Rect& third, int dpiX, int dpiY);

// Text laid out to fit a box: the lines and the share of the font's size they are drawn at.
struct FittedText {
    std::vector<std::string> lines;
    double scale = 1.0;
    bool cut = false; // the last line ends in an ellipsis
};
inline constexpr double kSmallestTextScale = 0.5;
inline constexpr const char* kEllipsis = "\xE2\x80\xA6"; // "…"
// Lays out paragraphs with dc's current font in a box maxWidth across and maxHeight down: each
// paragraph wrapped at blanks (a word wider than the box is broken between characters), in
// smaller type down to kSmallestTextScale until every line fits, and then the lines that still do
// not fit are dropped and the last one kept ends in an ellipsis. The font is left as it was.
FittedText FitText(gdi::DeviceContext& dc, const std::vector<std::string>& paragraphs, int maxWidth, int maxHeight);

class CRegForm : public CQrxPrint {
public:
    void SetFiles(const char* top, const char* middle, const char* bottom);
    void SetResources(const wmf::ResourceModule* module, int top, int middle, int bottom, std::string_view type);

    void SetValue(const std::string& key, const std::string& value) { values_[key] = value; }
    void SetValueN(const std::string& key, int number, const std::string& value) {
        SetValue(key + std::to_string(number), value);
    }
    bool LookupValue(const std::string& key, std::string& out) const;

    // A placeholder whose value does not fit its place on the form as one line is laid out in the
    // field's box instead (FitText), as is a numbered family with more values than slots (from its
    // first slot). Answers whether it drew; the record is then not played. window is the template's
    // window (its right and bottom), for keys the form does not know a box for.
    bool DrawFittedText(const wmf::RecordView& record, gdi::DeviceContext& dc, const gdi::Rect& window) const;

    bool Print(void* parent);

    // The replacement for a record (a create-font with a face this system names differently, or a
    // text-out of a "~" key), or nothing to play the record as it is. Widths are measured in dc.
    std::optional<std::vector<uint8_t>> SubstituteRecord(const wmf::RecordView& record, gdi::DeviceContext& dc) const;

    // Draws the page into dc, laid out for geometry g (used by OnPrint and by tests).
    void DrawPage(gdi::DeviceContext& dc, const PageGeometry& g);

protected:
    void OnPrepareDC() override;
    void OnPrint() override;
    std::string GetTitle() override { return kFormTitle; }

private:
    std::unordered_map<std::string, std::string> values_;
    std::array<const char*, 3> files_{};
    const wmf::ResourceModule* module_ = nullptr;
    std::array<int, 3> names_{};
    std::string type_;
};

class CRegFormWmf final : public wmf::CWmf {
public:
    bool PlayRecord(const wmf::RecordView& record, PlayContext& context) override;

private:
    gdi::Rect window_{0, 0, 1, 1}; // as the template's window records set it
};

} // namespace pelreg::print
