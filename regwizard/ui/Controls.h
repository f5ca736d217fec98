#pragma once
// The wizard's own controls as wx windows. Each paints through the drawing layer onto an image the
// size of its client area, which is then shown; RenderImage gives tests the same pixels.
#include "regwizard/gdi/Dib.h"
#include "regwizard/gdi/Gdi.h"
#include "regwizard/ui/Painters.h"

#include <wx/window.h>

#include <memory>
#include <string>

namespace pelreg::ui {

// RGB24 cairo surface to a wx bitmap and back to colours (tests read pixels with PixelAt).
wxBitmap SurfaceToBitmap(cairo_surface_t* surface);
gdi::Colour PixelAt(cairo_surface_t* surface, int x, int y);

class GdiWindow : public wxWindow {
public:
    GdiWindow(wxWindow* parent, wxWindowID id, const gdi::Rect& rect);
    // A new image of the client area as painted now; the caller destroys it.
    cairo_surface_t* RenderImage();
    // What a static text shows is its own text, never the toolkit's label.
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetGdiFont(const gdi::Font& font) { font_ = font; }
    const gdi::Font& GdiFont() const { return font_; }
    // Texts, shapes, pictures and the bar are never a stop of the keyboard's way through a dialog.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    virtual void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) = 0;
    virtual void OnTextChanged() {}
    gdi::Colour ParentBackground() const;

private:
    void OnPaint(wxPaintEvent& event);
    std::string text_;
    gdi::Font font_;
};

// A static text drawn by the wizard, in the dialog's colours or, with properties after a "|", as
// the coloured static CPropCtl.
class CPropCtl : public GdiWindow {
public:
    CPropCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t staticStyle);
    // Properties split off by the macro pass make it coloured; without them it uses the dialog's.
    void SetProperties(const CPropString& properties) {
        properties_ = properties;
        coloured_ = true;
    }
    bool IsColoured() const { return coloured_; }
    unsigned DrawTextFormat() const;
    // The height the text needs at the control's width; compare with the client height.
    int NeededHeight();
    gdi::Colour TextColour() const;
    gdi::Colour BackgroundColour() const;

protected:
    void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) override;
    void OnTextChanged() override { Refresh(false); }

private:
    uint32_t style_;
    bool coloured_ = false;
    CPropString properties_;
};

// PelregWmfControl: shapes from a property text.
class CWmfCtl : public GdiWindow {
public:
    CWmfCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect) : GdiWindow(parent, id, rect) {}

protected:
    void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) override;
    void OnTextChanged() override {
        parsed_ = false;
        Refresh(false);
    }

private:
    bool parsed_ = false;
    ShapeSpec spec_;
};

// PelregBitmap: a picture from a file beside the library or the library itself; sizes itself to
// the picture around its template centre.
class CBmpCtl : public GdiWindow {
public:
    static constexpr uint32_t kKeepSize = 0x0001;
    static constexpr uint32_t kStretch = 0x0002;
    CBmpCtl(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t style);
    const gdi::Dib& Picture() const { return dib_; }
    // The wizard's folder for picture files (set once the library knows where it lives).
    static void SetPictureFolder(const std::string& folder);

protected:
    void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) override;
    void OnTextChanged() override;

private:
    uint32_t style_;
    gdi::Dib dib_;
};

// QrxProgressBar.
class CProgBar : public GdiWindow {
public:
    static constexpr uint32_t kSettingsInText = 0x0001;
    CProgBar(wxWindow* parent, wxWindowID id, const gdi::Rect& rect, uint32_t style, const std::string& text);
    void SetRange(uint32_t minimum, uint32_t maximum, uint32_t position);
    void SetPos(uint32_t position);
    void Redraw();
    const ProgressSpec& Spec() const { return spec_; }

protected:
    void Paint(gdi::DeviceContext& dc, const gdi::Rect& client) override;

private:
    ProgressSpec spec_;
};

} // namespace pelreg::ui
