// Pixel tests of the shape control and the progress bar on image surfaces.
#include "regwizard/ui/Controls.h"
#include "regwizard/ui/Painters.h"

#include <gtest/gtest.h>

namespace pelreg::ui {
namespace {

constexpr gdi::Colour kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::Colour kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::Colour kGrey = gdi::Rgb(192, 192, 192);
constexpr gdi::Colour kTeal = gdi::Rgb(0, 128, 128);
constexpr gdi::Colour kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::Colour kBlue = gdi::Rgb(0, 0, 255);

struct Canvas {
    Canvas(int width, int height) : dc(gdi::DeviceContext::MakeBitmap(width, height, false)), w(width), h(height) {
        dc.FillRect({0, 0, w, h}, kGrey);
    }
    gdi::Colour At(int x, int y) const { return PixelAt(dc.Surface(), x, y); }
    bool Draw(const std::string& text) {
        ShapeSpec spec;
        if (!ParseShapeText(text, spec))
            return false;
        PaintShape(dc, {0, 0, w, h}, spec);
        return true;
    }
    int CountColour(gdi::Colour colour) const {
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                count += At(x, y) == colour;
        return count;
    }
    gdi::DeviceContext dc;
    int w;
    int h;
};

TEST(ShapeControl, WhitePanelFillsTheControlWithABlackFrame) {
    Canvas canvas(30, 20);
    ASSERT_TRUE(canvas.Draw("SCM|Shape|Square|White|Black"));
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(29, 19), kBlack);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    EXPECT_EQ(canvas.At(28, 18), kWhite);
    EXPECT_EQ(canvas.CountColour(kGrey), 0);
}

TEST(ShapeControl, TealDiscInATallControlIsAsWideAsItAndCentred) {
    Canvas canvas(20, 40);
    ASSERT_TRUE(canvas.Draw("PCM|Shape|Circle|Teal|Black"));
    EXPECT_EQ(canvas.At(10, 20), kTeal);
    EXPECT_EQ(canvas.At(0, 20), kBlack);  // outline touches the left edge
    EXPECT_EQ(canvas.At(19, 20), kBlack); // and the right
    EXPECT_EQ(canvas.At(10, 10), kBlack); // top of the disc at (40 - 20) / 2
    EXPECT_EQ(canvas.At(10, 9), kGrey);
    EXPECT_EQ(canvas.At(10, 29), kBlack);
    EXPECT_EQ(canvas.At(10, 30), kGrey);
    EXPECT_EQ(canvas.At(0, 0), kGrey);
}

TEST(ShapeControl, StretchedRedTriangleWithLowerCaseWords) {
    Canvas canvas(21, 11);
    ASSERT_TRUE(canvas.Draw("SRB|shape|triangleup|$FF0000"));
    EXPECT_EQ(canvas.At(10, 0), kRed);  // apex at the middle of the top row
    EXPECT_EQ(canvas.At(0, 10), kRed);  // bottom left
    EXPECT_EQ(canvas.At(20, 10), kRed); // bottom right (odd width: the last column)
    EXPECT_EQ(canvas.At(10, 8), kRed);  // filled
    EXPECT_EQ(canvas.At(0, 0), kGrey);
    EXPECT_EQ(canvas.At(20, 0), kGrey);
}

TEST(ShapeControl, EvenWidthTriangleStaysSymmetric) {
    Canvas canvas(20, 10);
    ASSERT_TRUE(canvas.Draw("SCM|Shape|TriangleUp|Red"));
    EXPECT_EQ(canvas.At(18, 9), kRed);
    EXPECT_EQ(canvas.At(19, 9), kGrey);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x <= 18; ++x)
            EXPECT_EQ(canvas.At(x, y), canvas.At(18 - x, y)) << x << "," << y;
}

TEST(ShapeControl, ShadowTakesTheBottomRightFourFifths) {
    Canvas canvas(50, 50);
    ASSERT_TRUE(canvas.Draw("SCM|Shape|Square|White|Black|1|Gray"));
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(39, 39), kBlack); // the shape ends at 40 = 50 - 50 / 5
    EXPECT_EQ(canvas.At(20, 20), kWhite);
    EXPECT_EQ(canvas.At(45, 45), gdi::Rgb(128, 128, 128));
    EXPECT_EQ(canvas.At(5, 45), kGrey);  // left of the shadow
    EXPECT_EQ(canvas.At(45, 5), kGrey);  // above it
}

TEST(ShapeControl, RefusedAndDefaultedTexts) {
    struct Case {
        const char* text;
        bool drawn;
        unsigned placement;
        int shape;
    } cases[] = {
        {"SCM|Shape|Square|NotAColour|Black", false, 0, 0},
        {"SCM|Shape|Square", false, 0, 0},
        {"SCM|WMF|x.wmf|White", false, 0, 0},
        {"SCM|Shape|Hexagon|White", true, ShapeSpec::kStretch | ShapeSpec::kCentre | ShapeSpec::kMiddle, ShapeSpec::kSquare},
        {"PXM|Shape|Circle|White", true, ShapeSpec::kCentre | ShapeSpec::kMiddle, ShapeSpec::kCircle},
        {"PC|Shape|Circle|White", true, ShapeSpec::kCentre | ShapeSpec::kMiddle, ShapeSpec::kCircle},
        {"plb|Shape|TriangleRight|White", true, ShapeSpec::kBottom, ShapeSpec::kTriangleRight},
    };
    for (const Case& c : cases) {
        ShapeSpec spec;
        EXPECT_EQ(ParseShapeText(c.text, spec), c.drawn) << c.text;
        if (c.drawn) {
            EXPECT_EQ(spec.placement, c.placement) << c.text;
            EXPECT_EQ(spec.shape, c.shape) << c.text;
        }
    }
    Canvas canvas(10, 10);
    EXPECT_FALSE(canvas.Draw("SCM|Shape|Square|NotAColour|Black"));
    EXPECT_EQ(canvas.CountColour(kGrey), 100);
}

TEST(ShapeControl, PenWidthDefaultsByFieldCount) {
    ShapeSpec four;
    ShapeSpec five;
    ASSERT_TRUE(ParseShapeText("SCM|Shape|Square|White", four));
    ASSERT_TRUE(ParseShapeText("SCM|Shape|Square|White|Black", five));
    EXPECT_EQ(four.penWidth, 0);
    EXPECT_EQ(four.pen, four.fill);
    EXPECT_EQ(five.penWidth, 1);
    EXPECT_EQ(five.pen, MakeRgb(0, 0, 0));
}

// The bar the send dialog shows: 166 pixels wide, position 50 of 0..100.
TEST(ProgressBar, HalfwayFillsEightyTwoPixelsAndInvertsTheTextsLeftHalf) {
    Canvas canvas(166, 20);
    canvas.dc.SetBackgroundColour(kWhite);
    canvas.dc.SetTextColour(kBlack);
    ProgressSpec spec;
    spec.position = 50;
    PaintProgressBar(canvas.dc, {0, 0, 166, 20}, spec);
    EXPECT_EQ(canvas.At(0, 0), kBlack);   // frame
    EXPECT_EQ(canvas.At(165, 19), kBlack);
    EXPECT_EQ(canvas.At(1, 18), kBlue);   // filled from the left
    EXPECT_EQ(canvas.At(82, 18), kBlue);  // 82 pixels: 1..82
    EXPECT_EQ(canvas.At(83, 18), kWhite);
    EXPECT_EQ(canvas.At(164, 18), kWhite);
    // The text "50%" straddles the edge: white letters on the blue half, blue letters on the white.
    int whiteOnBlue = 0;
    int blueOnWhite = 0;
    int other = 0;
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 165; ++x) {
            const gdi::Colour c = canvas.At(x, y);
            if (x <= 82)
                whiteOnBlue += c == kWhite;
            else
                blueOnWhite += c == kBlue;
            other += c != kWhite && c != kBlue;
        }
    EXPECT_GT(whiteOnBlue, 5);
    EXPECT_GT(blueOnWhite, 5);
    EXPECT_EQ(other, 0);
}

TEST(ProgressBar, EqualMinimumAndMaximumShowAnEmptyBarAtZeroPercent) {
    ProgressSpec spec;
    spec.minimum = 7;
    spec.maximum = 7;
    spec.position = 7;
    EXPECT_EQ(ProgressScaled(spec, 164), 0u);
    EXPECT_EQ(ProgressScaled(spec, 100), 0u);
    Canvas canvas(166, 20);
    canvas.dc.SetBackgroundColour(kWhite);
    PaintProgressBar(canvas.dc, {0, 0, 166, 20}, spec);
    EXPECT_EQ(canvas.CountColour(kWhite) + canvas.CountColour(kBlue) + canvas.CountColour(kBlack), 166 * 20);
    EXPECT_EQ(canvas.At(1, 18), kWhite);
    EXPECT_GT(canvas.CountColour(kBlue), 5); // the "0%" text
    EXPECT_EQ(FormatPercent(spec.format, 0), "0%");
}

TEST(ProgressBar, SettingsText) {
    struct Case {
        std::string text;
        bool parses;
        uint32_t minimum, maximum, position;
        size_t formatLength;
    } cases[] = {
        {"%d%%;0,100,0", true, 0, 100, 0, 4},
        {"Sent %d%%;10,20,15", true, 10, 20, 15, 9},
        {"%d;10,20,25", true, 10, 20, 0, 2}, // outside the range: 0
        {std::string(130, 'x') + ";0,1,0", true, 0, 1, 0, 127},
        {"%d%%", false, 0, 100, 0, 4},
        {"%d;1a,2,3", false, 0, 100, 0, 4},
        {";1,2,3", false, 0, 100, 0, 4},
        {"%d;1,2", false, 0, 100, 0, 4},
        {"%d;1,2,", false, 0, 100, 0, 4},
        {"%d;99999999999,2,3", false, 0, 100, 0, 4},
    };
    for (const Case& c : cases) {
        ProgressSpec spec;
        EXPECT_EQ(ParseProgressText(c.text.c_str(), spec), c.parses) << c.text;
        EXPECT_EQ(spec.minimum, c.minimum) << c.text;
        EXPECT_EQ(spec.maximum, c.maximum) << c.text;
        EXPECT_EQ(spec.position, c.position) << c.text;
        EXPECT_EQ(spec.format.size(), c.formatLength) << c.text;
    }
    ProgressSpec spec;
    EXPECT_FALSE(ParseProgressText(nullptr, spec));
}

TEST(ProgressBar, SetPercentAndScaling) {
    ProgressSpec spec;
    spec.minimum = 100;
    spec.maximum = 300;
    ProgressSetPercent(spec, 150);
    EXPECT_EQ(spec.position, 300u);
    ProgressSetPercent(spec, 0);
    EXPECT_EQ(spec.position, 100u);
    ProgressSetPercent(spec, 25);
    EXPECT_EQ(spec.position, 150u);
    EXPECT_EQ(ProgressScaled(spec, 164), 41u);
}

TEST(ProgressBar, FormatOnlyFillsIntegerConversions) {
    EXPECT_EQ(FormatPercent("%d%%", 42), "42%");
    EXPECT_EQ(FormatPercent("%3d|", 7), "  7|");
    // A settings text is never trusted as a format: other conversions stay as written.
    EXPECT_EQ(FormatPercent("%s %n %d", 5), "%s %n 5");
    EXPECT_EQ(FormatPercent("100%", 5), "100%");
    EXPECT_LE(FormatPercent(std::string(400, 'x'), 1).size(), 255u);
}

} // namespace
} // namespace pelreg::ui
