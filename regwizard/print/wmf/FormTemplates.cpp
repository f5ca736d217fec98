#include "regwizard/print/wmf/FormTemplates.h"

#include <span>
#include <strings.h>

namespace pelreg::wmf {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr int kAlignLeftBaseline = 24;
constexpr int kTransparent = 1;
constexpr int kUnitsPerInch = 1439;
// Face names as the drawing program wrote them; the form maps them to fonts this system has.
constexpr std::string_view kArial = "ArialMT";
constexpr std::string_view kCourier = "Courier";

// Each template's window: origin (0, 8) and its extent.
constexpr int kWindowRight = 16446;
constexpr int kTopWindowBottom = 8 + 5903;
constexpr int kMiddleWindowBottom = 8 + 6294;
constexpr int kBottomWindowBottom = 8 + 6431;
// Clear of the right edge, the stamp box and the bottom-right registration mark.
constexpr int kRightMargin = 300;
constexpr int kStampLeft = 15019;
constexpr int kMarkLeft = 16181 - 196;

struct FieldPlace {
    std::string_view key;
    int x;
    int y;
    int right;
    int bottom; // the top of the text below, or the window's bottom
};

// The bottom third's fields in Courier 548 (about 430 units above the baseline): each reaches down
// to the top of the field below it.
constexpr int kCourierAscent = 430;
constexpr FieldPlace kBottomFields[] = {
    {"~LPRODUCTCODE", 10818, 777, kWindowRight - kRightMargin, 1350 - kCourierAscent},
    {"~LFIRSTNAME", 937, 777, 10818 - kRightMargin, 1350 - kCourierAscent},
    {"~LLASTNAME", 947, 1350, kWindowRight - kRightMargin, 1929 - kCourierAscent},
    {"~LCOMPANY", 934, 1929, kWindowRight - kRightMargin, 2503 - kCourierAscent},
    {"~LADDRESS1", 944, 2503, kWindowRight - kRightMargin, 3072 - kCourierAscent},
    {"~LADDRESS2", 944, 3072, kWindowRight - kRightMargin, 3648 - kCourierAscent},
    {"~LCITY", 944, 3648, kWindowRight - kRightMargin, 4217 - kCourierAscent},
    {"~LSTATE", 944, 4217, 10804 - kRightMargin, 4787 - kCourierAscent},
    {"~LZIP", 10804, 4217, kWindowRight - kRightMargin, 4787 - kCourierAscent},
    {"~LCOUNTRY", 944, 4787, kWindowRight - kRightMargin, 5356 - kCourierAscent},
    {"~LPHONE", 944, 5356, kWindowRight - kRightMargin, 5926 - kCourierAscent},
    {"~LEMAIL", 944, 5926, kMarkLeft - kRightMargin, kBottomWindowBottom},
};

constexpr FieldPlace kTopFields[] = {
    {"~LBONUS", 2309, 2683, kWindowRight - kRightMargin, 3309 - 400},
    {"~LFAXIT", 989, 5767, kWindowRight - kRightMargin, kTopWindowBottom},
};

constexpr int kReturnX = 373;
constexpr int kReturnY = 315;
constexpr int kReturnStep = 436;
constexpr int kReturnAscent = 290;
constexpr int kRegisterX = 5957;
constexpr int kRegisterY[6] = {3397, 3958, 4519, 5080, 5641, 6200};
constexpr int kRegisterAscent = 344;

constexpr FieldFamily kFamilies[] = {
    {"~LRETURNADDRESS", 6, kRegisterY[0] - kRegisterAscent},
    {"~LREGISTERADDRESS", 6, kMiddleWindowBottom},
};

void Begin(MetafileWriter& w, int extentX, int extentY) {
    w.SetWindowOrg(0, 8);
    w.SetWindowExt(extentX, extentY);
    w.SetBkMode(kTransparent);
    w.SetTextColor(kBlack);
    w.SetTextAlign(kAlignLeftBaseline);
}

void Text(MetafileWriter& w, int height, std::string_view face, int x, int y, std::string_view text) {
    const int font = w.CreateFont(height, 400, face);
    w.Select(font);
    w.TextOut(x, y, text);
    w.Delete(font);
}

void Disc(MetafileWriter& w, int cx, int cy, int radius) {
    const int brush = w.CreateBrush(0, kBlack);
    const int pen = w.CreatePen(0, 0, kBlack);
    w.Select(brush);
    w.Select(pen);
    w.Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
    w.Delete(pen);
    w.Delete(brush);
}

std::vector<uint8_t> Top() {
    MetafileWriter w;
    Begin(w, 16446, 5903);
    Text(w, 1026, kArial, 989, 871, "Register for your FREE Bonus!      ");
    Text(w, 650, kArial, 1523, 1938, "Register today so we may provide you with");
    Disc(w, 2022, 2516, 110);
    Text(w, 514, kArial, kTopFields[0].x, kTopFields[0].y, kTopFields[0].key);
    Disc(w, 2022, 3144, 110);
    Text(w, 514, kArial, 2330, 3309, "Special Discount Offers on New Products!");
    Disc(w, 2022, 3772, 110);
    Text(w, 514, kArial, 2330, 3937, "First-Priority Customer Service!");
    Text(w, 616, kArial, 989, 5015, "Mail this registration form to Pelloran,");
    Text(w, 616, kArial, kTopFields[1].x, kTopFields[1].y, kTopFields[1].key);
    return w.Finish(0, 1, 10460, 3742, kUnitsPerInch);
}

std::vector<uint8_t> Middle() {
    MetafileWriter w;
    Begin(w, 16446, 6294);
    for (int i = 0; i < 6; ++i)
        Text(w, 374, kArial, kReturnX, kReturnY + i * kReturnStep, "~LRETURNADDRESS" + std::to_string(i + 1));
    const int pen = w.CreatePen(0, 0, kBlack);
    const int hollow = w.CreateBrush(1, 0xFFFFFF);
    w.Select(pen);
    w.Select(hollow);
    w.Rectangle(15019, 100, 16182, 1476);
    w.Delete(hollow);
    w.Delete(pen);
    Text(w, 339, kArial, 15300, 560, "Place ");
    Text(w, 339, kArial, 15300, 900, "Stamp ");
    Text(w, 339, kArial, 15300, 1240, "Here");
    for (int i = 0; i < 6; ++i)
        Text(w, 441, kArial, kRegisterX, kRegisterY[i], "~LREGISTERADDRESS" + std::to_string(i + 1));
    return w.Finish(0, 1, 10540, 4022, kUnitsPerInch);
}

std::vector<uint8_t> Bottom() {
    MetafileWriter w;
    Begin(w, 16446, 6431);
    const int font = w.CreateFont(548, 400, kCourier);
    w.Select(font);
    for (const FieldPlace& f : kBottomFields)
        w.TextOut(f.x, f.y, f.key);
    w.Delete(font);
    Disc(w, 264, 226, 196);
    Disc(w, 16181, 6223, 196);
    return w.Finish(0, 1, 9800, 3821, kUnitsPerInch);
}

} // namespace

std::vector<uint8_t> MakeFormTemplate(int name) {
    switch (name) {
    case kFormTemplateTop: return Top();
    case kFormTemplateMiddle: return Middle();
    case kFormTemplateBottom: return Bottom();
    default: return {};
    }
}

FormTemplateResources::FormTemplateResources() {
    for (int name : {kFormTemplateTop, kFormTemplateMiddle, kFormTemplateBottom})
        templates_[name] = MakeFormTemplate(name);
}

std::optional<std::span<const uint8_t>> FormTemplateResources::FindResource(int name, std::string_view type) const {
    if (type.size() != kMetafileResourceType.size() ||
        strncasecmp(type.data(), kMetafileResourceType.data(), type.size()) != 0)
        return std::nullopt;
    auto it = templates_.find(name);
    if (it == templates_.end())
        return std::nullopt;
    return std::span<const uint8_t>(it->second);
}

const FormTemplateResources& BuiltInFormTemplates() {
    static const FormTemplateResources resources;
    return resources;
}

std::optional<FieldBox> FormFieldBox(std::string_view key) {
    for (std::span<const FieldPlace> fields : {std::span<const FieldPlace>(kBottomFields), std::span<const FieldPlace>(kTopFields)})
        for (const FieldPlace& f : fields)
            if (f.key == key)
                return FieldBox{f.right, f.bottom};
    int slot = 0;
    if (key.starts_with(kFamilies[0].prefix) && FormFieldFamily(key, &slot)) {
        // Clear of the stamp box on the right; each line down to the next line's top.
        const int next = kReturnY + slot * kReturnStep - kReturnAscent;
        return FieldBox{kStampLeft - kRightMargin, slot < 6 ? next : kFamilies[0].blockBottom};
    }
    if (key.starts_with(kFamilies[1].prefix) && FormFieldFamily(key, &slot)) {
        const int next = slot < 6 ? kRegisterY[slot] - kRegisterAscent : kMiddleWindowBottom;
        return FieldBox{kWindowRight - kRightMargin, next};
    }
    return std::nullopt;
}

std::optional<FieldFamily> FormFieldFamily(std::string_view key, int* slot) {
    for (const FieldFamily& family : kFamilies) {
        if (!key.starts_with(family.prefix))
            continue;
        const std::string_view number = key.substr(family.prefix.size());
        if (number.size() != 1 || number[0] < '1' || number[0] - '0' > family.slots)
            return std::nullopt;
        if (slot)
            *slot = number[0] - '0';
        return family;
    }
    return std::nullopt;
}

} // namespace pelreg::wmf
