// Draws the wizard's twelve pictures with the wizard's own drawing layer and writes them as .BMP
// files (one bit a pixel, the bonus picture in 256 colours). Run it to regenerate res/*.BMP:
//   pelreg-draw-pictures regwizard/ui/res
#include "regwizard/gdi/Dib.h"
#include "regwizard/gdi/Gdi.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace pelreg::gdi;

namespace {

constexpr int kSize = 80;
constexpr Colour kInk = Rgb(0, 0, 0);
constexpr Colour kPaper = Rgb(255, 255, 255);

void UsePen(DeviceContext& dc, int width, Colour colour = kInk) { dc.SelectPen({PenStyle::InsideFrame, width, colour}); }
void UseBrush(DeviceContext& dc, Colour colour) { dc.SelectBrush({false, colour}); }
void NoBrush(DeviceContext& dc) { dc.SelectBrush({true, 0}); }
void Line(DeviceContext& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}
void Text(DeviceContext& dc, int x, int y, const char* text, int height, bool bold = true) {
    Font font;
    font.face = "Liberation Sans";
    font.height = -height;
    font.weight = bold ? kWeightBold : kWeightNormal;
    dc.SelectFont(font);
    dc.SetBackgroundMode(BackgroundMode::Transparent);
    dc.SetTextColour(kInk);
    dc.SetTextAlign(kTaCenter);
    dc.TextOut(x, y, text);
}

// A sheet of paper with ruled lines: the registration form.
void Form(DeviceContext& dc, int left, int top, int right, int bottom) {
    UsePen(dc, 2);
    UseBrush(dc, kPaper);
    dc.Rectangle({left, top, right, bottom});
    UsePen(dc, 1);
    for (int y = top + 12; y < bottom - 6; y += 8)
        Line(dc, left + 6, y, right - 8, y);
}

void Telephone(DeviceContext& dc, int x, int y) {
    UsePen(dc, 2);
    UseBrush(dc, kPaper);
    // Body of a desk telephone with its dial.
    dc.Polygon({{x + 8, y + 30}, {x + 52, y + 30}, {x + 58, y + 52}, {x + 2, y + 52}, {x + 8, y + 30}});
    dc.Ellipse({x + 18, y + 32, x + 42, y + 50});
    dc.Ellipse({x + 26, y + 37, x + 34, y + 45});
    // Handset resting on top.
    UseBrush(dc, kInk);
    dc.Rectangle({x + 10, y + 18, x + 50, y + 24});
    dc.Ellipse({x + 2, y + 14, x + 16, y + 28});
    dc.Ellipse({x + 44, y + 14, x + 58, y + 28});
}

void Modem(DeviceContext& dc, int x, int y) {
    UsePen(dc, 2);
    UseBrush(dc, kPaper);
    dc.Polygon({{x, y + 24}, {x + 8, y + 10}, {x + 60, y + 10}, {x + 68, y + 24}, {x, y + 24}});
    dc.Rectangle({x, y + 24, x + 69, y + 38});
    UseBrush(dc, kInk);
    for (int i = 0; i < 5; ++i)
        dc.Rectangle({x + 8 + i * 8, y + 29, x + 12 + i * 8, y + 33});
}

void Envelope(DeviceContext& dc) {
    UsePen(dc, 2);
    UseBrush(dc, kPaper);
    dc.Rectangle({6, 20, 74, 64});
    Line(dc, 7, 21, 40, 46);
    Line(dc, 73, 21, 40, 46);
    UseBrush(dc, kInk);
    dc.Rectangle({58, 24, 70, 36}); // the stamp
}

void Clock(DeviceContext& dc) {
    UsePen(dc, 3);
    UseBrush(dc, kPaper);
    dc.Ellipse({8, 8, 72, 72});
    UsePen(dc, 1);
    for (int i = 0; i < 12; ++i) {
        static const int dx[] = {0, 13, 23, 26, 23, 13, 0, -13, -23, -26, -23, -13};
        static const int dy[] = {-26, -23, -13, 0, 13, 23, 26, 23, 13, 0, -13, -23};
        UseBrush(dc, kInk);
        dc.Rectangle({40 + dx[i] - 1, 40 + dy[i] - 1, 40 + dx[i] + 2, 40 + dy[i] + 2});
    }
    UsePen(dc, 3);
    Line(dc, 40, 40, 40, 20);
    Line(dc, 40, 40, 54, 48);
}

void Star(DeviceContext& dc, int cx, int cy, int outer, int inner, Colour fill) {
    static const double kAngles = 3.14159265358979 / 5;
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const double a = -3.14159265358979 / 2 + i * kAngles;
        const int r = i % 2 ? inner : outer;
        points.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
    }
    points.push_back(points.front());
    UsePen(dc, 2);
    UseBrush(dc, fill);
    dc.Polygon(points);
}

void Magnifier(DeviceContext& dc) {
    UsePen(dc, 4);
    UseBrush(dc, kPaper);
    dc.Ellipse({8, 8, 50, 50});
    UsePen(dc, 7);
    Line(dc, 46, 46, 70, 70);
}

void Monitor(DeviceContext& dc) {
    UsePen(dc, 2);
    UseBrush(dc, kPaper);
    dc.Rectangle({8, 8, 72, 54});
    UsePen(dc, 1);
    dc.Rectangle({14, 14, 66, 48});
    UseBrush(dc, kInk);
    dc.Rectangle({34, 54, 46, 62});
    dc.Rectangle({20, 62, 60, 68});
    Text(dc, 40, 22, "i", 18);
}

void Arrow(DeviceContext& dc, int x, int y) {
    UsePen(dc, 1);
    UseBrush(dc, kInk);
    dc.Polygon({{x, y + 6}, {x + 18, y + 6}, {x + 18, y}, {x + 30, y + 10}, {x + 18, y + 20}, {x + 18, y + 14}, {x, y + 14}, {x, y + 6}});
}

// The bonus: an atlas of the campaign with a map of hexes and a river on its cover.
void Bonus(DeviceContext& dc) {
    const Colour cover = Rgb(46, 74, 46);
    const Colour map = Rgb(222, 214, 178);
    const Colour river = Rgb(58, 96, 160);
    const Colour snow = Rgb(245, 245, 250);
    UsePen(dc, 2, kInk);
    UseBrush(dc, Rgb(110, 80, 50));
    dc.Rectangle({12, 10, 70, 72});
    UseBrush(dc, cover);
    dc.Rectangle({8, 6, 66, 68});
    UsePen(dc, 1, kInk);
    UseBrush(dc, map);
    dc.Rectangle({14, 14, 60, 50});
    UsePen(dc, 1, Rgb(140, 130, 100));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const int x = 16 + column * 9 + (row % 2) * 4;
            const int y = 16 + row * 8;
            NoBrush(dc);
            dc.Polygon({{x + 2, y}, {x + 6, y}, {x + 8, y + 4}, {x + 6, y + 8}, {x + 2, y + 8}, {x, y + 4}, {x + 2, y}});
        }
    UsePen(dc, 2, river);
    Line(dc, 20, 48, 28, 36);
    Line(dc, 28, 36, 36, 30);
    Line(dc, 36, 30, 50, 26);
    Line(dc, 50, 26, 58, 16);
    UseBrush(dc, snow);
    UsePen(dc, 1, kInk);
    dc.Rectangle({14, 54, 60, 64});
    Text(dc, 37, 55, "ATLAS", 8);
    Star(dc, 66, 14, 12, 5, Rgb(230, 190, 40));
}

std::vector<uint32_t> BonusPalette() {
    // A 6x6x6 colour cube and a grey ramp: enough for the cover, the map and the text.
    std::vector<uint32_t> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back((static_cast<uint32_t>(r * 51) << 16) | (static_cast<uint32_t>(g * 51) << 8) | static_cast<uint32_t>(b * 51));
    for (uint32_t colour : {0x2E4A2Eu, 0xDED6B2u, 0x3A60A0u, 0xF5F5FAu, 0x6E5032u, 0xE6BE28u, 0x8C8264u})
        palette.push_back(colour);
    while (palette.size() < 256) {
        const uint32_t grey = static_cast<uint32_t>((palette.size() - 223) * 8);
        palette.push_back((grey << 16) | (grey << 8) | grey);
    }
    return palette;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Picture {
        const char* file;
        std::function<void(DeviceContext&)> draw;
    };
    const std::vector<Picture> pictures = {
        {"REGISTER.BMP", [](DeviceContext& dc) { Form(dc, 14, 6, 62, 74); Text(dc, 52, 44, "\xE2\x9C\x93", 34); }},
        {"BYMAIL.BMP", [](DeviceContext& dc) { Envelope(dc); }},
        {"LATER.BMP", [](DeviceContext& dc) { Clock(dc); }},
        {"CONGRATS.BMP", [](DeviceContext& dc) {
             UsePen(dc, 1);
             UseBrush(dc, kInk);
             dc.Polygon({{26, 40}, {34, 40}, {30, 76}, {22, 70}, {26, 40}});
             dc.Polygon({{46, 40}, {54, 40}, {58, 70}, {50, 76}, {46, 40}});
             Star(dc, 40, 34, 30, 13, kPaper);
         }},
        {"GETINFO.BMP", [](DeviceContext& dc) {
             Form(dc, 8, 6, 56, 74);
             UsePen(dc, 2);
             UseBrush(dc, kPaper);
             dc.Polygon({{70, 20}, {76, 26}, {48, 60}, {40, 64}, {42, 54}, {70, 20}});
         }},
        {"CALLFAIL.BMP", [](DeviceContext& dc) { Telephone(dc, 10, 18); Text(dc, 64, 0, "?", 26); }},
        {"NOMODEM.BMP", [](DeviceContext& dc) { Modem(dc, 4, 30); Text(dc, 40, 2, "?", 28); }},
        {"SEARCH.BMP", [](DeviceContext& dc) { Magnifier(dc); Text(dc, 29, 15, "?", 22); }},
        {"SEND.BMP", [](DeviceContext& dc) { Modem(dc, 4, 36); Arrow(dc, 26, 8); }},
        {"BYPHONE.BMP", [](DeviceContext& dc) { Telephone(dc, 10, 12); }},
        {"BONUS.BMP", [](DeviceContext& dc) { Bonus(dc); }},
        {"SYSINFO.BMP", [](DeviceContext& dc) { Monitor(dc); }},
    };
    for (const Picture& picture : pictures) {
        DeviceContext dc = DeviceContext::MakeBitmap(kSize, kSize, false);
        dc.FillRect({0, 0, kSize, kSize}, kPaper);
        picture.draw(dc);
        const bool colour = std::string(picture.file) == "BONUS.BMP";
        const std::string path = folder + "/" + picture.file;
        if (!WriteBmpFile(path, dc.Surface(), colour ? 8 : 1, colour ? BonusPalette() : std::vector<uint32_t>{0x000000, 0xFFFFFF})) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
