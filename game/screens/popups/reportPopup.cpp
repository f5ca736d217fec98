/*
 * Passes the engine's event, redraw and phase callbacks on to the functions a ReportPopup
 * supplies, and keeps no state of its own. A null function pointer skips that step. Events and
 * redraws are dropped unless the report is the top screen, while phases go through without that
 * test.
 */
#include "game/screens/popups/reportPopup.h"

#include "engine/controls/xcScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

bool reportPopupIsTop(const ReportPopup& report) {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(report.popup);
}

int16_t reportPopupEvent(const ReportPopup& report, const xcEvent* event) {
    if (event == nullptr || !reportPopupIsTop(report)) return 0;
    switch (event->kind) {
    case xk_EVENT_CLICK:
        // Held clicks include the close button, so the report cannot be closed by it meanwhile.
        if (report.clicksHeld != nullptr && report.clicksHeld()) break;
        if (event->code == report.closeControl) {
            // Runs while the report is still on the stack; unloading may then call onUnloading
            // too, so a report using one function for both must bear a second call.
            if (report.onClose != nullptr) report.onClose();
            xScreenStack->xClosePopup();
        } else if (report.onClick != nullptr) {
            report.onClick(event->code);
        }
        break;
    case xk_EVENT_DRAG_START:
        if (report.onDragStart != nullptr) report.onDragStart(*event);
        break;
    case xk_EVENT_SCROLL:
        if (report.onScroll != nullptr) report.onScroll(*event);
        break;
    default: popupCommonEvent(event); break;
    }
    return 0;
}

void reportPopupRedraw(const ReportPopup& report) {
    if (reportPopupIsTop(report)) xScreenStack->xDrawDirty();
}

void reportPopupPhase(const ReportPopup& report, int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADED:
        if (xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
        break;
    case xk_PHASE_UNCOVERED:
        if (report.drawAll != nullptr) report.drawAll();
        break;
    case xk_PHASE_UNLOADING:
        if (report.onUnloading != nullptr) report.onUnloading();
        break;
    default: break;
    }
}

} // namespace tavik::screens
