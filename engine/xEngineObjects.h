#pragma once
// The engine's global objects, built explicitly in one fixed order and torn down in the
// reverse order. Static construction across files has no defined order in C++, and later
// objects read values set by earlier ones (xcVorn copies the screen size), so `main` (or a
// test) makes exactly one of these where the order is plain to see.
#include "engine/xcCut.h"
#include "engine/xcEventRing.h"
#include "engine/xcInput.h"
#include "engine/xcScreen.h"
#include "engine/xcTimer.h"
#include "engine/xcVorn.h"

#include <memory>

class xcEngineObjects {
public:
    xcEngineObjects();
    ~xcEngineObjects();
    xcEngineObjects(const xcEngineObjects&) = delete;
    xcEngineObjects& operator=(const xcEngineObjects&) = delete;

    xcVorn& vorn() { return *vorn_; }
    xcTimer& timer() { return *timer_; }
    xcInput& input() { return *input_; }
    xcEventRing& eventRing() { return *eventRing_; }

private:
    // In building order; each engine part adds its object at its place in this list.
    //  1 the four global file slots        (engine/core)
    //  2 the bitmap list xcBmapList
    //  3 the screen stack xcScreenStack
    //  4 the engine application object xcVorn
    //  5 the palette xcPalette
    //  6 the session layer xcNet
    //  7 the resource file xcResFile
    //  8 the media list xcMultimediaList
    //  9 the timer xcTimer
    // 10 the sound device xcSoundDevice
    // 11 the input state xcInput
    // 12 the text table xcTextTable
    // 13 the event ring
    // 14 the image-cut list xcCutList
    // 15 the font list xcFontList
    // 16 the view's cursor holder xViewCursor
    // 17 the video window
    std::unique_ptr<xcScreenStack> screenStack_;
    std::unique_ptr<xcVorn> vorn_;
    std::unique_ptr<xcTimer> timer_;
    std::unique_ptr<xcInput> input_;
    std::unique_ptr<xcEventRing> eventRing_;
    std::unique_ptr<xcCutList> cutList_;
    // The animated cursor is made by open step 4 (xOpenAnimCursor) and goes first at the end.
};
