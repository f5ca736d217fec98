#pragma once
// The shape the report pop-ups share (status report, order of battle, schedule, equipment,
// turn history): while a report is the top screen, its close button closes it, Ctrl+S saves a
// screenshot, the right button asks for a control's help, and a repaint draws what is dirty;
// it casts its shadow when loaded and draws itself whole when uncovered. Each report fills in
// a ReportPopup with its own pieces and forwards its engine callbacks to the functions below.
#include <cstdint>

#include "engine/input/xEvent.h"

namespace tavik::screens {

struct ReportPopup {
    int32_t popup = 0;                          // the pop-up's resource number (ids::popup...)
    int32_t closeControl = 0;                   // the button that closes it
    void (*drawAll)() = nullptr;                // draws it whole (when uncovered)
    void (*onClose)() = nullptr;                // runs before the close button closes it
    void (*onUnloading)() = nullptr;            // runs when it leaves the stack, however closed
    void (*onClick)(int32_t control) = nullptr; // a click on any control but the close button
    void (*onDragStart)(const xcEvent& event) = nullptr;
    void (*onScroll)(const xcEvent& event) = nullptr;
    bool (*clicksHeld)() = nullptr;             // while it answers true, clicks are ignored
};

// Whether the report is the top screen.
bool reportPopupIsTop(const ReportPopup& report);
// The event callback: events reach the report only while it is the top screen.
int16_t reportPopupEvent(const ReportPopup& report, const xcEvent* event);
// The redraw callback: draws what is dirty while the report is the top screen.
void reportPopupRedraw(const ReportPopup& report);
// The phase callback.
void reportPopupPhase(const ReportPopup& report, int32_t phase);

} // namespace tavik::screens
