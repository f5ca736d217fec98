/*
 * Reads a picture record, takes its size from the image cut it names, and draws that cut; a cut
 * that isn't found leaves a picture of size zero that draws nothing.
 */
#include "engine/controls/xcPicture.h"

#include "engine/controls/xcCut.h"
#include "engine/controls/xcScreen.h"

xcReadResult xcPicture::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    id_ = r.i32(0);
    visible_ = r.i32(12) != 0 ? 1 : 0;
    cutId_ = r.i32(16);
    int32_t w = 0, h = 0;
    const xcCut* cut = cutId_ != 0 ? xFindCut(cutId_) : nullptr;
    if (cut != nullptr)
        cut->xGetSize(w, h);
    else
        cutId_ = 0;
    setRect(r.i32(4), r.i32(8), w, h);
    return xcReadResult::Keep;
}

void xcPicture::xDraw() {
    xcScreenBusy busy;
    if (visible_ == 0) return;
    const xcCut* cut = cutId_ != 0 ? xFindCut(cutId_) : nullptr;
    if (cut != nullptr) {
        // Keyed pixels are not painted, so the backdrop must go down first or old pixels would
        // show through.
        if (cut->keyed != 0 && xScreenStack != nullptr) xScreenStack->xRedrawBackdrop(left_, top_, width_, height_);
        cut->xDraw(left_, top_, id_);
    }
    redraw_ = 0;
}
