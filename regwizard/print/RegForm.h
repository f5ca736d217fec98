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

class CRegForm : public CQrxPrint {
public:
    void SetFiles(const char* top, const char* middle, const char* bottom);
    void SetResources(const wmf::ResourceModule* module, int top, int middle, int bottom, std::string_view type);

    void SetValue(const std::string& key, const std::string& value) { values_[key] = value; }
    void SetValueN(const std::string& key, int number, const std::string& value) {
        SetValue(key + std::to_string(number), value);
    }
    bool LookupValue(const std::string& key, std::string& out) const;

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
};

} // namespace pelreg::print
