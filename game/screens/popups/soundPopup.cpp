/*
 * Runs the sound settings pop-up directly on the shared options record, so a change takes hold
 * there while the pop-up is still open. openSoundScreen copies the record first; Cancel writes the
 * four sound settings back from that copy, while OK saves the record and compares it with the copy
 * to decide whether the CD music stops or restarts. Drags pass through moveSlider, which turns a
 * pixel position into a level and applies it. Lamps and sliders are painted by hand and remember
 * what they last showed, and they are drawn only while the pop-up is on top.
 */
#include "game/screens/popups/soundPopup.h"

#include "engine/core/xDebug.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/musicService.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace soundControl;

// Bitmap 125: track 1,93 (128 x 32), knob 1,127 (15 x 22, keyed), scales 154,106 / 154,116.
constexpr int32_t kSliderSheet = 125;
constexpr int32_t kTrackX = 1, kTrackY = 93, kTrackWidth = 128, kTrackHeight = 32;
constexpr int32_t kKnobX = 1, kKnobY = 127, kKnobWidth = 15, kKnobHeight = 22;
constexpr int32_t kScaleX = 154, kEffectsScaleY = 106, kMusicScaleY = 116, kScaleWidth = 112, kScaleHeight = 9;
// Seven pixels make a level: position 4 gives level 0 and position 109 gives 15.
constexpr int32_t kMinPosition = 4, kMaxPosition = 109, kPositionsPerLevel = 7;
// Lamps: the panel sheet's 17 x 17 pictures, left of the two buttons.
constexpr int32_t kLampSheet = 17, kLampLitX = 322, kLampUnlitX = 340, kLampY = 181, kLampSize = 17, kLampX = 16;
constexpr int32_t kEffectsButtonY = 44, kMusicButtonY = 150;

// Lives for one opening: openSoundScreen replaces it whole, so neither positions nor the copy of
// the settings carry over.
struct SoundState {
    ::gameOptions openedWith;
    // The position is kept beside the level because it is finer: 70 and 76 are both level 10, and
    // a redraw must leave the knob where it was dropped.
    int32_t position[2] = {-1, -1};  // effects, music; -1 not drawn yet
    // -1 equals neither off (0) nor on (1), so the first drawing paints both lamps.
    int16_t lampShown[2] = {-1, -1};
};
SoundState gSound;

// False also while another screen covers the pop-up, which keeps the drawing below from painting
// over that screen.
bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupSound);
}

// The knob over the track at a position; a slider not placed yet starts at its level.
void drawSlider(int which, int32_t position) {
    xcBmap* sheet = xFindBmap(kSliderSheet);
    if (sheet == nullptr || !isTop()) return;
    const int32_t y = which == 0 ? kEffectsSliderY : kMusicSliderY;
    sheet->xBlitScr(kScaleX, which == 0 ? kEffectsScaleY : kMusicScaleY, kScaleWidth, kScaleHeight, kSliderX + 8, y - 12);
    // Blitting the whole track wipes the knob's old picture, so it must come before the knob.
    sheet->xBlitScr(kTrackX, kTrackY, kTrackWidth, kTrackHeight, kSliderX, y);
    // A slider placed from level 0 has position 0, which is drawn at 4 so that the knob stays on
    // its track.
    const int32_t at = position < kMinPosition ? kMinPosition : position > kMaxPosition ? kMaxPosition : position;
    sheet->xTransScr(kKnobX, kKnobY, kKnobWidth, kKnobHeight, kSliderX + at - 3, y + 5);
}

// With `all` false a lamp is repainted only if its setting changed since it was last drawn; a full
// redraw passes true, because the lamps' pictures may be gone from the screen.
void drawLamps(bool all) {
    xcBmap* sheet = xFindBmap(kLampSheet);
    if (sheet == nullptr || !isTop()) return;
    // Reduces any nonzero setting to 1 so that it compares properly with lampShown.
    const int16_t values[2] = {static_cast<int16_t>(optionsRecord().effectsOn != 0),
                               static_cast<int16_t>(optionsRecord().musicOn != 0)};
    for (int i = 0; i < 2; ++i) {
        if (!all && gSound.lampShown[i] == values[i]) continue;
        gSound.lampShown[i] = values[i];
        sheet->xTransScr(values[i] != 0 ? kLampLitX : kLampUnlitX, kLampY, kLampSize, kLampSize, kLampX,
                        (i == 0 ? kEffectsButtonY : kMusicButtonY) + 3);
    }
}

void drawSliders() {
    const ::gameOptions& o = optionsRecord();
    for (int i = 0; i < 2; ++i) {
        // Only a slider not placed yet takes its position from the level: level 10 starts at 70,
        // and 70 / 7 gives 10 again.
        if (gSound.position[i] < 0) gSound.position[i] = (i == 0 ? o.effectsVolume : o.musicVolume) * kPositionsPerLevel;
        drawSlider(i, gSound.position[i]);
    }
}

void moveSlider(const xcEvent& event) {
    const int which = event.code == effectsSlider ? 0 : 1;
    int32_t position = event.x2;
    position = position < kMinPosition ? kMinPosition : position > kMaxPosition ? kMaxPosition : position;
    // Compared after clamping, so dragging on beyond either end does not redraw or restart the
    // sample effect.
    if (position == gSound.position[which]) return;
    gSound.position[which] = position;
    drawSlider(which, position);
    ::gameOptions& o = optionsRecord();
    if (which == 0) {
        o.effectsVolume = sliderLevel(position);
        // The level must be in the record and applied before the sample plays, or the sample would
        // be heard at the old volume.
        applyVolumes();
        // The new level is heard at once.
        stopRandomEffect();
        playRandomEffect();
    } else {
        o.musicVolume = sliderLevel(position);
        applyVolumes();
    }
    xScreenStack->xDrawDirty();
}

void close() {
    if (isTop()) xScreenStack->xClosePopup();
}

} // namespace

int16_t sliderLevel(int32_t position) {
    // Division rounds down, so positions 7 to 13 are all level 1.
    const int32_t level = position / kPositionsPerLevel;
    return static_cast<int16_t>(level < 0 ? 0 : level > kMaxVolumeLevel ? kMaxVolumeLevel : level);
}

void openSoundScreen() {
    // Opening it again while it is on top does nothing; otherwise the copy that Cancel relies on
    // would be replaced by settings already changed.
    if (xScreenStack == nullptr || isTop()) return;
    gSound = SoundState{};
    // Taken before the pop-up opens, while the record still holds the settings to go back to.
    gSound.openedWith = optionsRecord();
    if (xScreenStack->xOpenPopup(ids::popupSound, soundPopupEvent, soundPopupRedraw, setPointerForControls, soundPopupPhase,
                                 nullptr) != 0) {
        xDebugPrintf(0, "sound: the pop-up did not open\n");
        return;
    }
    soundPopupRedraw(nullptr);
}

bool soundPopupIsOpen() { return isTop(); }

int16_t soundPopupEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    ::gameOptions& o = optionsRecord();
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (event->code) {
        case cancel: {
            stopRandomEffect();
            const ::gameOptions was = gSound.openedWith;
            // Just these four fields are put back, so the record's other options are not touched.
            o.musicVolume = was.musicVolume;
            o.effectsVolume = was.effectsVolume;
            o.effectsOn = was.effectsOn;
            o.musicOn = was.musicOn;
            applyVolumes();
            close();
            return 0;
        }
        case ok: {
            stopRandomEffect();
            saveOptions();
            // The music is switched here and not when its button is clicked, so Cancel has nothing
            // to restart. If it was on before and still is, it plays on undisturbed.
            const bool wasOn = gSound.openedWith.musicOn != 0;
            const bool isOn = o.musicOn != 0;
            close();
            if (wasOn && !isOn) stopCdMusic();
            if (!wasOn && isOn) restartCdMusic();
            return 0;
        }
        // A click flips the setting in the record; drawLamps below then repaints the lamp that
        // differs.
        case effectsOn: o.effectsOn = o.effectsOn != 0 ? 0 : 1; break;
        case musicOn: o.musicOn = o.musicOn != 0 ? 0 : 1; break;
        default: break;
        }
        drawLamps(false);
        break;
    case xk_EVENT_DRAG_START:
    case xk_EVENT_DRAG:
    case xk_EVENT_DRAG_END:
        if (event->code != effectsSlider && event->code != musicSlider) break;
        // The right button, Ctrl or Shift asks for the slider's help instead.
        if (event->flags != 0) {
            // Help is opened at the start of the drag alone; the rest of the same drag is
            // swallowed and does not move the slider.
            if (event->kind == xk_EVENT_DRAG_START) showControlHelp(event);
            break;
        }
        moveSlider(*event);
        break;
    default: popupCommonEvent(event); break;
    }
    return 0;
}

void soundPopupRedraw(xcElementList*) {
    if (!isTop()) return;
    for (int32_t id : {cancel, ok, effectsSlider, musicSlider, effectsOn, musicOn}) xControlSetState(id, 0);
    // The controls are drawn first, and the lamps and sliders are then painted over the result.
    xScreenStack->xDrawDirty();
    drawLamps(true);
    drawSliders();
}

void soundPopupPhase(int32_t phase) {
    if (phase == xk_PHASE_LOADED && xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
    // Changes made while the pop-up was covered were not drawn, so everything is painted again
    // once it is on top.
    if (phase == xk_PHASE_UNCOVERED) soundPopupRedraw(nullptr);
}

} // namespace tavik::screens
