// The window and drawing helpers: centring one window on another, and the bevel and button-face
// edges drawn pixel by pixel.
#include "regwizard/ui/Controls.h"
#include "regwizard/ui/GroupBox.h"
#include "regwizard/ui/WindowUtilities.h"
#include "regwizard/ui/WxStartup.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <map>

namespace pelreg::ui {
namespace {

constexpr gdi::Colour kGrey = gdi::Rgb(192, 192, 192);
const std::map<char, gdi::Colour> kColours = {
    {'.', kGrey},
    {'K', gdi::Rgb(10, 10, 10)},   // frame
    {'H', gdi::Rgb(255, 255, 255)}, // highlight
    {'S', gdi::Rgb(128, 128, 128)}, // shadow
    {'h', gdi::Rgb(220, 220, 220)}, // inner highlight
    {'s', gdi::Rgb(90, 90, 90)},    // inner shadow
    {'F', gdi::Rgb(0, 0, 200)},     // fill
    {'B', gdi::Rgb(0, 0, 0)},
};

// The canvas as rows of colour letters.
std::vector<std::string> Picture(const gdi::DeviceContext& dc, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            char letter = '?';
            for (const auto& [name, colour] : kColours)
                if (PixelAt(dc.Surface(), x, y) == colour)
                    letter = name;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

gdi::DeviceContext Canvas(int width, int height) {
    gdi::DeviceContext dc = gdi::DeviceContext::MakeBitmap(width, height, false);
    dc.FillRect({0, 0, width, height}, kGrey);
    return dc;
}

TEST(DrawBevel, EdgesInnerLineAndFillSitWhereTheyBelong) {
    gdi::DeviceContext dc = Canvas(10, 9);
    const gdi::Pen pen = dc.CurrentPen();
    ASSERT_TRUE(DrawBevel(&dc, {1, 1, 9, 8}, kColours.at('S'), kColours.at('H'), kColours.at('s'), kColours.at('h'),
                          kColours.at('F'), 1, true, true, false));
    EXPECT_EQ(Picture(dc, 10, 9), (std::vector<std::string>{
                                      "..........",
                                      ".HHHHHHHS.",
                                      ".HhhhhhsS.",
                                      ".HhFFFFsS.",
                                      ".HhFFFFsS.",
                                      ".HhFFFFsS.",
                                      ".HssssssS.",
                                      ".SSSSSSSS.",
                                      "..........",
                                  }));
    // The context is as it was.
    EXPECT_EQ(dc.CurrentPen().colour, pen.colour);

    // Two pixels wide, no inner line, not filled, and in monochrome every edge is black.
    gdi::DeviceContext mono = Canvas(8, 7);
    ASSERT_TRUE(DrawBevel(&mono, {0, 0, 8, 7}, kColours.at('S'), kColours.at('H'), kColours.at('s'), kColours.at('h'),
                          kColours.at('F'), 2, false, false, true));
    EXPECT_EQ(Picture(mono, 8, 7), (std::vector<std::string>{
                                        "BBBBBBBB",
                                        "BBBBBBBB",
                                        "BB....BB",
                                        "BB....BB",
                                        "BB....BB",
                                        "BBBBBBBB",
                                        "BBBBBBBB",
                                    }));
    EXPECT_FALSE(DrawBevel(nullptr, {0, 0, 8, 7}, 0, 0, 0, 0, 0, 1, true, true, false));
}

TEST(DrawButtonFace, FrameLeavesTheCornersAndTheFaceFillsTheMiddle) {
    gdi::DeviceContext dc = Canvas(8, 7);
    ASSERT_TRUE(DrawButtonFace(&dc, {0, 0, 8, 7}, kColours.at('K'), kColours.at('H'), kColours.at('S'), kColours.at('F'), 1,
                               false));
    EXPECT_EQ(Picture(dc, 8, 7), (std::vector<std::string>{
                                      ".KKKKKK.",
                                      "KHHHHHSK",
                                      "KHFFFFSK",
                                      "KHFFFFSK",
                                      "KHFFFFSK",
                                      "KSSSSSSK",
                                      ".KKKKKK.",
                                  }));
    gdi::DeviceContext mono = Canvas(6, 5);
    ASSERT_TRUE(DrawButtonFace(&mono, {0, 0, 6, 5}, kColours.at('K'), kColours.at('H'), kColours.at('S'), kColours.at('F'),
                               1, true));
    EXPECT_EQ(Picture(mono, 6, 5), (std::vector<std::string>{".BBBB.", "BBBBBB", "BBBBBB", "BBBBBB", ".BBBB."}));
    EXPECT_FALSE(DrawButtonFace(nullptr, {0, 0, 6, 5}, 0, 0, 0, 0, 1, false));
}

// The group boxes of the dialogs are etched with DrawBevel: grey over white along the top and left
// edges, white over grey along the bottom and right ones, the caption set into the top edge.
TEST(GroupBox, EtchedFrameWithItsCaptionInTheTopEdge) {
    std::string error;
    ASSERT_TRUE(EnsureWxStarted(&error)) << error;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    frame->SetBackgroundColour(wxColour(192, 192, 192));
    auto* group = new CGroupBoxCtl(frame, wxID_ANY, {0, 0, 120, 60});
    gdi::Font font;
    font.face = "MS Sans Serif";
    font.height = -11;
    group->SetGdiFont(font);
    group->SetText("Options");
    cairo_surface_t* image = group->RenderImage();
    const gdi::Colour white = gdi::Rgb(255, 255, 255);
    const gdi::Colour grey = gdi::Rgb(128, 128, 128);
    // The frame's top line lies half a text line down; find it in the last column but two.
    int top = -1;
    for (int y = 0; y < 30 && top < 0; ++y)
        if (PixelAt(image, 110, y) == grey && PixelAt(image, 110, y + 1) == white)
            top = y;
    ASSERT_GT(top, 2);
    EXPECT_EQ(PixelAt(image, 0, 40), grey);    // left: sunken line
    EXPECT_EQ(PixelAt(image, 1, 40), white);   // and the raised one inside it
    EXPECT_EQ(PixelAt(image, 119, 40), white); // right
    EXPECT_EQ(PixelAt(image, 118, 40), grey);
    EXPECT_EQ(PixelAt(image, 60, 59), white);  // bottom
    EXPECT_EQ(PixelAt(image, 60, 58), grey);
    EXPECT_EQ(PixelAt(image, 60, 40), kGrey);  // inside: the dialog's colour
    // The caption interrupts the top edge.
    int dark = 0;
    for (int x = 10; x < 50; ++x)
        for (int y = 0; y < top + 6; ++y)
            dark += PixelAt(image, x, y) != kGrey && PixelAt(image, x, y) != white && PixelAt(image, x, y) != grey;
    EXPECT_GT(dark, 20);
    EXPECT_NE(PixelAt(image, 30, top), grey);
    cairo_surface_destroy(image);
    frame->Destroy();
}

TEST(CenterWindowOn, OnTheOtherWindowTheParentOrTheDesktop) {
    std::string error;
    ASSERT_TRUE(EnsureWxStarted(&error)) << error;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(100, 60), wxSize(400, 300));
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(500, 400), wxSize(200, 200));
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog", wxPoint(0, 0), wxSize(200, 100));
    const wxRect frameRect = frame->GetScreenRect();
    const wxSize size = dialog->GetSize();

    CenterWindowOn(dialog); // the parent
    EXPECT_EQ(dialog->GetPosition(), wxPoint(frameRect.x + (frameRect.width - size.x) / 2,
                                             frameRect.y + (frameRect.height - size.y) / 2));
    const wxRect otherRect = other->GetScreenRect();
    CenterWindowOn(dialog, other);
    EXPECT_EQ(dialog->GetPosition(), wxPoint(otherRect.x + (otherRect.width - size.x) / 2,
                                             otherRect.y + (otherRect.height - size.y) / 2));
    auto* alone = new wxDialog(nullptr, wxID_ANY, "alone", wxPoint(0, 0), wxSize(100, 50));
    CenterWindowOn(alone);
    const wxRect desktop = wxDisplay(0u).GetClientArea();
    const wxSize aloneSize = alone->GetSize();
    EXPECT_EQ(alone->GetPosition(), wxPoint(desktop.x + (desktop.width - aloneSize.x) / 2,
                                            desktop.y + (desktop.height - aloneSize.y) / 2));
    CenterWindowOn(nullptr, frame); // nothing to move
    alone->Destroy();
    dialog->Destroy();
    other->Destroy();
    frame->Destroy();
}

} // namespace
} // namespace pelreg::ui
