#include "regwizard/print/wmf/FormTemplates.h"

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
    Text(w, 514, kArial, 2309, 2683, "~LBONUS");
    Disc(w, 2022, 3144, 110);
    Text(w, 514, kArial, 2330, 3309, "Special Discount Offers on New Products!");
    Disc(w, 2022, 3772, 110);
    Text(w, 514, kArial, 2330, 3937, "First-Priority Customer Service!");
    Text(w, 616, kArial, 989, 5015, "Mail this registration form to Pelloran,");
    Text(w, 616, kArial, 989, 5767, "~LFAXIT");
    return w.Finish(0, 1, 10460, 3742, kUnitsPerInch);
}

std::vector<uint8_t> Middle() {
    MetafileWriter w;
    Begin(w, 16446, 6294);
    for (int i = 0; i < 6; ++i)
        Text(w, 374, kArial, 373, 315 + i * 436, "~LRETURNADDRESS" + std::to_string(i + 1));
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
    const int registerY[6] = {3397, 3958, 4519, 5080, 5641, 6200};
    for (int i = 0; i < 6; ++i)
        Text(w, 441, kArial, 5957, registerY[i], "~LREGISTERADDRESS" + std::to_string(i + 1));
    return w.Finish(0, 1, 10540, 4022, kUnitsPerInch);
}

std::vector<uint8_t> Bottom() {
    MetafileWriter w;
    Begin(w, 16446, 6431);
    struct Field {
        int x;
        int y;
        std::string_view key;
    };
    static constexpr Field kFields[] = {
        {10818, 777, "~LPRODUCTCODE"}, {937, 777, "~LFIRSTNAME"}, {947, 1350, "~LLASTNAME"},
        {934, 1929, "~LCOMPANY"},      {944, 2503, "~LADDRESS1"}, {944, 3072, "~LADDRESS2"},
        {944, 3648, "~LCITY"},         {944, 4217, "~LSTATE"},    {10804, 4217, "~LZIP"},
        {944, 4787, "~LCOUNTRY"},      {944, 5356, "~LPHONE"},    {944, 5926, "~LEMAIL"},
    };
    const int font = w.CreateFont(548, 400, kCourier);
    w.Select(font);
    for (const Field& f : kFields)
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

} // namespace pelreg::wmf
