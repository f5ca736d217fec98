// Feeds arbitrary bytes to the element loader as the element stream of a base screen (the
// first byte is the record count), then drives what the player could: draws, presses on
// lists and bars, held parts on ticks, keys and the closing of the screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/xcResFile.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcCut.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "fuzz/vorn_core/fuzzFileSupport.h"
#include "fuzz/vorn_engine/headlessScreen.h"

namespace {

void put(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    vorn::res::writeInt32(b, v);
    out.insert(out.end(), b, b + 4);
}

void section(std::vector<uint8_t>& out, int32_t type, int32_t subtype, int32_t count, int32_t entrySize,
             const uint8_t* data, size_t size) {
    put(out, type);
    put(out, subtype);
    put(out, count);
    put(out, entrySize);
    put(out, static_cast<int32_t>(size));
    out.insert(out.end(), data, data + size);
}

void celDraw(int32_t, int32_t, int32_t, int32_t) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    std::vector<uint8_t> file(xk_RES_SIGNATURE, xk_RES_SIGNATURE + xk_RES_SIGNATURE_SIZE);
    uint8_t screens[2 * xk_RES_SCREEN_ENTRY_SIZE] = {};
    xcResScreenEntry{1, 0, 1, 640, 480}.xEncode(screens + xk_RES_SCREEN_ENTRY_SIZE);
    section(file, xk_RES_SCREENS, 0, 2, xk_RES_SCREEN_ENTRY_SIZE, screens, sizeof screens);
    section(file, xk_RES_ELEMENTS, 1, data[0], 0, data + 1, size - 1);
    vorn::fuzz::writeInput("DATA/TAVIK.RES", file.data(), file.size());

    static vorn::headless::EngineScreen canvas;
    xcBmapList bitmaps;
    xBmapList = &bitmaps;
    xcBmap& art = bitmaps.xAdd(3, "None", 0, 1, 64, 64, 0);
    art.xLoad(0);
    xcCutList cuts;
    xCutList = &cuts;
    cuts.xAdd(xcCut{1, 0, 0, 16, 16, 0, 0, 3});
    cuts.xAdd(xcCut{2, 8, 8, 40, 12, 1, 0, 3});
    cuts.xAdd(xcCut{3, 0, 0, 10, 10, 0, 1, 0});
    cuts.xAdd(xcCut{4, 60, 60, 30, 30, 0, 0, 3}); // partly outside its bitmap
    xcEventRing ring;
    xEventRing = &ring;
    xcInput input;
    xInput = &input;
    {
        xcResFile res;
        res.xSetName("DATA\\TAVIK.RES");
        if (res.xOpen() == 0) {
            xcScreenStack stack;
            xInstallScreenStack(&stack);
            stack.xSetResFile(&res);
            if (stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, celDraw) == 0) {
                xcElementList* top = stack.xTop();
                for (size_t i = 0; top != nullptr && i < top->xElementCount(); ++i) {
                    xcElement* e = top->xElementAt(i);
                    if (auto* list = dynamic_cast<xcTextList*>(e)) {
                        for (int k = 0; k < 40; ++k) list->xAddItem("row");
                    } else if (auto* pictures = dynamic_cast<xcPictureList*>(e)) {
                        for (int k = 0; k < 40; ++k) pictures->xAddItem();
                    }
                    if (auto* control = dynamic_cast<xcInputControl*>(e)) control->xSetState(static_cast<int32_t>(i % 4));
                    const int32_t cx = e->xLeft() + 2, cy = e->xTop() + 2;
                    xListPress(cx, cy, (i & 1) != 0, (i & 2) != 0);
                    if (xScrollPress(cx, cy)) {
                        for (int t = 0; t < 4; ++t) xScrollRepeat();
                        xScrollDrag(cx + 30, cy + 30);
                        xScrollRelease(cx, cy);
                    }
                    input.xLButtonDown(cx, cy, 1);
                    input.xLButtonUp(cx, cy, 0);
                }
                stack.xMarkAll();
                stack.xDrawDirty();
                for (int32_t key : {9, 8, int32_t{'5'}, int32_t{'a'}, 27, int32_t{xk_KEY_END}, int32_t{xk_KEY_PAGEDOWN}, int32_t{xk_KEY_UP}, int32_t{xk_KEY_LEFT}})
                    xKeyInput(key);
                stack.xRepaintLevel(0);
            }
            stack.xCloseScreen();
            xScrollRepeat();
            xInstallScreenStack(nullptr);
        }
    }
    xInput = nullptr;
    xEventRing = nullptr;
    xCutList = nullptr;
    xBmapList = nullptr;
    return 0;
}
