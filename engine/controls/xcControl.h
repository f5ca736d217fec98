#pragma once
// The interactive element base: a visual state the input state drives, a shown flag that
// takes part in hit tests, help texts, the default-button flag and a hot key.
#include "engine/controls/xcElement.h"
#include "engine/input/xcInputScreen.h"

#include <cstdint>

class xcControl : public xcElement, public xcInputControl {
public:
    static constexpr size_t kHelpTitleSize = 16;
    static constexpr size_t kHelpTextSize = 64;

    // Setting the state it already has while shown does nothing; otherwise the control is
    // shown and marked, and 0 and 1 are announced (events 22 and 23).
    void xSetState(int32_t state) override;
    // Puts the backdrop back over the control and keeps it out of hit tests and draws.
    void xHide();
    // Brings a hidden control back: shown, visible and marked for redraw.
    void xShow();
    void xGetHelp(char* titleOut, char* textOut) const;
    const char* xHelpTitle() const { return helpTitle_; }
    const char* xHelpText() const { return helpText_; }

    // xcInputControl
    int32_t xGetType() const override { return type_; }
    int32_t xGetId() const override { return id_; }
    void xGetCorners(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override;
    bool xIsShown() const override { return shown_ != 0; }
    int32_t xGetState() const override { return state_; }
    void xDraw() override = 0;
    bool xIsDefault() const override { return isDefault_ != 0; }
    int32_t xGetHotKey() const override { return hotKey_; }

protected:
    // Common opening of every draw: clears the flag; false when nothing is to be drawn.
    bool beginDraw();
    // The record's visible flag sets both the element's visible flag and shown.
    void setVisible(int32_t visible);

    int16_t state_ = 0;
    int32_t shown_ = 1;
    char helpTitle_[kHelpTitleSize] = {};
    char helpText_[kHelpTextSize] = {};
    int32_t isDefault_ = 0;
    int16_t hotKey_ = 0;
};
