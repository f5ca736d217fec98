/*
 * Loads the game's bitmaps behind a progress display and then hands over to the start screen.
 * openLoadingScreen only opens the screen; the first event that reaches loadingEvent runs the
 * whole sequence, which loads in groups and shows one progress picture after each. Load failures
 * collect in the shared flag loadingFailed, which runSequence tests at fixed points: a missing
 * basic bitmap ends in the memory message, while a missing tile sheet falls back to reduced
 * graphics. Another run needs resetLoadingScreen first.
 */
#include "game/screens/start/loadingScreen.h"

#include "engine/core/xDebug.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcCut.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"

#include <initializer_list>

namespace tavik {
// The start screen, opened at the end of loading.
void openStartScreen();
} // namespace tavik

int16_t loadingFirstEvent = 1;
// Stays set once a bitmap has failed, so a whole batch can be loaded and tested once at its end.
int16_t loadingFailed = 0;
int16_t loadingSkipWaits = 0;
int16_t loadingStep = 0;

namespace tavik::screens {

// Sheet number and top-left corner of each picture: six on sheet 0, six on sheet 1 and three on
// sheet 2. Used when the data has no cut for a step.
const ProgressPicture kProgressSequence[kProgressPictures] = {
    {0, 0, 0},     {0, 257, 7},   {0, 2, 209}, {0, 257, 209}, {0, 2, 404},   {0, 257, 404}, {1, 2, 7},   {1, 257, 7},
    {1, 2, 209},   {1, 257, 209}, {1, 2, 404}, {1, 257, 404}, {2, 2, 7},     {2, 257, 7},   {2, 2, 209},
};

namespace {

using namespace tavik::ids;

constexpr int16_t kWaitTenths = 15; // 1.5 s between pictures
constexpr int32_t kUnit100ms = 0;
constexpr int32_t kFirstTileSheet = 18;
constexpr int32_t kLastTileSheet = 28;

// -1 until a load gets through, then 1 with the tile sheets or 0 for reduced graphics.
int16_t gMapDetail = -1;

void startDeadline() {
    if (xTimer != nullptr) xTimer->xSetDelay(kWaitTenths, kUnit100ms);
}

void blitFromBitmap(int32_t id, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    xcBmap* bitmap = xFindBmap(id);
    if (bitmap == nullptr) return;
    // Loads the sheet on first use and leaves it loaded for the next pictures.
    if (!bitmap->xIsLoaded() && bitmap->xLoad() != 0) return;
    bitmap->xBlitScr(sx, sy, w, h, dx, dy);
}

void loadBitmap(int32_t id) {
    xcBmap* bitmap = xFindBmap(id);
    // A bitmap that is already loaded counts as success and is not read again.
    if (bitmap == nullptr || (!bitmap->xIsLoaded() && bitmap->xLoad() != 0)) {
        xDebugPrintf(0, "loading screen: bitmap %d did not load\n", static_cast<int>(id));
        loadingFailed = 1;
    }
}

void unloadBitmap(int32_t id) {
    if (xcBmap* bitmap = xFindBmap(id)) bitmap->xUnload();
}

bool quitting() { return xTimer != nullptr && xTimer->xQuitting(); }

void progressStep() {
    if (loadingSkipWaits == 0 && xTimer != nullptr) {
        // Waits out the time since the last step. Input ends the wait and drops all later ones
        // too, so the pictures then follow as fast as the bitmaps load; without input the next 1.5
        // s start here.
        if (xTimer->xWaitInput().has_value()) loadingSkipWaits = 1;
        else startDeadline();
    }
    // A full load takes 15 steps: eight groups, five pairs of tile sheets and two single ones.
    // When tile sheets fail, two more are added; steps past the last picture only wait.
    if (loadingStep < kProgressPictures) {
        // The data's cut says where the picture lies; the table stands in when it is missing.
        if (const xcCut* cut = xFindCut(cutLoadingProgressFirst + loadingStep)) {
            if (xcBmap* sheet = xFindBmap(cut->bitmapId); sheet != nullptr && !sheet->xIsLoaded()) sheet->xLoad();
            cut->xDraw(kProgressX, kProgressY, -1);
        } else {
            const ProgressPicture& p = kProgressSequence[loadingStep];
            blitFromBitmap(bitmapLoadingSheetFirst + p.sheet, p.x, p.y, kProgressWidth, kProgressHeight, kProgressX,
                           kProgressY);
        }
        xDebugPrintf(2, "loading screen: progress picture %d\n", static_cast<int>(loadingStep));
        ++loadingStep;
    }
}

void memoryProblemAnswered(int) { quitNow(); }

void showMemoryProblem() {
    // However the player leaves from here, the run did not start: its caller must see that.
    if (xVorn != nullptr) xVorn->xSetQuitCode(kLoadingFailureExitCode);
    showMsgBox(0, 1, "Memory Problem", "Please check the read.me file", "about memory problems. The game",
               "will now exit.", &memoryProblemAnswered);
    // Without its box the player could neither read it nor answer: end at once.
    if (xScreenStack == nullptr || xScreenStack->xCurrentScreenId() != streamOfPopup(popupMessageBox)) quitNow();
}

// Loads every group with a progress step after each; false when the program is quitting.
bool loadGroups(std::initializer_list<std::initializer_list<int32_t>> groups) {
    for (const auto& group : groups) {
        // A failed bitmap does not stop the groups; the caller looks at loadingFailed afterwards.
        for (int32_t id : group) loadBitmap(id);
        progressStep();
        if (quitting()) return false;
    }
    return true;
}

void runSequence() {
    startDeadline();
    loadingFailed = 0;
    loadingSkipWaits = 0;
    blitFromBitmap(bitmapLoadingSheetFirst, 0, 0, 254, 207, 193, 136);

    if (!loadGroups({{10, 9}, {11, 12}, {13, 51}, {14}, {6, 29}, {30, 31}, {32}, {15}})) return;
    loadBitmap(17);
    // Tested before the tile sheets, so a failure seen after them can only come from a tile sheet.
    if (loadingFailed != 0) {
        showMemoryProblem();
        return;
    }

    bool tileFailed = false;
    if (optionsRecord().reducedGraphics == 0) {
        for (int32_t id = kFirstTileSheet; id <= kLastTileSheet; ++id) {
            loadBitmap(id);
            // Sheets 18 to 28 are eleven, so steps follow 19, 21, 23, 25 and 27, and the step
            // after the loop covers the last one.
            if ((id - kFirstTileSheet + 1) % 2 == 0) {
                progressStep();
                if (quitting()) return;
            }
        }
        tileFailed = loadingFailed != 0;
    }
    progressStep();
    if (quitting()) return;

    int16_t detail = 1;
    if (tileFailed || optionsRecord().reducedGraphics != 0) {
        if (tileFailed) lockReducedGraphics();
        // Cleared so that the test below judges the second attempt alone.
        loadingFailed = 0;
        // loadBitmap passes over loaded bitmaps, so without unloading them first the three loads
        // below would do nothing.
        for (int32_t id : {10, 9, 12}) unloadBitmap(id);
        for (int32_t id = kFirstTileSheet; id <= kLastTileSheet; ++id) unloadBitmap(id);
        loadBitmap(10);
        loadBitmap(9);
        progressStep();
        loadBitmap(12);
        progressStep();
        if (quitting()) return;
        if (loadingFailed != 0) {
            showMemoryProblem();
            return;
        }
        detail = 0;
    }

    // The map screen takes its detail and tile set from here.
    gMapDetail = detail;
    progressStep();
    if (quitting()) return;
    // The loading screen is closed first, so the start screen takes its place instead of lying on
    // top of it.
    xScreenStack->xCloseScreen();
    tavik::openStartScreen();
}

int16_t loadingEvent(const xcEvent*) {
    if (loadingFirstEvent != 0) {
        // Cleared before the long run, so an event that arrives during its waits cannot start a
        // second one.
        loadingFirstEvent = 0;
        runSequence();
    }
    return 0;
}

void loadingRedraw(xcElementList*) {
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

void loadingPointer(int32_t, int32_t, int16_t) { setCursorType(kPointerBusy); }

void loadingPhase(int32_t phase) {
    if (phase == xk_PHASE_LOADING) {
        if (xPalette != nullptr) xPalette->xLoad("TAVIK.PAL", 0);
    } else if (phase == xk_PHASE_UNCOVERED && xScreenStack != nullptr) {
        xScreenStack->xRedraw(nullptr);
    }
}

} // namespace

int16_t loadedMapDetail() { return gMapDetail; }

// Puts back the starting values. Without this a reopened loading screen would ignore its first
// event and never load.
void resetLoadingScreen() {
    loadingFirstEvent = 1;
    loadingFailed = 0;
    loadingSkipWaits = 0;
    loadingStep = 0;
    gMapDetail = -1;
}

} // namespace tavik::screens

void openLoadingScreen() {
    using namespace tavik::screens;
    if (xScreenStack == nullptr) return;
    const int16_t error =
        xScreenStack->xOpenScreen(tavik::ids::screenLoading, &loadingEvent, &loadingRedraw, &loadingPointer,
                                  &loadingPhase, nullptr);
    if (error != 0) xDebugPrintf(0, "openLoadingScreen: screen 3 did not open (%d)\n", static_cast<int>(error));
    xScreenStack->xDrawDirty();
}
