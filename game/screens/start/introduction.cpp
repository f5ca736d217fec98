/*
 * Plays the start-up introduction as a fixed chain of steps, each drawing its pictures, fading the
 * palette and waiting. VornMovie fills the shared state gIntro, opens the base screen and has
 * runSequence call the steps; their order matters, because a step may draw under the black palette
 * or over the picture the step before it left. Waits and fades go through pump, which drains the
 * input, and a click, a key or a close request there sets one skip flag. With it set, waits, fades
 * and plays do nothing, so the chain unwinds quickly to the common clean-up in VornMovie.
 */
#include "game/screens/start/introduction.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/input/xcAnimCursor.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/media/xcDigi.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/media/xcMultimedia.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"
#include "platform/os/clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace tavik::screens {

namespace {

// The film's frames are bitmaps 65 to 95, so a frame's id is kFirstFilmFrame plus its number from
// 0 to 30.
constexpr int32_t kLogo = 62, kLogoStrip = 63, kPublisher = 122, kPrologueBackdrop = 96, kPrologueText = 97;
constexpr int32_t kCover = 98, kTitle = 99, kFirstFilmFrame = 65, kFilmFrames = 31;
// The range a skip unloads. It takes in the pictures of all the steps but the publisher's, 122,
// which stopIntroMedia names by itself; a new picture outside the range has to be added there too.
constexpr int32_t kFirstIntroBitmap = 62, kLastIntroBitmap = 117;
constexpr int32_t kMusicFirst = 30, kMusicSecond = 33;
constexpr int32_t kFirstFaded = 10, kEndFaded = 244; // entries 10-243
// Longest sleep of a single pass, in milliseconds. It bounds how long a click can go unnoticed
// during a wait.
constexpr uint32_t kPassMs = 10;

// State of one run, set up again by VornMovie at each start. setSkip raises `skip` and `skipped`
// together: the steps test the first, and introductionSkipped reports the second after the run.
struct IntroState {
    bool running = false;
    bool skip = false;
    bool skipped = false;
    IntroBand band;
    std::set<int32_t> media; // the items in use, stopped by a skip
    std::unique_ptr<xcBmap> scrollBuffer;
};
IntroState gIntro;

// The waits read the platform's own clock when there is one, so deadlines and pumping follow the
// same time; without a platform the current clock serves.
vorn::os::Clock& engineClock() {
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) return xVorn->xGetPlatform()->clock();
    return vorn::os::currentClock();
}

bool endsIntroduction(int32_t kind) {
    return kind == xk_EVENT_KEY || kind == xk_EVENT_LBUTTON || kind == xk_EVENT_DRAG_START;
}

void stopIntroMedia();

// Only the first reason counts and is logged; later calls return at once. The flag is set before
// the media stop, so play refuses to start anything new from then on. The pictures are unloaded
// here too, which is why drawing code tests xIsLoaded after any wait.
void setSkip(const char* why) {
    if (gIntro.skip) return;
    gIntro.skip = true;
    gIntro.skipped = true;
    xDebugPrintf(0, "VornMovie: %s, the introduction ends\n", why);
    // Nothing of the introduction goes on sounding while the steps wind up.
    stopIntroMedia();
}

// One pass of the UI thread: a waiting window message is handled (the window is presented, a
// close request is seen), else it sleeps up to `ms` and the media service runs.
void pump(uint32_t ms) {
    // Without a window no input could ever arrive to end the introduction, so it ends itself.
    if (xVorn == nullptr || xVorn->xGetPlatform() == nullptr) {
        setSkip("there is no window");
        return;
    }
    xVorn->xPumpWait(0, static_cast<int32_t>(ms));
    // The queue is emptied on every pass, and events that do not end the introduction are dropped.
    // None is left over for the screen that follows.
    while (const std::optional<xcEvent> event = xTakeEvent())
        if (endsIntroduction(event->kind)) setSkip("a click or a key");
    if (xVorn->xQuitSeen()) setSkip("the window is closing");
}

// n units of 10 ms, ended early by a skip.
void waitUntil(uint64_t deadline) {
    // The deadline is a point in time, not a length, so whatever a step spent drawing after it
    // took the deadline is already counted. With 4 ms left the last pass sleeps up to 4 ms instead
    // of 10; a deadline already past returns without pumping.
    vorn::os::Clock& clock = engineClock();
    while (!gIntro.skip) {
        const uint64_t now = clock.nowMs64();
        if (now >= deadline) return;
        pump(static_cast<uint32_t>(std::min<uint64_t>(deadline - now, kPassMs)));
    }
}
// For example, 450 units are 4500 ms from now.
void waitUnits(int32_t units) { waitUntil(engineClock().nowMs64() + static_cast<uint64_t>(units) * 10u); }

// The wait between the steps of a fade: skipped, a fade runs to its end at once.
void fadeWait(int32_t ms) {
    if (gIntro.skip) return;
    const uint64_t end = engineClock().nowMs64() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
    // The body runs at least once, so even a fade with no delay between its steps pumps messages
    // and can be skipped. A negative delay counts as 0.
    do pump(static_cast<uint32_t>(std::min<uint64_t>(kPassMs, ms < 0 ? 0 : static_cast<uint64_t>(ms))));
    while (!gIntro.skip && engineClock().nowMs64() < end);
}

// Fades entries 10 to 243 towards a palette file; the entries outside that range keep their
// colours. The fade blocks until it is done, since its waits run through fadeWait.
void fadeTo(const char* palette, int32_t delay, int32_t direction) {
    if (xPalette != nullptr && !gIntro.skip) xPalette->xFadeToFile(palette, 0, delay, direction, kFirstFaded, kEndFaded);
}
// With `wholePalette` all 256 entries go black, otherwise just 10 to 243. Steps use this to hide
// the old picture, draw the next one unseen and then fade it in.
void fadeToBlack(int32_t delay, bool wholePalette) {
    if (xPalette == nullptr || gIntro.skip) return;
    const uint8_t black[768] = {};
    xPalette->xSmoothFade(black, delay, -1, wholePalette ? 0 : kFirstFaded, wholePalette ? 256 : kEndFaded);
}
void loadPalette(const char* palette) {
    if (xPalette != nullptr && !gIntro.skip) xPalette->xLoad(palette, 0);
}

void fillScreen(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (xDisplay != nullptr) xDisplay->xFillAbs(x, y, w, h, 0);
}
void clearBand() { fillScreen(gIntro.band.x(), gIntro.band.y(), kBandWidth, kBandHeight); }
// Rows 0-99 of the picture: whatever a tall picture left above the band.
void clearAboveBand() { fillScreen(gIntro.band.pictureX, gIntro.band.pictureY, kBandWidth, 100); }
// The whole 640 x 480 picture: the prologue's backdrop also covers the rows around the band.
void clearPicture() { fillScreen(gIntro.band.pictureX, gIntro.band.pictureY, kBandWidth, 480); }

// Loads a bitmap of the introduction; false (logged under the step's name) when it is missing
// or cannot be read.
bool loadBitmap(const char* step, int32_t id) {
    xcBmap* bitmap = xFindBmap(id);
    if (bitmap == nullptr) {
        xDebugPrintf(0, "%s: can't GETBM %d\n", step, static_cast<int>(id));
        return false;
    }
    const int16_t error = bitmap->xLoad();
    if (error != 0) {
        xDebugPrintf(0, "%s: can't xLoad %d, error %d\n", step, static_cast<int>(id), static_cast<int>(error));
        return false;
    }
    return true;
}
// An id that is not in the bitmap list is passed over, so clean-up can walk whole id ranges.
void unloadBitmap(int32_t id) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xUnload();
}

// A copy into the band, clipped to it.
void drawInBand(int32_t id, BandCopy copy, bool keyed) {
    // Positions are relative to the band and the band's origin is added last. A missing or
    // unloaded bitmap, or a copy clipped to nothing, draws nothing, so a step goes on without its
    // picture.
    xcBmap* bitmap = xFindBmap(id);
    const BandCopy c = clipToBand(copy);
    if (bitmap == nullptr || !bitmap->xIsLoaded() || c.width <= 0 || c.height <= 0) return;
    bitmap->xDrawScr(c.sourceX, c.sourceY, c.width, c.height, gIntro.band.x() + c.bandX, gIntro.band.y() + c.bandY, keyed);
}
// A band picture whole (at most the band's rows).
void drawPicture(int32_t id, bool keyed) {
    xcBmap* bitmap = xFindBmap(id);
    if (bitmap == nullptr) return;
    drawInBand(id, {0, 0, bitmap->xGetWidth(), std::min(bitmap->xGetHeight(), kBandHeight), 0, 0}, keyed);
}

xcMultimedia* mediaItem(int32_t id) { return xMediaList != nullptr ? xMediaList->xFind(id) : nullptr; }
void remember(int32_t id) { gIntro.media.insert(id); }
// Answers true only when the item was found and started. Id 0 stands for "no sound" in the step
// tables. The id is remembered before the item starts, so that a skip can stop it.
bool play(int32_t id) {
    if (gIntro.skip || id == 0) return false;
    remember(id);
    xcMultimedia* item = mediaItem(id);
    if (item == nullptr) return false;
    item->xPlay();
    return true;
}

// Runs on a skip and again at the end of the sequence; the xIsPlaying test keeps a repeated call
// from stopping an item twice. Items are found only through gIntro.media, so a sound started by
// any way other than play must be remembered first.
void stopIntroMedia() {
    for (int32_t id = kFirstIntroBitmap; id <= kLastIntroBitmap; ++id) unloadBitmap(id);
    unloadBitmap(kPublisher);
    for (int32_t id : gIntro.media)
        if (xcMultimedia* item = mediaItem(id); item != nullptr && item->xIsPlaying()) item->xStop();
}

// ---- the steps -----------------------------------------------------------------------------

void tankPreload() {
    xDebugPrintf(0, "tankPreload:\n");
    // All 31 frames are read before the first picture, so the film later runs without disc pauses
    // between frames. The pump after each frame lets a click end the loading as well.
    for (int32_t frame = 0; frame < kFilmFrames && !gIntro.skip; ++frame) {
        loadBitmap("tankPreload", kFirstFilmFrame + frame);
        // The music streams on while the frames load.
        pump(0);
    }
}

// Shows the publisher's picture and then the logo. Each is drawn while the palette is black and
// appears through the fade after it.
void doIntro() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doIntro:\n");
    for (int32_t id : {kLogo, kLogoStrip, kPublisher}) loadBitmap("doIntro", id);
    if (!play(31)) xDebugPrintf(0, "doIntro: snd failed to load\n");
    loadPalette("res/black.pal");
    drawPicture(kPublisher, false);
    fadeTo("res/cvx.pal", 10, 1);
    waitUnits(450);
    fadeToBlack(10, false);
    clearBand();
    waitUnits(200);
    drawPicture(kLogo, false);
    fadeTo("res/logo.pal", 10, 1);
    // Taken once the logo has faded in, and kept for the whole animation: 4.5 s of rest, five
    // frames of 100 ms, and the remainder of the 7 s, about 2 s, in the waitUntil below.
    const uint64_t deadline = engineClock().nowMs64() + 7000;
    waitUnits(450);
    if (!gIntro.skip) {
        // This sound is started panned and not through play, so it has to be remembered by hand.
        remember(32);
        if (auto* sound = dynamic_cast<xcDigi*>(mediaItem(32))) sound->xPlayPanned(-2000, 0);
    }
    // The logo builds up in five frames at the place it takes in the logo picture (its top two
    // rows lie above the band and are left out), then the picture's own pixels come back there.
    for (int32_t k = 0; k < 5 && !gIntro.skip; ++k) {
        // Frame k is the 60 x 60 tile at column 60 * k of the strip, so k = 3 starts at column
        // 180. Band row -2 makes clipToBand start at source row 2 and leave 58 rows.
        drawInBand(kLogoStrip, {60 * k, 0, 60, 60, 303, -2}, true);
        waitUnits(10);
    }
    drawInBand(kLogo, {303, -2, 60, 60, 303, -2}, false);
    waitUntil(deadline);
    // The whole palette goes black here, so the cover can be drawn unseen in the step after the
    // next.
    fadeToBlack(5, true);
    for (int32_t id : {kLogo, kLogoStrip, kPublisher}) unloadBitmap(id);
    clearBand();
}

// Split from doScrollingTextRun so that the loading happens before the cover and the prologue can
// follow the cover without a pause.
void doScrollingTextPrepare() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doScrollingText:\n");
    remember(34);
    remember(35);
    loadBitmap("doScrollingText", kPrologueBackdrop);
    loadBitmap("doScrollingText", kPrologueText);
    // The buffer is kept for the run and released by VornMovie. It is one pixel wider than the
    // backdrop and one row taller than the band.
    if (!gIntro.scrollBuffer) {
        gIntro.scrollBuffer = std::make_unique<xcBmap>();
        const xcBmap* backdrop = xFindBmap(kPrologueBackdrop);
        gIntro.scrollBuffer->xCreateBlank((backdrop != nullptr ? backdrop->xGetWidth() : kBandWidth) + 1, kBandHeight + 1);
    }
}

// Builds each frame in the buffer, first the backdrop and then the text, and copies it to the
// screen in one go, so the bare backdrop never flashes through. The text moves one row every 110
// ms.
void doScrollingTextRun() {
    if (gIntro.skip) return;
    xcBmap* backdrop = xFindBmap(kPrologueBackdrop);
    xcBmap* text = xFindBmap(kPrologueText);
    xcBmap* buffer = gIntro.scrollBuffer.get();
    // The loop needs both pictures and a loaded buffer; if one is missing it is left out and the
    // step goes straight on to its closing wait and fade.
    const bool ready = backdrop != nullptr && backdrop->xIsLoaded() && text != nullptr && text->xIsLoaded() &&
                       buffer != nullptr && buffer->xLoad() == 0;
    if (backdrop != nullptr && backdrop->xIsLoaded())
        backdrop->xBlitScrAbs(0, 0, backdrop->xGetWidth(), backdrop->xGetHeight(), gIntro.band.pictureX, gIntro.band.pictureY);
    play(34);
    vorn::os::Clock& clock = engineClock();
    for (int32_t frame = 0; ready && !gIntro.skip; ++frame) {
        const uint64_t deadline = clock.nowMs64() + 110;
        // Source row 101 is the backdrop's row at the top of the band, so the buffer's copy lines
        // up with the whole backdrop drawn above.
        backdrop->xBlit(0, 101, std::min(backdrop->xGetWidth(), kBandWidth), kBandHeight, *buffer, 0, 0);
        const ScrollFrame f = scrollFrame(frame, text->xGetHeight());
        // The text starts 30 pixels in and is at most 610 wide, which ends it at the band's right
        // edge.
        if (f.rows > 0) text->xTransBlit(0, f.textRow, std::min(text->xGetWidth(), kBandWidth - 30), f.rows, *buffer, 30, f.bandRow);
        buffer->xBlitScrAbs(0, 0, kBandWidth, kBandHeight, gIntro.band.x(), gIntro.band.y());
        // The palette is still black from the cover, so the first frame is drawn before the fade
        // uncovers it.
        if (frame == 0) fadeTo("res/grey.pal", 5, -1);
        // Tested after the copy, so the last frame stays on the screen through the wait below.
        if (scrollDone(frame, text->xGetHeight())) break;
        waitUntil(deadline);
    }
    unloadBitmap(kPrologueBackdrop);
    unloadBitmap(kPrologueText);
    waitUnits(825);
    play(35);
    fadeToBlack(6, true);
    clearPicture();
}

// Relies on the black palette that doIntro leaves, and leaves the whole palette black for the
// prologue. A cover that does not load skips the step and the palette stays black.
void doCover() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doCover:\n");
    if (!loadBitmap("doCover", kCover)) return;
    drawPicture(kCover, false);
    fadeTo("res/cover.pal", 2, 1);
    waitUnits(50);
    if (xPalette != nullptr && !gIntro.skip) xPalette->xFadeToGrey(30, kFirstFaded, kEndFaded);
    fadeToBlack(4, true);
    unloadBitmap(kCover);
}

// Plays the frames that tankPreload read, at 150 ms each, over the prologue's backdrop, which is
// loaded again because the prologue released it.
void doTankMovie() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doTankMovie:\n");
    remember(36);
    remember(37);
    const xcBmap* first = xFindBmap(kFirstFilmFrame);
    // The first frame's size is used for all of them. With 320 x 200 on a 640 x 480 screen the
    // film's corner is at 160, 140.
    const int32_t w = first != nullptr ? first->xGetWidth() : 320, h = first != nullptr ? first->xGetHeight() : 200;
    if (loadBitmap("doTankMovie", kPrologueBackdrop)) {
        xcBmap* backdrop = xFindBmap(kPrologueBackdrop);
        backdrop->xBlitScrAbs(0, 0, backdrop->xGetWidth(), backdrop->xGetHeight(), gIntro.band.pictureX, gIntro.band.pictureY);
        unloadBitmap(kPrologueBackdrop);
    }
    // The film stands in the middle of the picture, as the band's pictures do.
    const int32_t x = gIntro.band.pictureX + 320 - w / 2, y = gIntro.band.pictureY + 240 - h / 2;
    if (xDisplay != nullptr) {
        // Two nested one-pixel frames in entry 0 around the film. For d = 1 the top line is at row
        // y - 1 and the bottom one at y + h, both w + 2 wide, so no pixel of the film is covered.
        for (int32_t d = 1; d <= 2; ++d) {
            xDisplay->xFillAbs(x - d, y - d, w + 2 * d, 1, 0);
            xDisplay->xFillAbs(x - d, y + h + d - 1, w + 2 * d, 1, 0);
            xDisplay->xFillAbs(x - d, y - d, 1, h + 2 * d, 0);
            xDisplay->xFillAbs(x + w + d - 1, y - d, 1, h + 2 * d, 0);
        }
    }
    // A frame that did not load is left out, and the one before it stays on the screen for its 150
    // ms.
    auto drawFrame = [&](int32_t frame) {
        xcBmap* bitmap = xFindBmap(kFirstFilmFrame + frame);
        if (bitmap != nullptr && bitmap->xIsLoaded()) bitmap->xBlitScrAbs(0, 0, w, h, x, y);
    };
    play(37);
    drawFrame(0);
    fadeTo("res/grey.pal", 15, 1);
    vorn::os::Clock& clock = engineClock();
    for (int32_t frame = 1; frame < kFilmFrames && !gIntro.skip; ++frame) {
        const uint64_t deadline = clock.nowMs64() + 150;
        drawFrame(frame);
        // Frame 1 is drawn at the start of the loop, so this sound begins about 24 * 150 = 3600 ms
        // into it.
        if (frame == 25) play(36);
        waitUntil(deadline);
    }
    xDebugPrintf(0, "doTankMovie: finished movie\n");
    for (int32_t frame = 0; frame < kFilmFrames; ++frame) unloadBitmap(kFirstFilmFrame + frame);
    fadeToBlack(5, false);
    clearPicture();
}

// The bitmap can go as soon as it is drawn: the rest of the step changes only the palette. The
// last wait is 5 s of black before the story.
void doDrevokTitle() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doDrevokTitle:\n");
    if (!loadBitmap("doDrevokTitle", kTitle)) return;
    drawPicture(kTitle, false);
    unloadBitmap(kTitle);
    fadeTo("res/red2.pal", 8, 1);
    fadeTo("res/red.pal", 35, -1);
    fadeToBlack(15, false);
    waitUnits(500);
}

// `paletteMode` 0 sets the red palette at once, a positive value fades to it with that delay, and
// a negative one leaves the palette alone. `wait` is in 10 ms units, and `fadeOut` 0 leaves the
// picture visible for the next step to draw over.
void doPicture(int32_t id, int32_t sound, int32_t paletteMode, int32_t wait, int32_t fadeOut) {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doPicture: %d\n", static_cast<int>(id));
    if (!loadBitmap("doPicture", id)) return;
    play(sound);
    drawPicture(id, false);
    clearAboveBand();
    unloadBitmap(id);
    if (paletteMode == 0) loadPalette("res/red.pal");
    else if (paletteMode > 0) fadeTo("res/red.pal", paletteMode, 1);
    waitUnits(wait);
    if (fadeOut != 0) fadeToBlack(fadeOut, false);
}

// Draws the map keyed, so the picture before it shows through where the map is transparent. It
// then takes count / 2 steps of 200 ms: a count of 50 gives 25 steps, or 5 s. With `firstRotated`
// 0 the palette stands still and the steps only pass the time.
void doMap(int32_t id, int32_t sound, int32_t count, int32_t firstRotated, int32_t rotated) {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doMap: %d\n", static_cast<int>(id));
    if (!loadBitmap("doMap", id)) return;
    play(sound);
    drawPicture(id, true);
    clearAboveBand();
    unloadBitmap(id);
    for (int32_t k = 0; k < count / 2 && !gIntro.skip; ++k) {
        if (firstRotated != 0 && xPalette != nullptr) xPalette->xRotate(firstRotated, rotated);
        waitUnits(20);
    }
}

// The black palette is loaded before the draw, so the title appears all at once with the red one,
// stays for 2 s and fades.
void doDrevokTitle2() {
    if (gIntro.skip) return;
    xDebugPrintf(0, "doDrevokTitle2:\n");
    if (!loadBitmap("doDrevokTitle2", kTitle)) return;
    clearBand();
    loadPalette("res/black.pal");
    drawPicture(kTitle, false);
    unloadBitmap(kTitle);
    loadPalette("res/red.pal");
    waitUnits(200);
    fadeToBlack(25, false);
    clearBand();
}

void runSequence() {
    // The music sounds from the first picture to the end: the first piece (looping) from the
    // start over the logos, the prologue and the cover, the second (looping) in its place from
    // the tank film to the last map.
    play(kMusicFirst);
    tankPreload();
    doIntro();
    doScrollingTextPrepare();
    doCover();
    doScrollingTextRun();
    // The first piece loops, so it must be stopped before the second one starts or both would
    // sound together.
    if (xcMultimedia* first = mediaItem(kMusicFirst); first != nullptr && first->xIsPlaying()) first->xStop();
    play(kMusicSecond);
    doTankMovie();
    doDrevokTitle();
    struct Story {
        int32_t bitmap, sound, paletteMode, wait, fadeOut;
    };
    static constexpr Story kStory[] = {
        {100, 38, 1, 130, 10}, {106, 38, 0, 250, 10}, {101, 35, 1, 120, 10}, {107, 39, 0, 70, 10},
        {102, 35, 1, 120, 10}, {108, 38, 0, 70, 10},  {103, 0, 1, 120, 0},   {104, 40, 0, 70, 10},
        {109, 35, 0, 70, 10},  {105, 35, 1, 120, 10}, {110, 35, 0, 70, 10},
    };
    // The row for picture 103, for example, has no sound, fades in with delay 1, waits 1.2 s and
    // does not fade out, so 104 replaces it in full view.
    for (const Story& s : kStory) doPicture(s.bitmap, s.sound, s.paletteMode, s.wait, s.fadeOut);
    if (xcMultimedia* music = mediaItem(kMusicSecond); music != nullptr && !gIntro.skip) music->xSetVolume(-800);
    // The last story picture faded to black, so mode -1 draws this one unseen and the fade below
    // brings it up. Picture 111 then replaces it under the same palette and is what the keyed maps
    // are laid on.
    doPicture(117, 42, -1, 0, 0);
    fadeTo("res/map.pal", 2, 1);
    waitUnits(950);
    doPicture(111, 0, -1, 0, 0);
    struct MapStep {
        int32_t bitmap, sound, count, firstRotated, rotated;
    };
    static constexpr MapStep kMaps[] = {
        {112, 43, 50, 146, 3}, {113, 44, 40, 52, 3}, {114, 45, 40, 85, 4}, {115, 46, 30, 0, 0}, {116, 47, 85, 0, 0},
    };
    for (const MapStep& m : kMaps) doMap(m.bitmap, m.sound, m.count, m.firstRotated, m.rotated);
    doDrevokTitle2();
    stopIntroMedia();
}

// The introduction takes its events from the queue itself in pump, so the screen's own handlers
// have nothing to do beyond redrawing.
int16_t introEvent(const xcEvent*) { return 0; }
void introPointer(int32_t, int32_t, int16_t) {}
void introPhase(int32_t) {}
void introRedraw(xcElementList*) {
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

} // namespace

// On 800 x 600 the picture starts at 80, 60, which puts the band's top at row 161. A screen
// smaller than the picture gives 0, never a negative origin.
IntroBand introBandFor(int32_t screenWidth, int32_t screenHeight) {
    IntroBand band;
    band.pictureX = std::max(0, (screenWidth - 640) / 2);
    band.pictureY = std::max(0, (screenHeight - 480) / 2);
    return band;
}

// A negative destination moves the source by the same amount, and a negative source moves the
// destination. The right and bottom edges come last, because they depend on the corrected
// position: width 60 at band column 600 becomes 40. The bitmap's own size is not known here and is
// not checked.
BandCopy clipToBand(BandCopy c) {
    if (c.bandX < 0) {
        c.sourceX -= c.bandX;
        c.width += c.bandX;
        c.bandX = 0;
    }
    if (c.bandY < 0) {
        c.sourceY -= c.bandY;
        c.height += c.bandY;
        c.bandY = 0;
    }
    if (c.sourceX < 0) {
        c.bandX -= c.sourceX;
        c.width += c.sourceX;
        c.sourceX = 0;
    }
    if (c.sourceY < 0) {
        c.bandY -= c.sourceY;
        c.height += c.sourceY;
        c.sourceY = 0;
    }
    c.width = std::min(c.width, kBandWidth - c.bandX);
    c.height = std::min(c.height, kBandHeight - c.bandY);
    if (c.width < 0) c.width = 0;
    if (c.height < 0) c.height = 0;
    return c;
}

// The text first rises from band row 214 to 0, then stays there while its own rows move on. Frame
// 0 shows up to 65 rows at row 214; frame 300 shows text rows from 86 at row 0. Past the end of
// the text `rows` is 0.
ScrollFrame scrollFrame(int32_t frame, int32_t textHeight) {
    ScrollFrame f;
    f.bandRow = std::max(0, kScrollStartRow - frame);
    f.textRow = std::max(0, frame - kScrollStartRow);
    f.rows = std::max(0, std::min(kBandHeight - f.bandRow, textHeight - f.textRow));
    return f;
}

// A text of 500 rows ends at frame 214 + 221 = 435, and one of 200 rows at frame 214.
bool scrollDone(int32_t frame, int32_t textHeight) {
    return frame >= kScrollStartRow + std::max(0, textHeight - kBandHeight);
}

// Only the exact value "1" turns it off. The music option is tested in VornMovie.
bool introductionWanted() {
    const char* off = std::getenv("TAVIK_NO_INTRO");
    if (off != nullptr && std::strcmp(off, "1") == 0) return false;
    return cdDriveLetter != 0;
}

bool introductionSkipped() { return gIntro.skipped; }

void VornMovie(int16_t force) {
    if (force == 0 && optionsRecord().musicOn == 0) return;
    // The sequence pumps messages, so a second call could come in while it runs; the flag turns
    // that call away.
    if (gIntro.running || xScreenStack == nullptr) return;
    xDebugPrintf(0, "VornMovie: started...\n");
    gIntro.running = true;
    gIntro.skip = false;
    gIntro.skipped = false;
    gIntro.media.clear();
    gIntro.band = introBandFor(xDisplay != nullptr ? xDisplay->xWidth() : 640, xDisplay != nullptr ? xDisplay->xHeight() : 480);
    if (xPalette != nullptr) xPalette->xLoad("res/black.pal", 0);
    if (xScreenStack->xOpenScreen(ids::screenIntroduction, &introEvent, &introRedraw, &introPointer, &introPhase, nullptr) != 0)
        xDebugPrintf(0, "VornMovie: base screen 4 did not open\n");
    if (xAnimCursor != nullptr) xAnimCursor->xHide();
    // Installed for the sequence alone. Left in place, it would make later fades take events from
    // the queue and, after a skip, run without any delay.
    xcPalette::xSetFadeWait(&fadeWait);
    runSequence();
    xcPalette::xSetFadeWait(nullptr);
    if (gIntro.skip) stopIntroMedia();
    // The screen is blackened and presented before the cursor returns, so no picture of the
    // introduction is left behind.
    if (xDisplay != nullptr) xDisplay->xFillAbs(0, 0, xDisplay->xWidth(), xDisplay->xHeight(), 0);
    xScreenStack->xCloseScreen();
    if (xVorn != nullptr && xVorn->xGetPlatform() != nullptr) xPresentScreen(xVorn->xGetPlatform()->presenter());
    gIntro.scrollBuffer.reset();
    gIntro.running = false;
    xDebugPrintf(0, "VornMovie: finished...\n");
    if (xAnimCursor != nullptr) xAnimCursor->xShow();
}

} // namespace tavik::screens
