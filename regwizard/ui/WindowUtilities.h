#pragma once
// The wizard's helpers that need its windows or its drawing layer (the window-less ones are in
// regwizard/Utility.h).
#include "regwizard/gdi/Gdi.h"

class wxWindow;

namespace pelreg::ui {

// Moves window so that its centre lies on the centre of other (by default the window's parent,
// else the desktop's work area) and repaints it. Nothing happens without a window.
void CenterWindowOn(wxWindow* window, wxWindow* other = nullptr);

// A raised or sunken edge n pixels wide: highlight along the top and left, shadow along the bottom
// and right, optionally a one-pixel inner line and a fill. In monochrome every line is black.
// False (nothing drawn) when the context is not usable.
bool DrawBevel(gdi::DeviceContext* dc, const gdi::Rect& rect, gdi::Colour shadow, gdi::Colour highlight,
               gdi::Colour innerShadow, gdi::Colour innerHighlight, gdi::Colour fill, int width, bool innerLine,
               bool filled, bool monochrome);
// A push button's face: a frame with its four corner pixels left out, an n-pixel raised edge and the
// face colour inside. In monochrome every colour is black.
bool DrawButtonFace(gdi::DeviceContext* dc, const gdi::Rect& rect, gdi::Colour frame, gdi::Colour highlight,
                    gdi::Colour shadow, gdi::Colour fill, int width, bool monochrome);

} // namespace pelreg::ui
