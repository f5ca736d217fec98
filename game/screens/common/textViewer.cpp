/*
 * Shows one text file at a time in a pop-up and turns its pages. The file name and force are
 * stored first; opening the pop-up then resets the page state, and the first redraw that finds the
 * pop-up on top loads the file. Events turn pages through turnTo, and the redraw sets the buttons
 * from the page and page count kept in gViewer. setTextDocument has to come before openTextViewer,
 * which works with the name and force it finds.
 */
#include "game/screens/common/textViewer.h"

#include "engine/core/xDebug.h"
#include "engine/display/xDraw.h"
#include "engine/xEngineObjects.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcTextPage.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace textViewerControl;

struct ViewerState {
    std::string fileName;
    int16_t force = 0;
    bool loaded = false;
    int32_t pageCount = 0;
    int32_t page = 0; // 1 the first
};
ViewerState gViewer;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupTextViewer);
}

// The cast also gives null when the element is of another type, so callers need to test only one
// pointer.
xcTextPage* textPage() { return isTop() ? dynamic_cast<xcTextPage*>(xScreenStack->xFindElement(page)) : nullptr; }

void drawEmblem() {
    int32_t sourceX = -1;
    // The emblems lie side by side, 35 pixels apart, in the reverse order of the forces: force 3
    // at 0, force 2 at 35, force 1 at 70.
    if (gViewer.force == 1) sourceX = 70;
    if (gViewer.force == 2) sourceX = 35;
    if (gViewer.force == 3) sourceX = 0;
    xcBmap* emblems = xFindBmap(ids::bitmapForceEmblems);
    if (sourceX < 0 || emblems == nullptr) return; // a text of no force shows the plain plate
    xFillRectScr(kEmblemSlotX, kEmblemSlotY, kEmblemSlotWidth, kEmblemSlotHeight, kEmblemSlotColour);
    emblems->xTransScr(sourceX, kEmblemY, kEmblemWidth, kEmblemHeight, kEmblemAtX, kEmblemAtY);
}

void loadDocument() {
    xcTextPage* text = textPage();
    if (text == nullptr) return;
    text->xLoad(gViewer.fileName.c_str(), 0);
    // Set even when the file gives no text, so a file that cannot be shown is tried and logged
    // once per opening and not at every redraw.
    gViewer.loaded = true;
    gViewer.pageCount = text->xHasText() ? text->xPageCount() : 0;
    gViewer.page = gViewer.pageCount > 0 ? 1 : 0;
    if (gViewer.pageCount == 0) xDebugText(0, ("text viewer: " + gViewer.fileName + " could not be shown\n").c_str());
    else text->xShowPage(0);
}

void turnTo(int32_t pageNumber) {
    xcTextPage* text = textPage();
    // The range test lets the buttons ask blindly: "previous" on page 1 asks for page 0 and
    // nothing happens, and with a page count of 0 no number passes.
    if (text == nullptr || pageNumber < 1 || pageNumber > gViewer.pageCount) return;
    // Pages count from 1 here and from 0 in the control. The page kept is the one the control
    // answers, not the one asked for.
    gViewer.page = text->xShowPage(pageNumber - 1) + 1;
    text->xMarkRedraw();
    textViewerRedraw(nullptr);
}

} // namespace

void setTextDocument(const std::string& fileName, int16_t force) {
    gViewer = ViewerState{};
    gViewer.fileName = fileName;
    gViewer.force = force;
}

void openTextViewer() {
    if (xScreenStack == nullptr) return;
    // The name and force stay, so the same document can be opened again without setting it.
    gViewer.loaded = false;
    gViewer.pageCount = 0;
    gViewer.page = 0;
    if (xScreenStack->xOpenPopup(ids::popupTextViewer, textViewerEvent, textViewerRedraw, setPointerForControls, textViewerPhase,
                                 nullptr) != 0) {
        xDebugPrintf(0, "text viewer: the pop-up did not open\n");
        return;
    }
    drawEmblem();
    textViewerRedraw(nullptr);
}

int32_t textViewerPage() { return gViewer.page; }
int32_t textViewerPageCount() { return gViewer.pageCount; }

int16_t textViewerEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        if (event->code == close && xScreenStack != nullptr) xScreenStack->xClosePopup();
        if (event->code == next) turnTo(gViewer.page + 1);
        if (event->code == previous) turnTo(gViewer.page - 1);
        break;
    case xk_EVENT_KEY:
        if (event->code == kKeyQuit) quitNow();
        break;
    default:
        break;
    }
    return 0;
}

void textViewerRedraw(xcElementList* screen) {
    (void)screen;
    if (!isTop()) return;
    // Loading waits until here because the text control is looked up only while the pop-up is the
    // current screen.
    if (!gViewer.loaded) loadDocument();
    xControlSetState(close, 0);
    // On page 1 of 3 "next" gets 0 and "previous" 2; with no text (page 0 of 0) both get 2.
    xControlSetState(next, gViewer.page < gViewer.pageCount ? 0 : 2);
    xControlSetState(previous, gViewer.page > 1 ? 0 : 2);
    xScreenStack->xDrawDirty();
}

void textViewerPhase(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADED:
        if (xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
        break;
    case xk_PHASE_UNCOVERED:
        // The emblem is painted straight onto the screen, so it has to be painted again by hand
        // once whatever covered the pop-up is gone.
        drawEmblem();
        textViewerRedraw(nullptr);
        break;
    default:
        break;
    }
}

} // namespace tavik::screens
