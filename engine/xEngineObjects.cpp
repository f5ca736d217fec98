#include "engine/xEngineObjects.h"

#include "engine/core/xcFile.h"

xcEngineObjects::xcEngineObjects() {
    // 1-3: the file slots are plain storage of the file layer; the bitmap list and the
    // screen stack come with their parts.
    vorn_ = std::make_unique<xcVorn>();
    xVorn = vorn_.get();
    // 5-17 come with their parts.
}

xcEngineObjects::~xcEngineObjects() {
    // Reverse order. Files the game left open are closed last, after everything that
    // could still write to them.
    xVorn = nullptr;
    vorn_.reset();
    xFileCloseAll();
}
