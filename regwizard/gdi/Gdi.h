#pragma once
// A small device-context layer over cairo and pango, shaped like the drawing calls the wizard's
// custom controls were written against: pens and brushes selected into a context, rectangles whose
// right and bottom edges are exclusive, inside-frame pens, DrawText with its word-break flags and
// monochrome-to-colour blits. Everything draws without antialiasing (except text on colour
// surfaces), so the same control paints the same pixels on the screen, an image surface in a test
// or a PDF page.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelreg::gdi {

// COLORREF layout: red in the low byte.
using Colour = uint32_t;
constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
constexpr uint8_t RedOf(Colour c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(Colour c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(Colour c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Multiply then divide with rounding half away from zero, as the system's MulDiv.
int MulDiv(int number, int numerator, int denominator);

enum class PenStyle { Solid, Null, InsideFrame };
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 0; // 0 and 1 both give one pixel
    Colour colour = 0;
};

struct Brush {
    bool isNull = false;
    Colour colour = Rgb(255, 255, 255);
};

inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;

// height < 0: the character height in pixels; height > 0: the cell height; 0: a default size.
struct Font {
    std::string face = "MS Sans Serif";
    int height = -11;
    int weight = kWeightNormal;
    bool italic = false;
    bool underline = false;
};

// DrawText flags (the values of the old API, so templates and ported code read the same).
inline constexpr unsigned kDtLeft = 0x0000;
inline constexpr unsigned kDtCenter = 0x0001;
inline constexpr unsigned kDtRight = 0x0002;
inline constexpr unsigned kDtVCenter = 0x0004;
inline constexpr unsigned kDtBottom = 0x0008;
inline constexpr unsigned kDtWordBreak = 0x0010;
inline constexpr unsigned kDtSingleLine = 0x0020;
inline constexpr unsigned kDtNoClip = 0x0100;
inline constexpr unsigned kDtCalcRect = 0x0400;
inline constexpr unsigned kDtNoPrefix = 0x0800;

// SetTextAlign values.
inline constexpr unsigned kTaLeft = 0;
inline constexpr unsigned kTaRight = 2;
inline constexpr unsigned kTaCenter = 6;
inline constexpr unsigned kTaTop = 0;
inline constexpr unsigned kTaBaseline = 24;

enum class BackgroundMode { Transparent = 1, Opaque = 2 };
enum class MapMode { Text, Anisotropic };
enum class RasterOp { SourceCopy, NotSourceCopy };

// Font faces of the old system mapped to the fonts every Debian desktop has.
std::string ResolveFontFace(std::string_view face);

class DeviceContext {
public:
    // Draws through a cairo context owned by someone else (a paint event, a PDF page).
    explicit DeviceContext(cairo_t* cairo);
    // An off-screen bitmap of its own: colour (RGB) or monochrome (black and white only, no
    // antialiasing: what a one-bit bitmap of the old system held).
    static DeviceContext MakeBitmap(int width, int height, bool monochrome);
    ~DeviceContext();
    DeviceContext(DeviceContext&& other) noexcept;
    DeviceContext& operator=(DeviceContext&&) = delete;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    bool IsValid() const { return cairo_ != nullptr && cairo_status(cairo_) == CAIRO_STATUS_SUCCESS; }
    bool IsMonochrome() const { return monochrome_; }
    cairo_t* Cairo() const { return cairo_; }
    // The bitmap of MakeBitmap, else null.
    cairo_surface_t* Surface() const { return ownSurface_; }

    int SaveDC();
    // -1 restores the last saved state.
    bool RestoreDC(int saved);

    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& CurrentPen() const { return state_.pen; }
    const Brush& CurrentBrush() const { return state_.brush; }
    const Font& CurrentFont() const { return state_.font; }
    Colour SetTextColour(Colour colour);
    Colour SetBackgroundColour(Colour colour);
    Colour GetBackgroundColour() const { return state_.backgroundColour; }
    Colour GetTextColour() const { return state_.textColour; }
    BackgroundMode SetBackgroundMode(BackgroundMode mode);
    unsigned SetTextAlign(unsigned align);

    // Mapping modes: text (one logical unit a pixel) and anisotropic (window and viewport extents).
    MapMode SetMapMode(MapMode mode);
    void SetWindowOrigin(int x, int y);
    void SetWindowExtent(int x, int y);
    void SetViewportOrigin(int x, int y);
    void SetViewportExtent(int x, int y);
    Point LogicalToDevice(Point p) const;

    void FillRect(const Rect& rect, Colour colour);
    void FrameRect(const Rect& rect, Colour colour);
    void Rectangle(const Rect& rect);
    void Ellipse(const Rect& rect);
    void Polygon(const std::vector<Point>& points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void SetPixel(int x, int y, Colour colour);

    // The text's size with the current font (one line, prefixes not interpreted).
    Point GetTextExtent(std::string_view text);
    void TextOut(int x, int y, std::string_view text);
    // Answers the height of the text; with kDtCalcRect rect receives the bounds and nothing is drawn.
    int DrawText(std::string_view text, Rect& rect, unsigned format);

    // Copies src (its bitmap from srcX, srcY) to this context. A monochrome source takes this
    // context's text colour for its black and background colour for its white.
    void BitBlt(int x, int y, int width, int height, const DeviceContext& src, int srcX, int srcY, RasterOp op);
    // Stretches without blending (dropped rows and columns are dropped), as COLORONCOLOR.
    void StretchBlt(const Rect& dst, cairo_surface_t* src, const Rect& srcRect);

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Colour textColour = 0;
        Colour backgroundColour = Rgb(255, 255, 255);
        BackgroundMode backgroundMode = BackgroundMode::Opaque;
        unsigned textAlign = 0;
        MapMode mapMode = MapMode::Text;
        Point windowOrigin{0, 0};
        Point windowExtent{1, 1};
        Point viewportOrigin{0, 0};
        Point viewportExtent{1, 1};
        Point position{0, 0};
    };

    DeviceContext(cairo_t* cairo, cairo_surface_t* surface, bool monochrome);
    void ApplyTransform();
    void SetSource(Colour colour);
    // The pen's outline of a path in pixels: inside frame shrinks the shape by half the width.
    int PenPixels() const;
    void* MakeLayout(std::string_view text) const; // PangoLayout*

    cairo_t* cairo_ = nullptr;
    cairo_surface_t* ownSurface_ = nullptr;
    bool monochrome_ = false;
    State state_;
    std::vector<State> saved_;
};

} // namespace pelreg::gdi
