#include "regwizard/ui/Painters.h"

#include "regwizard/Utility.h"
#include "regwizard/ui/Embedded.h"

#include <algorithm>
#include <cstring>

namespace pelreg::ui {
namespace {

constexpr std::pair<const char*, const char*> kPictureResources[] = {
    {"IDB_PLEASE_REGISTER", "REGISTER.BMP"},   {"IDB_REGISTER_BY_MAIL", "BYMAIL.BMP"},
    {"IDB_REGISTER_LATER", "LATER.BMP"},       {"IDB_CONGRATULATIONS", "CONGRATS.BMP"},
    {"IDB_INFORMATION", "GETINFO.BMP"},        {"IDB_WHAT_HAPPENED", "CALLFAIL.BMP"},
    {"IDB_SEARCHING", "SEARCH.BMP"},           {"IDB_SENDING", "SEND.BMP"},
    {"IDB_REGISTER_BY_PHONE", "BYPHONE.BMP"},  {"IDB_REGISTER_FOR_BONUS", "BONUS.BMP"},
    {"IDB_SYSTEM_INFORMATION", "SYSINFO.BMP"},
};

} // namespace

bool ParseShapeText(const std::string& text, ShapeSpec& out) {
    out = ShapeSpec();
    CPropString parts;
    parts.ParseList(text);
    std::string field;
    if (parts.GetString(0, field, "") && field.size() == 3) {
        unsigned placement = 0;
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
        const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(field[1])));
        const char third = static_cast<char>(std::toupper(static_cast<unsigned char>(field[2])));
        bool valid = (first == 'P' || first == 'S') && (second == 'L' || second == 'C' || second == 'R') &&
                     (third == 'T' || third == 'M' || third == 'B');
        if (valid) {
            placement |= first == 'S' ? ShapeSpec::kStretch : 0;
            placement |= second == 'C' ? ShapeSpec::kCentre : second == 'R' ? ShapeSpec::kRight : 0;
            placement |= third == 'M' ? ShapeSpec::kMiddle : third == 'B' ? ShapeSpec::kBottom : 0;
            out.placement = placement;
        }
    }
    if (parts.GetString(1, field, "")) {
        if (EqualsNoCase(field, "WMF"))
            out.kind = ShapeSpec::kMetafile;
        else if (EqualsNoCase(field, "BMP"))
            out.kind = ShapeSpec::kBitmap;
    }
    if (out.kind == ShapeSpec::kMetafile)
        return false; // no dialog of the wizard draws a metafile here
    if (out.kind == ShapeSpec::kBitmap) {
        parts.GetString(2, out.name, "");
        return true;
    }
    if (parts.GetString(2, field, "")) {
        static constexpr const char* kShapes[] = {"SQUARE", "CIRCLE", "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT"};
        for (int i = 0; i < 6; ++i)
            if (EqualsNoCase(field, kShapes[i]))
                out.shape = i;
    }
    if (!parts.GetColour(3, out.fill, 0))
        return false;
    out.pen = out.fill;
    out.penWidth = 0;
    if (parts.GetCount() > 4) {
        parts.GetColour(4, out.pen, out.fill);
        int32_t width = 1;
        parts.GetInt(5, width, 1);
        out.penWidth = width;
        out.shadow = parts.GetColour(6, out.shadowColour, 0);
    }
    return true;
}

gdi::Rect ShapeDestination(const ShapeSpec& spec, const gdi::Rect& client) {
    if (spec.placement & ShapeSpec::kStretch)
        return client;
    int sourceWidth = 1000;
    int sourceHeight = 1000;
    if (spec.shape == ShapeSpec::kTriangleUp || spec.shape == ShapeSpec::kTriangleDown)
        sourceHeight = 500;
    else if (spec.shape == ShapeSpec::kTriangleLeft || spec.shape == ShapeSpec::kTriangleRight)
        sourceWidth = 500;
    const int clientWidth = client.Width();
    const int clientHeight = client.Height();
    int width = sourceWidth;
    int height = sourceHeight;
    FitSizeKeepAspect(width, height, clientWidth, clientHeight);
    int x = 0;
    if (spec.placement & ShapeSpec::kCentre)
        x = (clientWidth - width) / 2;
    else if (spec.placement & ShapeSpec::kRight)
        x = clientWidth - width;
    int y = 0;
    if (spec.placement & ShapeSpec::kMiddle)
        y = (clientHeight - height) / 2;
    else if (spec.placement & ShapeSpec::kBottom)
        y = clientHeight - height;
    return {client.left + x, client.top + y, client.left + x + width, client.top + y + height};
}

namespace {
void DrawShapeIn(gdi::DeviceContext& dc, int shape, const gdi::Rect& r) {
    if (r.IsEmpty())
        return;
    const int midX = (r.left + r.right - 1) / 2;
    const int midY = (r.top + r.bottom - 1) / 2;
    // Even sizes drop one pixel so the triangle stays symmetric about its middle.
    const int right = r.Width() % 2 == 0 ? r.right - 2 : r.right - 1;
    const int bottom = r.Height() % 2 == 0 ? r.bottom - 2 : r.bottom - 1;
    switch (shape) {
    case ShapeSpec::kCircle:
        dc.Ellipse(r);
        break;
    case ShapeSpec::kTriangleUp:
        dc.Polygon({{r.left, r.bottom - 1}, {right, r.bottom - 1}, {midX, r.top}, {r.left, r.bottom - 1}});
        break;
    case ShapeSpec::kTriangleDown:
        dc.Polygon({{r.left, r.top}, {right, r.top}, {midX, r.bottom - 1}, {r.left, r.top}});
        break;
    case ShapeSpec::kTriangleLeft:
        dc.Polygon({{r.right - 1, r.top}, {r.right - 1, bottom}, {r.left, midY}, {r.right - 1, r.top}});
        break;
    case ShapeSpec::kTriangleRight:
        dc.Polygon({{r.left, r.top}, {r.left, bottom}, {r.right - 1, midY}, {r.left, r.top}});
        break;
    default:
        dc.Rectangle(r);
        break;
    }
}
} // namespace

void PaintShape(gdi::DeviceContext& dc, const gdi::Rect& client, const ShapeSpec& spec) {
    if (spec.kind != ShapeSpec::kShape)
        return;
    gdi::Rect destination = ShapeDestination(spec, client);
    if (destination.IsEmpty())
        return;
    const int saved = dc.SaveDC();
    if (spec.shadow) {
        const int dx = gdi::MulDiv(destination.Width(), 1, 5);
        const int dy = gdi::MulDiv(destination.Height(), 1, 5);
        gdi::Rect shadow = destination;
        shadow.left += dx;
        shadow.top += dy;
        dc.SelectBrush({false, spec.shadowColour});
        dc.SelectPen({gdi::PenStyle::InsideFrame, 0, spec.shadowColour});
        DrawShapeIn(dc, spec.shape, shadow);
        destination.right -= dx;
        destination.bottom -= dy;
    }
    dc.SelectBrush({false, spec.fill});
    dc.SelectPen({gdi::PenStyle::InsideFrame, spec.penWidth, spec.pen});
    DrawShapeIn(dc, spec.shape, destination);
    dc.RestoreDC(saved);
}

bool ParseProgressText(const char* text, ProgressSpec& out) {
    out = ProgressSpec();
    if (!text)
        return false;
    ProgressSpec parsed;
    const char* p = text;
    const char* formatEnd = std::strchr(p, ';');
    if (!formatEnd || formatEnd == p)
        return false;
    parsed.format.assign(p, std::min<size_t>(static_cast<size_t>(formatEnd - p), kProgressFormatMax));
    p = formatEnd + 1;
    uint32_t* values[3] = {&parsed.minimum, &parsed.maximum, &parsed.position};
    for (int i = 0; i < 3; ++i) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned long long value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (value > 0xFFFFFFFFull)
                return false;
            ++p;
        }
        *values[i] = static_cast<uint32_t>(value);
        if (i < 2) {
            if (*p != ',')
                return false;
            ++p;
        } else if (*p != '\0') {
            return false;
        }
    }
    if (parsed.position < parsed.minimum || parsed.position > parsed.maximum)
        parsed.position = 0;
    out = parsed;
    return true;
}

uint32_t ProgressScaled(const ProgressSpec& spec, uint32_t full) {
    if (spec.minimum >= spec.maximum || spec.position <= spec.minimum)
        return 0;
    if (spec.position >= spec.maximum)
        return full;
    return static_cast<uint32_t>(static_cast<double>(spec.position - spec.minimum) / (spec.maximum - spec.minimum) * full);
}

void ProgressSetPercent(ProgressSpec& spec, uint32_t percent) {
    if (percent >= 100) {
        spec.position = spec.maximum;
        return;
    }
    spec.position = spec.minimum + static_cast<uint32_t>(static_cast<uint64_t>(spec.maximum - spec.minimum) * percent / 100);
}

std::string FormatPercent(std::string_view format, int percent) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ 0#", format[j]))
            ++j;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            ++j;
        if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
            const std::string spec(format.substr(i, j - i));
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, (spec.size() < 16 ? spec + "d" : std::string("%d")).c_str(), percent);
            out += buffer;
            i = j;
        } else {
            out += '%';
        }
        if (out.size() > 255)
            break;
    }
    if (out.size() > 255)
        out.resize(255);
    return out;
}

void PaintProgressBar(gdi::DeviceContext& dc, const gdi::Rect& client, const ProgressSpec& spec) {
    dc.FrameRect(client, gdi::Rgb(0, 0, 0));
    const gdi::Rect inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    if (inner.IsEmpty())
        return;
    const int filled = static_cast<int>(ProgressScaled(spec, static_cast<uint32_t>(inner.Width())));
    gdi::DeviceContext memory = gdi::DeviceContext::MakeBitmap(inner.Width(), inner.Height(), true);
    if (!memory.IsValid())
        return;
    memory.FillRect({0, 0, inner.Width(), inner.Height()}, gdi::Rgb(255, 255, 255));
    memory.SelectFont(dc.CurrentFont());
    memory.SetTextAlign(gdi::kTaCenter | gdi::kTaTop);
    memory.SetTextColour(gdi::Rgb(0, 0, 0));
    memory.SetBackgroundMode(gdi::BackgroundMode::Transparent);
    memory.TextOut(inner.Width() / 2, 1, FormatPercent(spec.format, static_cast<int>(ProgressScaled(spec, 100))));

    const gdi::Colour oldBackground = dc.SetBackgroundColour(kProgressBarColour);
    const gdi::Colour oldText = dc.SetTextColour(oldBackground);
    // The bitmap's white takes the bar colour and its black text the old background: inverted.
    if (filled > 0)
        dc.BitBlt(inner.left, inner.top, filled, inner.Height(), memory, 0, 0,
                  dc.IsMonochrome() ? gdi::RasterOp::NotSourceCopy : gdi::RasterOp::SourceCopy);
    dc.SetTextColour(kProgressBarColour);
    dc.SetBackgroundColour(oldBackground);
    if (filled < inner.Width())
        dc.BitBlt(inner.left + filled, inner.top, inner.Width() - filled, inner.Height(), memory, filled, 0,
                  gdi::RasterOp::SourceCopy);
    dc.SetTextColour(oldText);
}

void PaintStaticText(gdi::DeviceContext& dc, const gdi::Rect& client, const std::string& text, unsigned drawTextFormat,
                     const gdi::Font& font, gdi::Colour textColour, gdi::Colour background) {
    dc.FillRect(client, background);
    const int saved = dc.SaveDC();
    dc.SelectFont(font);
    dc.SetTextColour(textColour);
    dc.SetBackgroundColour(background);
    dc.SetBackgroundMode(gdi::BackgroundMode::Transparent);
    gdi::Rect rect = client;
    dc.DrawText(text, rect, drawTextFormat);
    dc.RestoreDC(saved);
}

gdi::Dib LoadWizardPicture(const std::string& windowText, const std::string& folder) {
    std::string resource = windowText;
    std::string file;
    const size_t semicolon = windowText.find(';');
    if (semicolon != std::string::npos) {
        resource = windowText.substr(0, semicolon);
        file = windowText.substr(semicolon + 1);
    }
    // A file name stays inside the wizard's folder.
    if (!file.empty() && file.find('/') == std::string::npos && file.find("..") == std::string::npos) {
        const std::string path = folder.empty() ? file : JoinPath(folder, file);
        gdi::Dib dib = gdi::Dib::FromFile(path);
        if (dib.IsValid())
            return dib;
    }
    for (const auto& [name, embedded] : kPictureResources) {
        if (EqualsNoCase(resource, name)) {
            const std::span<const uint8_t> bytes = FindEmbedded(embedded);
            return gdi::Dib::FromFileBytes(bytes.data(), bytes.size());
        }
    }
    return gdi::Dib();
}

} // namespace pelreg::ui
