#pragma once
// What the wizard's custom controls draw, apart from their windows: each takes a device context and
// the client rectangle, so a control paints the same pixels on the screen and on an image in a test.
#include "regwizard/Macros.h"
#include "regwizard/gdi/Dib.h"
#include "regwizard/gdi/Gdi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelreg::ui {

// The shape and metafile control's window text, read.
struct ShapeSpec {
    static constexpr unsigned kStretch = 0x01;
    static constexpr unsigned kCentre = 0x02;
    static constexpr unsigned kRight = 0x04;
    static constexpr unsigned kMiddle = 0x08;
    static constexpr unsigned kBottom = 0x10;
    enum Kind { kShape = 0, kMetafile = 1, kBitmap = 2 };
    enum Shape { kSquare = 0, kCircle, kTriangleUp, kTriangleDown, kTriangleLeft, kTriangleRight };
    unsigned placement = kCentre | kMiddle;
    int kind = kShape;
    int shape = kSquare;
    Colour fill = 0;
    Colour pen = 0;
    int penWidth = 0;
    bool shadow = false;
    Colour shadowColour = 0;
    std::string name;
};

// False when the text is refused (nothing is drawn, the text is read again at the next paint).
bool ParseShapeText(const std::string& text, ShapeSpec& out);
// The destination rectangle of the shape (before the shadow takes its part).
gdi::Rect ShapeDestination(const ShapeSpec& spec, const gdi::Rect& client);
void PaintShape(gdi::DeviceContext& dc, const gdi::Rect& client, const ShapeSpec& spec);

// The progress bar's settings and painting.
struct ProgressSpec {
    uint32_t minimum = 0;
    uint32_t maximum = 100;
    uint32_t position = 0;
    std::string format = "%d%%";
};
inline constexpr size_t kProgressFormatMax = 127;
inline constexpr gdi::Colour kProgressBarColour = gdi::Rgb(0, 0, 255);
// FORMAT;MIN,MAX,POS; false (and the defaults) when it does not parse.
bool ParseProgressText(const char* text, ProgressSpec& out);
uint32_t ProgressScaled(const ProgressSpec& spec, uint32_t full);
void ProgressSetPercent(ProgressSpec& spec, uint32_t percent);
// The format filled with the percentage. Only integer conversions are honoured; any other
// conversion is shown as written, so a settings text can never read arguments that are not there.
std::string FormatPercent(std::string_view format, int percent);
void PaintProgressBar(gdi::DeviceContext& dc, const gdi::Rect& client, const ProgressSpec& spec);

// The coloured static text: text and background colours from the property parts, then DrawText in
// the style's format with the dialog's font.
void PaintStaticText(gdi::DeviceContext& dc, const gdi::Rect& client, const std::string& text, unsigned drawTextFormat,
                     const gdi::Font& font, gdi::Colour textColour, gdi::Colour background);

// The picture control's picture: RESOURCE or RESOURCE;FILE. The file (in the wizard's folder) wins;
// without it, or when it is not a usable bitmap, the picture built into the library.
gdi::Dib LoadWizardPicture(const std::string& windowText, const std::string& folder);

} // namespace pelreg::ui
