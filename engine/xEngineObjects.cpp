#include "engine/xEngineObjects.h"

#include "engine/core/xcFile.h"
#include "engine/core/xcNet.h"
#include "engine/core/xcResFile.h"
#include "engine/core/xcTextTable.h"
#include "engine/xDrawObjects.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/media/xcMediaObjects.h"

xcResFile* xResFile = nullptr;
xcTextTable* xTextTable = nullptr;

xcEngineObjects::xcEngineObjects(const xcEngineParts& parts) {
    // 1: the file slots are plain storage of the file layer. 2 (with 5 and 15): the display
    // objects; they are told the resource file once it exists.
    if (parts.gameData) displayObjects_ = std::make_unique<xcDisplayObjects>(nullptr, parts.rasteriser);
    // 3: the screen stack, plugged into input and drawing at once.
    screenStack_ = std::make_unique<xcScreenStack>();
    xInstallScreenStack(screenStack_.get());
    vorn_ = std::make_unique<xcVorn>();
    xVorn = vorn_.get();
    xcVorn::xSetOpenStep(4, &xOpenAnimCursor);
    if (parts.gameData) {
        // 6: the session layer; the game starts it from NET.INI.
        net_ = std::make_unique<xcNet>();
        xNetSetGlobal(net_.get());
        resFile_ = std::make_unique<xcResFile>();
        xResFile = resFile_.get();
        screenStack_->xSetResFile(resFile_.get());
        displayObjects_->setResources(resFile_.get());
        xcVorn::xSetOpenStep(7, &xcEngineObjects::stepResourceFile);
        // 8 and 10: the media list and the sound device.
        mediaObjects_ = std::make_unique<xcMediaObjects>(parts.audio, resFile_.get());
    }
    timer_ = std::make_unique<xcTimer>();
    xTimer = timer_.get();
    input_ = std::make_unique<xcInput>();
    xInput = input_.get();
    if (parts.gameData) {
        textTable_ = std::make_unique<xcTextTable>();
        xTextTable = textTable_.get();
    }
    eventRing_ = std::make_unique<xcEventRing>();
    xEventRing = eventRing_.get();
    cutList_ = std::make_unique<xcCutList>();
    xCutList = cutList_.get();
    if (parts.gameData) xcVorn::xSetOpenStep(11, &xcEngineObjects::stepCuts);
    // 16-17 come with their parts.
}

xcEngineObjects::~xcEngineObjects() {
    // Reverse order. The cursor thread goes first: it reads the display and the blit
    // mutex until it is joined. Files the game left open are closed last, after everything
    // that could still write to them.
    xCloseAnimCursor();
    xcVorn::xSetOpenStep(4, nullptr);
    if (resFile_) {
        xcVorn::xSetOpenStep(7, nullptr);
        xcVorn::xSetOpenStep(11, nullptr);
    }
    // The screens go before the parts their handlers and elements use.
    if (screenStack_) {
        screenStack_->xCloseAllPopups();
        screenStack_->xCloseScreen();
    }
    xCutList = nullptr;
    cutList_.reset();
    xEventRing = nullptr;
    eventRing_.reset();
    xTextTable = nullptr;
    textTable_.reset();
    xInput = nullptr;
    input_.reset();
    timer_->xClose();
    xTimer = nullptr;
    timer_.reset();
    mediaObjects_.reset();
    if (resFile_) {
        screenStack_->xSetResFile(nullptr);
        if (displayObjects_) displayObjects_->setResources(nullptr);
        xResFile = nullptr;
        resFile_.reset();
    }
    if (net_) {
        xNetSetGlobal(nullptr);
        net_.reset();
    }
    xVorn = nullptr;
    vorn_.reset();
    // Unplugs the stack from input and drawing.
    screenStack_.reset();
    displayObjects_.reset();
    xFileCloseAll();
}

int32_t xcEngineObjects::stepResourceFile(xcVorn&, const char*) {
    return xResFile != nullptr ? xResFile->xOpen() : 1;
}

int32_t xcEngineObjects::stepCuts(xcVorn&, const char*) {
    if (xResFile == nullptr || xCutList == nullptr) return 1;
    return xCutList->xInit(*xResFile);
}
