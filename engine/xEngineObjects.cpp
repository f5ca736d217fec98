#include "engine/xEngineObjects.h"

#include "engine/core/xcFile.h"
#include "engine/xcAnimCursor.h"

xcEngineObjects::xcEngineObjects() {
    // 1-2: the file slots are plain storage of the file layer; the bitmap list comes with
    // its part. 3: the screen stack, plugged into input and drawing at once.
    screenStack_ = std::make_unique<xcScreenStack>();
    xInstallScreenStack(screenStack_.get());
    vorn_ = std::make_unique<xcVorn>();
    xVorn = vorn_.get();
    xcVorn::xSetOpenStep(4, &xOpenAnimCursor);
    // 5-8 come with their parts.
    timer_ = std::make_unique<xcTimer>();
    xTimer = timer_.get();
    // 10 comes with its part.
    input_ = std::make_unique<xcInput>();
    xInput = input_.get();
    // 12 comes with its part.
    eventRing_ = std::make_unique<xcEventRing>();
    xEventRing = eventRing_.get();
    cutList_ = std::make_unique<xcCutList>();
    xCutList = cutList_.get();
    // 15-17 come with their parts.
}

xcEngineObjects::~xcEngineObjects() {
    // Reverse order. The cursor thread goes first: it reads the display and the blit
    // mutex until it is joined. Files the game left open are closed last, after everything
    // that could still write to them.
    xCloseAnimCursor();
    xcVorn::xSetOpenStep(4, nullptr);
    xCutList = nullptr;
    cutList_.reset();
    xEventRing = nullptr;
    eventRing_.reset();
    xInput = nullptr;
    input_.reset();
    timer_->xClose();
    xTimer = nullptr;
    timer_.reset();
    xVorn = nullptr;
    vorn_.reset();
    // Closes what is still open (the screens' handlers run their closing phases) and
    // unplugs the stack from input and drawing.
    screenStack_.reset();
    xFileCloseAll();
}
