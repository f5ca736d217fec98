// The drawing layer paints exact pixels: rectangles with exclusive right and bottom edges, pens that
// stay inside, DrawText measuring and wrapping, and monochrome bitmaps taking the context's colours.
#include "regwizard/gdi/Gdi.h"
#include "regwizard/ui/Controls.h"

#include <gtest/gtest.h>

namespace pelreg::gdi {
namespace {

using ui::PixelAt;
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kRed = Rgb(255, 0, 0);

TEST(Gdi, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {{10, 1, 4, 3}, {-10, 1, 4, -3}, {9, 1, 4, 2}, {1000, 37, 500, 74}, {5, 1, 0, -1}, {7, -1, 2, -4}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected) << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(Gdi, RectangleWithInsideFramePenKeepsItsOutlineInside) {
    DeviceContext dc = DeviceContext::MakeBitmap(20, 20, false);
    dc.FillRect({0, 0, 20, 20}, kWhite);
    dc.SelectBrush({false, kRed});
    dc.SelectPen({PenStyle::InsideFrame, 2, kBlack});
    dc.Rectangle({2, 3, 12, 13});
    EXPECT_EQ(PixelAt(dc.Surface(), 1, 3), kWhite);
    EXPECT_EQ(PixelAt(dc.Surface(), 2, 3), kBlack);
    EXPECT_EQ(PixelAt(dc.Surface(), 3, 4), kBlack);
    EXPECT_EQ(PixelAt(dc.Surface(), 4, 5), kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 11, 12), kBlack);
    EXPECT_EQ(PixelAt(dc.Surface(), 12, 12), kWhite); // right edge exclusive
    EXPECT_EQ(PixelAt(dc.Surface(), 11, 13), kWhite); // bottom edge exclusive
}

TEST(Gdi, SaveAndRestoreBringBackPenBrushAndColours) {
    DeviceContext dc = DeviceContext::MakeBitmap(4, 4, false);
    const int saved = dc.SaveDC();
    dc.SelectPen({PenStyle::Null, 0, kRed});
    dc.SetTextColour(kRed);
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.CurrentPen().style, PenStyle::Solid);
    EXPECT_EQ(dc.GetTextColour(), kBlack);
    EXPECT_FALSE(dc.RestoreDC(saved)); // already gone
}

TEST(Gdi, AnisotropicMappingScalesDrawing) {
    DeviceContext dc = DeviceContext::MakeBitmap(40, 40, false);
    dc.FillRect({0, 0, 40, 40}, kWhite);
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExtent(100, 100);
    dc.SetViewportExtent(40, 40);
    dc.FillRect({50, 50, 100, 100}, kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 19, 19), kWhite);
    EXPECT_EQ(PixelAt(dc.Surface(), 20, 20), kRed);
    EXPECT_EQ(dc.LogicalToDevice({50, 25}).x, 20);
    EXPECT_EQ(dc.LogicalToDevice({50, 25}).y, 10);
}

TEST(Gdi, DrawTextWrapsAtWordsAndMeasures) {
    DeviceContext dc = DeviceContext::MakeBitmap(200, 200, false);
    const Point oneLine = dc.GetTextExtent("Registration");
    ASSERT_GT(oneLine.x, 0);
    Rect narrow{0, 0, oneLine.x + 4, 0};
    const int wrapped = dc.DrawText("Registration Registration Registration", narrow, kDtWordBreak | kDtCalcRect);
    EXPECT_GE(wrapped, 3 * oneLine.y - 2);
    Rect single{0, 0, 10, 0};
    const int height = dc.DrawText("Registration Registration", single, kDtSingleLine | kDtCalcRect);
    EXPECT_LT(height, oneLine.y + 2);
    EXPECT_GT(single.right, 2 * oneLine.x);
    // "&" marks a mnemonic and takes no room; "&&" shows one ampersand.
    Rect prefix{0, 0, 0, 0};
    dc.DrawText("&Phone", prefix, kDtSingleLine | kDtCalcRect);
    EXPECT_EQ(prefix.right, dc.GetTextExtent("Phone").x);
}

TEST(Gdi, MonochromeBlitTakesTextAndBackgroundColours) {
    DeviceContext mono = DeviceContext::MakeBitmap(4, 1, true);
    mono.FillRect({0, 0, 4, 1}, kWhite);
    mono.SetPixel(1, 0, kBlack);
    DeviceContext dc = DeviceContext::MakeBitmap(4, 2, false);
    dc.SetTextColour(kRed);
    dc.SetBackgroundColour(Rgb(0, 0, 255));
    dc.BitBlt(0, 0, 4, 1, mono, 0, 0, RasterOp::SourceCopy);
    dc.BitBlt(0, 1, 4, 1, mono, 0, 0, RasterOp::NotSourceCopy);
    EXPECT_EQ(PixelAt(dc.Surface(), 0, 0), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(dc.Surface(), 1, 0), kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 0, 1), kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 1, 1), Rgb(0, 0, 255));
}

TEST(Gdi, BlitOutsideTheSourceCopiesOnlyWhatExists) {
    DeviceContext source = DeviceContext::MakeBitmap(2, 2, false);
    source.FillRect({0, 0, 2, 2}, kRed);
    DeviceContext dc = DeviceContext::MakeBitmap(6, 6, false);
    dc.FillRect({0, 0, 6, 6}, kWhite);
    dc.BitBlt(0, 0, 6, 6, source, -1, -1, RasterOp::SourceCopy);
    EXPECT_EQ(PixelAt(dc.Surface(), 0, 0), kWhite);
    EXPECT_EQ(PixelAt(dc.Surface(), 1, 1), kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 2, 2), kRed);
    EXPECT_EQ(PixelAt(dc.Surface(), 3, 3), kWhite);
}

} // namespace
} // namespace pelreg::gdi
