#pragma once
// The map screen's 100 ms slot: the selected stack's marker and the palette's colour cycling.
//
// Every fourth tick, while a stack is selected, the map screen is the top screen and the
// selected hex lies in the view, frame f of the marker (icons 50-52 of the icon sheet, keyed
// through the hex mask) is laid over the hex's picture and that hex is shown on the screen;
// f := (f + 1) mod 3. The frame is composed in a box of its own from the view bitmap, which
// itself is never drawn on: the view's cache stays true, and putting a hex back is a copy of
// the view bitmap. Whenever the marker last shown is no longer where it belongs (selection
// dropped or moved, view scrolled, a pop-up opened, animation switched off) its hex is put
// back from the view before anything else is drawn, so the marker leaves no trail. Every tick
// the palette's cycled run 235-239 turns one place; only the marker frames use those colours.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/view/mapSurfaces.h"

namespace tavik {

class MapView;

// The palette's cycled run.
inline constexpr int32_t cycledColourFirst = 235, cycledColourCount = 5;
// The marker's frames in the icon sheet.
inline constexpr int32_t markerFirstIcon = 50, markerFrameCount = 3;

class MarkerAnimation {
public:
    // The view bitmap and the icon sheet.
    std::function<PixelSurface(int32_t bitmapId)> surface;
    // Shows the hex of a 38 x 32 box on the screen, the box's top-left at screen point (x, y);
    // the screen outside the hex mask stays as it is.
    std::function<void(const PixelSurface& box, int32_t x, int32_t y)> show;
    // Turns the palette's entries first .. first + count - 1 one place.
    std::function<void(int32_t first, int32_t count)> rotateColours;

    // One 100 ms tick. `mapOnTop`: the map screen is the current screen (no pop-up over it).
    void tick(const GameModel& model, const MapView& view, bool mapOnTop);
    // The view was just copied to the screen (a redraw or a scroll): the frame last drawn goes
    // back over the selected hex at once, without waiting for the next fourth tick.
    void viewShown(const GameModel& model, const MapView& view, bool mapOnTop);
    // Switched off (the computer's turn), the marker's hex is put back when the map is on top.
    void setOn(bool on, bool mapOnTop);
    // The map screen opens: the frames start again from the first, nothing is on the screen.
    void restart();
    bool on() const { return on_; }
    int32_t frame() const { return frame_; }
    // Whether a marker is on the screen now, and its hex.
    bool shown() const { return shown_; }
    HexCoord shownHex() const { return shownHex_; }

private:
    // The hex's place in the view bitmap and on the screen.
    struct Place {
        int32_t bitmapX, bitmapY, screenX, screenY;
    };
    static Place placeOf(const MapView& view, int32_t col, int32_t row);
    bool drawable(const GameModel& model, const MapView& view, bool mapOnTop) const;
    void showFrame(const MapView& view, int32_t col, int32_t row, int32_t frame);
    void compose(const PixelSurface& viewBitmap, const Place& at, int32_t icon);
    void putBack();

    bool on_ = true;
    int32_t ticks_ = 0;   // 0-3
    int32_t frame_ = 0;   // 0-2
    bool shown_ = false;
    HexCoord shownHex_{0, 0};
    int32_t shownX_ = 0, shownY_ = 0;
    std::vector<uint8_t> box_;
};

// The program's animation, drawn by the map screen's 100 ms timer slot.
MarkerAnimation& programMarkerAnimation();
// The map screen's fast timer slot: one tick of the program's animation.
void onMarkerTick();
// The map screen installs its timer slots: the program's animation starts afresh.
void restartMarkerAnimation();
// The map screen copied its view to the screen.
void onMapViewShown();
// The computer opponent switches the marker off for its turn and on again after it.
void setMarkerAnimation(bool on);

} // namespace tavik
