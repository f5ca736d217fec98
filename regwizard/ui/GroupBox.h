#pragma once
// A group box drawn by the wizard: the etched frame of its dialogs' era (a sunken line with a
// raised one inside it, DrawBevel) with its caption set into the top edge, in the dialog's colours
// whatever the desktop theme draws for its own frames.
#include "regwizard/ui/Controls.h"

namespace pelreg::ui {

class CGroupBoxCtl : public GdiWindow {
public:
    CGroupBoxCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect) : GdiWindow(parent, id, rect) {}

protected:
    void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) override;
    void OnTextChanged() override { Refresh(false); }
};

} // namespace pelreg::ui
