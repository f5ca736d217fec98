#include "regwizard/ui/WindowUtilities.h"

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <exception>

namespace pelreg::ui {
namespace {

constexpr gdi::Colour kBlack = gdi::Rgb(0, 0, 0);

// A one-pixel line from (x1, y1) up to but not including (x2, y2), horizontal or vertical, as the
// old line call drew it (its last pixel left out); filled as pixels so no antialiasing creeps in.
void Line(gdi::DeviceContext& dc, gdi::Colour colour, int x1, int y1, int x2, int y2) {
    if (y1 == y2 && x2 > x1)
        dc.FillRect({x1, y1, x2, y1 + 1}, colour);
    else if (x1 == x2 && y2 > y1)
        dc.FillRect({x1, y1, x1 + 1, y2}, colour);
}

void Fill(gdi::DeviceContext& dc, const gdi::Rect& rect, gdi::Colour colour) {
    if (!rect.IsEmpty())
        dc.FillRect(rect, colour);
}

} // namespace

void CenterWindowOn(wxWindow* window, wxWindow* other) {
    if (!window)
        return;
    if (!other)
        other = window->GetParent();
    const wxRect own = window->GetScreenRect();
    wxRect target;
    if (other) {
        target = other->GetScreenRect();
    } else {
        const int display = wxDisplay::GetFromWindow(window);
        target = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    }
    // Half the difference of the two centres, each taken as left + right.
    const int dx = ((target.x * 2 + target.width) - (own.x * 2 + own.width)) / 2;
    const int dy = ((target.y * 2 + target.height) - (own.y * 2 + own.height)) / 2;
    wxPoint position = own.GetPosition() + wxPoint(dx, dy);
    if (wxWindow* parent = window->GetParent(); parent && !window->IsTopLevel())
        position = parent->ScreenToClient(position);
    window->Move(position);
    window->Refresh();
}

bool DrawBevel(gdi::DeviceContext* dc, const gdi::Rect& r, gdi::Colour shadow, gdi::Colour highlight,
               gdi::Colour innerShadow, gdi::Colour innerHighlight, gdi::Colour fill, int n, bool innerLine, bool filled,
               bool monochrome) {
    if (!dc || !dc->IsValid())
        return false;
    const int saved = dc->SaveDC();
    try {
        if (monochrome)
            shadow = highlight = innerShadow = innerHighlight = kBlack;
        for (int i = 0; i < n; ++i) {
            Line(*dc, highlight, r.left, r.top + i, r.right - 1 - i, r.top + i);
            Line(*dc, highlight, r.left + i, r.top + n, r.left + i, r.bottom - 1 - i);
            Line(*dc, shadow, r.left + i, r.bottom - 1 - i, r.right, r.bottom - 1 - i);
            Line(*dc, shadow, r.right - 1 - i, r.top + i, r.right - 1 - i, r.bottom - n);
        }
        if (innerLine) {
            Line(*dc, innerHighlight, r.left + n, r.top + n, r.right - 1 - n, r.top + n);
            Line(*dc, innerHighlight, r.left + n, r.top + n + 1, r.left + n, r.bottom - n - 1);
            Line(*dc, innerShadow, r.left + n, r.bottom - n - 1, r.right - n, r.bottom - n - 1);
            Line(*dc, innerShadow, r.right - n - 1, r.top + n, r.right - n - 1, r.bottom - n - 1);
        }
        if (filled) {
            const int inset = innerLine ? n + 1 : n;
            Fill(*dc, {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}, fill);
        }
    } catch (const std::exception&) {
        dc->RestoreDC(saved);
        return false;
    }
    dc->RestoreDC(saved);
    return true;
}

bool DrawButtonFace(gdi::DeviceContext* dc, const gdi::Rect& r, gdi::Colour frame, gdi::Colour highlight,
                    gdi::Colour shadow, gdi::Colour fill, int n, bool monochrome) {
    if (!dc || !dc->IsValid())
        return false;
    const int saved = dc->SaveDC();
    try {
        if (monochrome)
            frame = highlight = shadow = fill = kBlack;
        Line(*dc, frame, r.left + 1, r.top, r.right - 1, r.top);
        Line(*dc, frame, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
        Line(*dc, frame, r.left, r.top + 1, r.left, r.bottom - 1);
        Line(*dc, frame, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
        for (int i = 0; i < n; ++i) {
            Line(*dc, highlight, r.left + 1, r.top + i + 1, r.right - 2 - i, r.top + i + 1);
            Line(*dc, highlight, r.left + i + 1, r.top + 2, r.left + i + 1, r.bottom - 2 - i);
            Line(*dc, shadow, r.left + i + 1, r.bottom - 2 - i, r.right - 1, r.bottom - 2 - i);
            Line(*dc, shadow, r.right - 2 - i, r.top + i + 1, r.right - 2 - i, r.bottom - 2);
        }
        Fill(*dc, {r.left + n + 1, r.top + n + 1, r.right - n - 1, r.bottom - n - 1}, fill);
    } catch (const std::exception&) {
        dc->RestoreDC(saved);
        return false;
    }
    dc->RestoreDC(saved);
    return true;
}

} // namespace pelreg::ui
