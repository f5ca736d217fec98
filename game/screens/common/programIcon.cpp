/*
 * Draws the window icon pixel by pixel: the frame test comes first, then a point-in-polygon test
 * for the star, and what neither claims stays olive.
 */
#include "game/screens/common/programIcon.h"

#include <cmath>

namespace tavik::screens {

namespace {

constexpr uint32_t kOlive = 0xFF55602Fu;
constexpr uint32_t kKhaki = 0xFFBEAF8Cu;
constexpr uint32_t kWhite = 0xFFF4F0E6u;
constexpr double kPi = 3.14159265358979323846;

// Whether (x, y) lies inside the star's ten-cornered outline (even-odd rule).
bool insideStar(double x, double y, double cx, double cy, double outer, double inner) {
    double px[10];
    double py[10];
    for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 == 0 ? outer : inner;
        // Corners are 36 degrees apart, starting straight up because y grows downwards, and
        // alternate between tip and notch.
        const double angle = -kPi / 2 + k * kPi / 5;
        px[k] = cx + radius * std::cos(angle);
        py[k] = cy + radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        // Each edge crossed by a ray to the right flips the result. A level edge fails the first
        // test, so the division never meets a zero height.
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) inside = !inside;
    }
    return inside;
}

} // namespace

vorn::platform::IconImage programIcon() {
    vorn::platform::IconImage icon;
    icon.width = kProgramIconSize;
    icon.height = kProgramIconSize;
    icon.argb.resize(static_cast<size_t>(kProgramIconSize * kProgramIconSize));
    const double centre = kProgramIconSize / 2.0;
    for (int32_t y = 0; y < kProgramIconSize; ++y) {
        for (int32_t x = 0; x < kProgramIconSize; ++x) {
            uint32_t colour = kOlive;
            // The frame takes rows and columns 0, 1, 30 and 31. Adding 0.5 tests the middle of a
            // pixel; the star's centre at (16, 17) puts its top tip at y = 4.
            if (x < 2 || y < 2 || x >= kProgramIconSize - 2 || y >= kProgramIconSize - 2) colour = kKhaki;
            else if (insideStar(x + 0.5, y + 0.5, centre, centre + 1, 13.0, 5.2)) colour = kWhite;
            icon.argb[static_cast<size_t>(y * kProgramIconSize + x)] = colour;
        }
    }
    return icon;
}

} // namespace tavik::screens
