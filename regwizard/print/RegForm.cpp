#include "regwizard/print/RegForm.h"

#include "regwizard/gdi/Gdi.h"
#include "regwizard/print/WmfPlayer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace pelreg::print {
namespace {

constexpr size_t kFaceOffset = 24;
constexpr size_t kFaceSize = 32;
constexpr size_t kFontRecordSize = kFaceOffset + kFaceSize;
// The text-out count is 16-bit; a longer value could not be told apart from the record after it.
constexpr size_t kMaxTextOutLength = 0x7FF0;

void Put16(std::vector<uint8_t>& v, size_t offset, unsigned value) {
    v[offset] = static_cast<uint8_t>(value & 0xFF);
    v[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::string FormatPrintDate(const std::tm& t) {
    const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d  %d:%02d:%02d %cM", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, hour,
                  t.tm_min, t.tm_sec, t.tm_hour < 12 ? 'A' : 'P');
    return text;
}

FoldLayout ComputeFolds(const PageGeometry& g) {
    const int pw = g.physicalWidth > 0 ? g.physicalWidth : g.width;
    const int ph = g.physicalHeight > 0 ? g.physicalHeight : g.height;
    const int oy = g.hasOffset ? g.offsetY : (ph - g.height) / 2;
    (void)pw;
    FoldLayout f;
    f.fold1 = ph / 3 - oy - g.dpiY / 16;
    f.fold2 = 2 * ph / 3 - oy + g.dpiY / 16;
    const int m = g.dpiY / 3;
    f.top = {0, 0, g.width, f.fold1 - m};
    f.middle = {0, f.fold1 + m, g.width, f.fold2 - m};
    f.bottom = {0, f.fold2 + m, g.width, g.height};
    return f;
}

gdi::Rect PlaceTemplate(const wmf::PlaceableHeader& header, const gdi::Rect& r, int dpiX, int dpiY) {
    int bw = header.right - header.left;
    const int bh = header.bottom - header.top;
    if (dpiY != 0)
        bw = gdi::MulDiv(bw, dpiX, dpiY);
    if (bw <= 0 || bh <= 0)
        return {};
    int w = 0;
    int h = 0;
    if (static_cast<int64_t>(r.Width()) * bh > static_cast<int64_t>(r.Height()) * bw) {
        w = gdi::MulDiv(bw, r.Height(), bh);
        h = gdi::MulDiv(bh, r.Height(), bh);
    } else {
        w = gdi::MulDiv(bw, r.Width(), bw);
        h = gdi::MulDiv(bh, r.Width(), bw);
    }
    const int x = r.left + (r.Width() - w) / 2;
    const int y = r.top + (r.Height() - h) / 2;
    return {x, y, x + w, y + h};
}

void CRegForm::SetFiles(const char* top, const char* middle, const char* bottom) {
    files_ = {top, middle, bottom};
    module_ = nullptr;
}

void CRegForm::SetResources(const wmf::ResourceModule* module, int top, int middle, int bottom, std::string_view type) {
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
        Put16(out, 0, kFontRecordSize / 2);
        Put16(out, 4, wmf::kCreateFontIndirect);
        std::memcpy(out.data() + 6, bytes.data() + 6, kFaceOffset - 6);
        std::memcpy(out.data() + kFaceOffset, replacement, std::strlen(replacement));
        return out;
    }
    if (record.Function() != wmf::kTextOut)
        return std::nullopt;
    const auto count = record.U16(6);
    if (!count || *count < 3)
        return std::nullopt;
    const size_t padded = (static_cast<size_t>(*count) + 1) & ~size_t{1};
    // The string and the position after it must lie inside the record.
    const auto y = record.U16(8 + padded);
    const auto x = record.S16(8 + padded + 2);
    if (!y || !x)
        return std::nullopt;
    const std::string key(reinterpret_cast<const char*>(bytes.data()) + 8, *count);
    if (key[0] != '~')
        return std::nullopt;
    std::string value;
    LookupValue(key, value);
    if (value.size() > kMaxTextOutLength)
        value.resize(kMaxTextOutLength);
    int newX = *x;
    if (key[1] == 'C' || key[1] == 'R') {
        const int shift = dc.GetTextExtent(value).x - dc.GetTextExtent(key).x;
        newX -= key[1] == 'C' ? shift / 2 : shift;
    }
    const size_t valuePadded = (value.size() + 1) & ~size_t{1};
    std::vector<uint8_t> out(12 + valuePadded, 0);
    Put16(out, 0, static_cast<unsigned>(out.size() / 2));
    Put16(out, 4, wmf::kTextOut);
    Put16(out, 6, static_cast<unsigned>(value.size()));
    std::memcpy(out.data() + 8, value.data(), value.size());
    Put16(out, 8 + valuePadded, *y);
    Put16(out, 10 + valuePadded, static_cast<unsigned>(newX) & 0xFFFF);
    return out;
}

bool CRegFormWmf::PlayRecord(const wmf::RecordView& record, PlayContext& context) {
    auto* form = static_cast<CRegForm*>(context.extra);
    auto* target = static_cast<GdiRecordTarget*>(context.target);
    if (form && target) {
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
        dc.SetMapMode(gdi::MapMode::Anisotropic);
        dc.SetViewportOrigin(place.left, place.top);
        dc.SetViewportExtent(place.Width(), place.Height());
        GdiRecordTarget target(dc);
        parts[i].Play(target, false, this);
        dc.RestoreDC(saved);
    }

    const gdi::Pen oldPen = dc.SelectPen(gdi::Pen{});
    dc.MoveTo(0, f.fold1);
    dc.LineTo(g.width, f.fold1);
    dc.MoveTo(0, f.fold2);
    dc.LineTo(g.width, f.fold2);
    dc.SelectPen(oldPen);

    const int h = g.dpiY * 6 / 72;
    gdi::Font font;
    font.face = "Arial";
    font.height = -h;
    font.weight = gdi::kWeightNormal;
    const gdi::Font oldFont = dc.SelectFont(font);
    const gdi::Colour oldColour = dc.SetTextColour(gdi::Rgb(0, 0, 0));
    const gdi::BackgroundMode oldMode = dc.SetBackgroundMode(gdi::BackgroundMode::Transparent);
    const unsigned flags = gdi::kDtSingleLine | gdi::kDtVCenter | gdi::kDtNoClip | gdi::kDtNoPrefix;
    gdi::Rect above1{0, f.fold1 - 2 * h, g.width, f.fold1 - h};
    std::string date;
    LookupValue("~LDATE", date);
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
