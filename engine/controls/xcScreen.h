#pragma once
// The screen stack: one base screen and up to four pop-ups over it, each built from an
// element stream of the resource file. The stack keeps the view offset (the top pop-up's
// origin, to which all view-relative drawing is relative), saves the screen under each
// pop-up and puts it back when the pop-up closes, and draws the backdrops.
#include "engine/input/xEvent.h"
#include "engine/controls/xcElement.h"
#include "engine/input/xcInputScreen.h"

#include <cstdint>
#include <memory>
#include <vector>

class xcBmap;
class xcElementList;
class xcResFile;

using xEventFunc = int16_t (*)(const xcEvent* event);
using xRedrawFunc = void (*)(xcElementList* screen);
using xPointerFunc = void (*)(int32_t x, int32_t y, int16_t modifiers);
using xPhaseFunc = void (*)(int32_t phase);
using xCelDrawFunc = void (*)(int32_t elementId, int32_t x, int32_t y, int32_t index);

enum : int32_t {
    xk_PHASE_LOADING = 1,
    xk_PHASE_LOADED = 2,
    xk_PHASE_UNLOADING = 3,
    xk_PHASE_UNLOADED = 4,
    xk_PHASE_COVERED = 5,
    xk_PHASE_UNCOVERED = 6,
    xk_PHASE_REPAINT = 7,
};

struct xcScreenCallbacks {
    xEventFunc event = nullptr;
    xRedrawFunc redraw = nullptr;
    xPointerFunc pointer = nullptr;
    xPhaseFunc phase = nullptr;
    xCelDrawFunc celDraw = nullptr;
};

// The elements of one open screen, in stream order, with the screen's callbacks.
class xcElementList : public xcInputScreen {
public:
    xcElementList() = default;
    ~xcElementList() override;
    xcElementList(const xcElementList&) = delete;
    xcElementList& operator=(const xcElementList&) = delete;

    // Builds the screen from element stream `streamId`: 0, xk_ERROR_NOELEMENTSTREAM when
    // the stream is missing or ends inside a record (then every element read so far is
    // destroyed again, phases 3 and 4 included). streamId <= 0 does nothing.
    int16_t xLoadScreen(xcResFile& resources, int32_t streamId, const xcScreenCallbacks& callbacks);
    // Phase 3, every element destroyed, the input state reset, phase 4.
    void xUnload();
    bool xIsLoaded() const { return loaded_ != 0; }
    bool xIsBaseScreen() const { return baseScreen_ != 0; }
    int32_t xStreamId() const { return streamId_; }

    size_t xElementCount() const { return elements_.size(); }
    xcElement* xElementAt(size_t index) const { return index < elements_.size() ? elements_[index].get() : nullptr; }
    xcElement* xFindElement(int32_t id) const;
    void xMarkAll();
    // Marks the first element (in list order) that overlaps the inclusive rectangle.
    void xMarkRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void xDrawDirty();

    const xcScreenCallbacks& xCallbacks() const { return callbacks_; }
    void xCallPhase(int32_t phase) const;

    // xcInputScreen
    int32_t xGetScreenId() const override { return streamId_; }
    void xRemoveOffset(int32_t& x, int32_t& y) const override;
    void xPointer(int32_t x, int32_t y, int16_t modifierMask) override;
    int16_t xHandleEvent(const xcEvent& event) override;
    size_t xControlCount() const override { return elements_.size(); }
    xcInputControl* xControlAt(size_t index) override;

private:
    std::vector<std::unique_ptr<xcElement>> elements_;
    std::vector<xcInputControl*> controls_; // parallel to elements_, null for passive ones
    xcScreenCallbacks callbacks_;
    int32_t baseScreen_ = 0;
    int32_t streamId_ = 0;
    int32_t loaded_ = 0;
};

class xcScreen : public xcElementList {
public:
    int32_t entry = 0;
    int32_t backdropId = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class xcPanel : public xcElementList {
public:
    int32_t entry = 0;
    int32_t backdropId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t keyedBackdrop = 0;
};

// A new element of stream type `type`, or null for the types that have no element (15, 16
// and every unknown value: only their type word is in the stream).
std::unique_ptr<xcElement> xCreateElement(int32_t type);

class xcScreenStack {
public:
    static constexpr int32_t kMaxPopups = 4;
    static constexpr int32_t kWholeScreenThreshold = 640;
    static constexpr int32_t kShadow = 8;

    struct SaveUnder {
        int32_t viewX = 0;
        int32_t viewY = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        std::unique_ptr<xcBmap> pixels;
    };

    xcScreenStack();
    // Closes every pop-up and the base screen.
    ~xcScreenStack();
    xcScreenStack(const xcScreenStack&) = delete;
    xcScreenStack& operator=(const xcScreenStack&) = delete;

    // The resource file screens are read from (not owned).
    void xSetResFile(xcResFile* resources) { resources_ = resources; }
    xcResFile* xGetResFile() const { return resources_; }

    // Opens a base screen or a pop-up: 0, or the reason it failed. Asked while an element
    // operation runs (xcScreenBusy), the open waits until that ends; the answer is then
    // given at once all the same: a missing entry, a missing or broken element stream and a
    // fifth pop-up (counting the waiting opens and closes) are failures now, not later.
    int16_t xOpenScreen(int32_t entry, xEventFunc event, xRedrawFunc redraw, xPointerFunc pointer, xPhaseFunc phase,
                        xCelDrawFunc celDraw, int32_t streamOverride = 0);
    int16_t xOpenPopup(int32_t entry, xEventFunc event, xRedrawFunc redraw, xPointerFunc pointer, xPhaseFunc phase,
                       xCelDrawFunc celDraw, int32_t x = -1, int32_t y = -1, int32_t streamOverride = 0,
                       int32_t wholeScreen = 0);
    int16_t xClosePopup();
    void xCloseAllPopups();
    void xCloseScreen();

    int32_t xCurrentScreenId() const;
    xcElement* xFindElement(int32_t id) const;
    void xDrawDirty();
    void xMarkAll();
    void xMarkRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Null: mark everything; else the first element overlapping it. Then draw the marked.
    void xRedraw(const int32_t* inclusiveRect);
    void xRedrawBackdrop(int32_t x, int32_t y, int32_t w, int32_t h);
    // Inclusive left, top, right, bottom; null is the whole top screen.
    void xRedrawBackdropRect(const int32_t* inclusiveRect);
    void xModifyForOffset(int32_t& x, int32_t& y) const;
    void xRemoveOffset(int32_t& x, int32_t& y) const;

    int16_t xDispatchEvent(const xcEvent& event);
    void xRedrawCurrent();
    void xCallPointer(int32_t x, int32_t y, int16_t modifiers);
    void xCallPhase(int32_t phase);
    void xCallCelDraw(int32_t elementId, int32_t x, int32_t y, int32_t index);
    void xDrawPopupShadow();
    // Makes level i (0 the base screen) the top for a moment and draws it whole.
    void xRepaintLevel(int32_t level);

    int32_t xDepth() const { return depth_; }
    int32_t xViewX() const { return viewX_; }
    int32_t xViewY() const { return viewY_; }
    bool xIsBaseOpen() const { return baseOpen_ != 0; }
    const SaveUnder& xSaveUnder(int32_t level) const { return saves_[static_cast<size_t>(level - 1)]; }
    // The topmost open screen (top pop-up, else the base screen when open), or null.
    xcElementList* xTop();
    const xcElementList* xTop() const;
    xcScreen& xBase() { return base_; }
    xcPanel& xPanel(int32_t level) { return panels_[static_cast<size_t>(level - 1)]; }

private:
    // The current top's screen width and height (the display's when nothing is open).
    int32_t screenWidth() const;
    int32_t screenHeight() const;
    void restoreSaveUnder(int32_t level);

    int16_t depth_ = 0;
    xcPanel panels_[kMaxPopups];
    xcScreen base_;
    int32_t viewX_ = 0;
    int32_t viewY_ = 0;
    SaveUnder saves_[kMaxPopups];
    int32_t baseOpen_ = 0;
    int16_t wholeScreenThreshold_ = kWholeScreenThreshold;
    xcResFile* resources_ = nullptr;
};

// Held around every call that can reach a game handler from inside an element (cel-draw
// handlers of lists, pictures and bars; phase handlers of a repaint). A handler may close
// or open screens; those switches wait until the outermost holder ends, so no element is
// freed while one of its operations is still running. Hold it as the first local of the
// element operation, so that it ends after the last use of the element.
class xcScreenBusy {
public:
    xcScreenBusy();
    ~xcScreenBusy();
    xcScreenBusy(const xcScreenBusy&) = delete;
    xcScreenBusy& operator=(const xcScreenBusy&) = delete;
};

// The engine's screen stack while the engine objects hold it; null otherwise. Building one
// with xInstallScreenStack also plugs it into the input state (top screen) and the drawing
// (view offset).
extern xcScreenStack* xScreenStack;
void xInstallScreenStack(xcScreenStack* stack);
