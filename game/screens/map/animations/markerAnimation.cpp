#include "game/screens/map/animations/markerAnimation.h"

#include "engine/display/xDrawScreen.h"
#include "engine/display/xcPalette.h"
#include "game/model/session/gameSession.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"

namespace tavik {

namespace {

constexpr int32_t kTicksPerFrame = 4;

// Screen point of the view bitmap's pixel (x, y): the visible part starts at the view's corner.
constexpr int32_t screenXOf(int32_t bitmapX) { return bitmapX - viewBitmapVisibleX + mapViewScreenX; }
constexpr int32_t screenYOf(int32_t bitmapY) { return bitmapY - viewBitmapVisibleY + mapViewScreenY; }

} // namespace

MarkerAnimation::Place MarkerAnimation::placeOf(const MapView& view, int32_t col, int32_t row) {
    // Hex (col, row) sits in cache slot (col - origin + 2, row - origin + 2) of the view bitmap.
    const int32_t bx = (col - view.originCol() + 2) * hexColumnPitch;
    const int32_t by = (row - view.originRow() + 2) * hexRowPitch + ((col & 1) == 0 ? 16 : 0);
    return {bx, by, screenXOf(bx), screenYOf(by)};
}

void MarkerAnimation::compose(const PixelSurface& viewBitmap, const Place& at, int32_t icon) {
    box_.assign(static_cast<size_t>(hexBoxWidth * hexBoxHeight), mapKeyColour);
    const PixelSurface box{box_.data(), hexBoxWidth, hexBoxHeight, hexBoxWidth};
    copyHex(viewBitmap, at.bitmapX, at.bitmapY, box, 0, 0, CopyMode::opaque);
    if (icon >= 0 && surface) {
        const PixelSurface icons = surface(mapBitmap::icons);
        copyHex(icons, (icon % 16) * hexBoxWidth, (icon / 16) * hexBoxHeight, box, 0, 0, CopyMode::keyed);
    }
}

void MarkerAnimation::putBack() {
    shown_ = false;
    if (!surface || !show) return;
    const PixelSurface viewBitmap = surface(mapBitmap::view);
    if (!viewBitmap.valid()) return;
    // The screen shows the view bitmap's visible part: the same place of the bitmap holds what
    // belongs there now, whatever hex that is after a scroll.
    const Place at{shownX_ - mapViewScreenX + viewBitmapVisibleX, shownY_ - mapViewScreenY + viewBitmapVisibleY, shownX_,
                   shownY_};
    compose(viewBitmap, at, -1);
    show(PixelSurface{box_.data(), hexBoxWidth, hexBoxHeight, hexBoxWidth}, at.screenX, at.screenY);
}

bool MarkerAnimation::drawable(const GameModel& model, const MapView& view, bool mapOnTop) const {
    return on_ && mapOnTop && model.order.selectionActive != 0 && view.hexInView(model.order.hexX, model.order.hexY, false);
}

void MarkerAnimation::showFrame(const MapView& view, int32_t col, int32_t row, int32_t frame) {
    const PixelSurface viewBitmap = surface ? surface(mapBitmap::view) : PixelSurface{};
    if (!viewBitmap.valid() || !show) return;
    const Place at = placeOf(view, col, row);
    compose(viewBitmap, at, markerFirstIcon + frame);
    show(PixelSurface{box_.data(), hexBoxWidth, hexBoxHeight, hexBoxWidth}, at.screenX, at.screenY);
    shown_ = true;
    shownHex_ = {col, row};
    shownX_ = at.screenX;
    shownY_ = at.screenY;
}

void MarkerAnimation::tick(const GameModel& model, const MapView& view, bool mapOnTop) {
    const int32_t col = model.order.hexX, row = model.order.hexY;
    const bool canDraw = drawable(model, view, mapOnTop);
    if (shown_) {
        const Place here = placeOf(view, col, row);
        const bool stale = !canDraw || !(shownHex_ == HexCoord{col, row}) || here.screenX != shownX_ || here.screenY != shownY_;
        // Under a pop-up the screen is not ours: the view is shown again when it closes.
        if (stale && mapOnTop) putBack();
        else if (stale) shown_ = false;
    }
    if (on_ && ++ticks_ >= kTicksPerFrame) {
        ticks_ = 0;
        if (canDraw) {
            showFrame(view, col, row, frame_);
            frame_ = (frame_ + 1) % markerFrameCount;
        }
    }
    if (rotateColours) rotateColours(cycledColourFirst, cycledColourCount);
}

void MarkerAnimation::viewShown(const GameModel& model, const MapView& view, bool mapOnTop) {
    // The copy covered whatever marker was on the screen.
    shown_ = false;
    if (drawable(model, view, mapOnTop))
        showFrame(view, model.order.hexX, model.order.hexY, (frame_ + markerFrameCount - 1) % markerFrameCount);
}

void MarkerAnimation::restart() {
    ticks_ = 0;
    frame_ = 0;
    shown_ = false;
}

void MarkerAnimation::setOn(bool on, bool mapOnTop) {
    on_ = on;
    ticks_ = 0;
    if (!on && shown_) {
        if (mapOnTop) putBack();
        else shown_ = false;
    }
}

// ---- the program's animation ---------------------------------------------------------------

namespace {

// The hex of the box goes straight to the screen: every pixel inside the mask, whatever its
// colour, and nothing of the corners, which belong to the neighbours.
void showOnScreen(const PixelSurface& box, int32_t x, int32_t y) {
    xcScreenWrite write(x, y, box.width, box.height);
    if (!write.ok()) return;
    const xcScreenSurface& screen = write.surface();
    for (int32_t j = 0; j < box.height; ++j) {
        const int32_t sy = y + j;
        if (sy < 0 || sy >= screen.height) continue;
        for (int32_t i = 0; i < box.width; ++i) {
            const int32_t sx = x + i;
            if (sx < 0 || sx >= screen.width || !inHexMask(i, j)) continue;
            screen.pixels[static_cast<size_t>(sy) * static_cast<size_t>(screen.pitch) + static_cast<size_t>(sx)] = box.row(j)[i];
        }
    }
}

} // namespace

MarkerAnimation& programMarkerAnimation() {
    static MarkerAnimation animation = [] {
        MarkerAnimation a;
        a.surface = engineBitmapSurface;
        a.show = showOnScreen;
        a.rotateColours = [](int32_t first, int32_t count) {
            if (xPalette != nullptr) xPalette->xRotate(first, count);
        };
        return a;
    }();
    return animation;
}

void onMarkerTick() {
    programMarkerAnimation().tick(gameSession().model(), mapScreenView(), mapScreenIsTop());
}

void restartMarkerAnimation() { programMarkerAnimation().restart(); }

void onMapViewShown() { programMarkerAnimation().viewShown(gameSession().model(), mapScreenView(), mapScreenIsTop()); }

namespace {
// Every copy of the view to the screen covers the marker; the services call back here after
// each one, for as long as this animation is part of the program.
[[maybe_unused]] const bool gFollowsViewCopies = (setAfterMapViewShown(&onMapViewShown), true);
} // namespace

void setMarkerAnimation(bool on) { programMarkerAnimation().setOn(on, mapScreenIsTop()); }

} // namespace tavik
