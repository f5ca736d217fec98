#include "regwizard/ui/GroupBox.h"

#include "regwizard/ui/WindowUtilities.h"

namespace pelreg::ui {
namespace {

constexpr gdi::Colour kEdgeShadow = gdi::Rgb(128, 128, 128);
constexpr gdi::Colour kEdgeHighlight = gdi::Rgb(255, 255, 255);
// The caption starts this far in from the frame's left edge.
constexpr int kCaptionIndent = 8;

} // namespace

void CGroupBoxCtl::Paint(gdi::DeviceContext& dc, const gdi::Rect& client) {
    const gdi::Colour background = ParentBackground();
    dc.FillRect(client, background);
    dc.SelectFont(GdiFont());
    // The frame's top runs through the middle of the caption's line.
    const int lineHeight = dc.GetTextExtent("Ag").y;
    const gdi::Rect frame{client.left, client.top + lineHeight / 2, client.right, client.bottom};
    // Etched: the outer line sunken (shadow at the top and left), the inner one raised.
    DrawBevel(&dc, frame, kEdgeHighlight, kEdgeShadow, kEdgeShadow, kEdgeHighlight, background, 1, true, false,
              dc.IsMonochrome());
    if (Text().empty())
        return;
    const gdi::Point size = dc.GetTextExtent(Text());
    const gdi::Rect caption{client.left + kCaptionIndent, client.top, client.left + kCaptionIndent + size.x + 4,
                            client.top + lineHeight};
    dc.FillRect(caption, background);
    dc.SetTextColour(gdi::Rgb(0, 0, 0));
    dc.SetBackgroundMode(gdi::BackgroundMode::Transparent);
    dc.SetTextAlign(gdi::kTaLeft | gdi::kTaTop);
    dc.TextOut(caption.left + 2, caption.top, Text());
}

} // namespace pelreg::ui
