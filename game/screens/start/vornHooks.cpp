#include "game/screens/start/vornHooks.h"

#include "engine/core/xDebug.h"
#include "engine/core/xDice.h"
#include "engine/core/xcNet.h"
#include "engine/core/xcResFile.h"
#include "engine/xEngineObjects.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcControl.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/gameMsg.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/discSearch.h"
#include "game/screens/start/introduction.h"
#include "game/screens/start/loadingScreen.h"
#include "game/screens/play/emailTurns.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/messageLog.h"
#include "game/screens/common/musicService.h"
#include "game/screens/start/netStartScreen.h"
#include "game/screens/start/networkNotices.h"
#include "game/screens/play/versionHandshake.h"
#include "game/screens/play/newGameSetup.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/programIcon.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/start/sessionStart.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/os/atomicFile.h"
#include "platform/os/pathResolver.h"

namespace tavik::screens {

namespace {

constexpr int32_t kKeyEscape = 27;

// Escape ends the program, Ctrl+S takes a screenshot, a right click shows a control's help.
int16_t testScreenEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    if (event->kind == xk_EVENT_RBUTTON_DOWN) showControlHelp(event);
    if (event->kind != xk_EVENT_KEY) return 0;
    if (event->code == kKeyScreenshot) xSaveScreenshot();
    return event->code == kKeyEscape ? 1 : 0;
}

// Controls come out of the resource file not drawn: each screen shows the ones it uses, and
// this one is there to show every kind.
void testScreenRedraw(xcElementList* screen) {
    if (screen != nullptr)
        for (size_t i = 0; i < screen->xElementCount(); ++i)
            if (auto* control = dynamic_cast<xcControl*>(screen->xElementAt(i)); control != nullptr && control->xGetState() < 0)
                control->xSetState(0);
    if (xScreenStack != nullptr) xScreenStack->xDrawDirty();
}

// Start-up cannot go on: say why in a box and end with the start-up failure's exit code.
void reportStartFailure(const char* text) {
    vorn::platform::Platform* platform = xVorn != nullptr ? xVorn->xGetPlatform() : nullptr;
    if (platform == nullptr) return;
    platform->messageBoxes().show(kPointerFailureCaption, text);
    platform->events().postQuit(kPointerFailureExitCode);
}

} // namespace

bool testScreenRequested() {
    const char* value = std::getenv("TAVIK_TEST_SCREEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void openElementTestScreen() {
    if (xScreenStack == nullptr) return;
    const int16_t error = xScreenStack->xOpenScreen(tavik::ids::screenElementTest, &testScreenEvent,
                                                    &testScreenRedraw, &setPointerForControls, nullptr, nullptr);
    if (error != 0) xDebugPrintf(0, "the element test screen did not open (%d)\n", static_cast<int>(error));
}

} // namespace tavik::screens

using namespace tavik::screens;

int VornInit() {
    // debug.out in the user folder, begun afresh each run: what a player sends with a report.
    xDebugInit(nullptr, nullptr, xk_DEBUG_DELETEFILE);
    xDebugSetFileLog(1);
    xDebugSetLevel(0);
    xDebugPrintf(0, "Last Drevokar...\n\n\n");
    xDebugPrintf(0, "VornInit:\n");
    if (startSession() != 0) return 0;
    xDebugPrintf(0, "VornInit:end\n");
    return 1;
}

// A save killed before its rename leaves its temporary beside the file it was to replace:
// such left-overs of programs that are gone are removed before this one writes anything.
static void removeStaleSaveTemporaries() {
    const auto resolver = vorn::os::currentPathResolver();
    if (!resolver) return;
    std::vector<std::filesystem::path> folders{resolver->roots().configDir, resolver->roots().userDir};
    for (const char* name : {".\\save", ".\\email", ".\\network"})
        if (const auto folder = resolver->findWritable(name)) folders.push_back(*folder);
    int removed = 0;
    for (const auto& folder : folders)
        if (!folder.empty()) removed += vorn::os::removeStaleTemporaries(folder);
    if (removed > 0) xDebugPrintf(0, "VornMain: %d left-over temporary files removed\n", removed);
}

int16_t VornMain() {
    xDebugPrintf(0, "VornMain:\n");
    if (xDisplay != nullptr) xDisplay->xFillAbs(0, 0, xScreenWidth, xScreenHeight, 0);
    configureDiscDrive();
    findCdDrive();
    if (xResFile != nullptr) xResFile->xSetName(kResourceFileName);
    if (xVorn == nullptr) return 1;
    removeStaleSaveTemporaries();
    const int16_t step = xVorn->xOpenDefault();
    if (step != 0) return step;
    xVorn->xSetTitle(kWindowTitle);
    xVorn->xSetIcon(programIcon(), true);
    xVorn->xSetPathPrefix(&cdPathCallback);
    if (initCursors() != 0) {
        xDebugPrintf(0, "VornMain: initCursors failed\n");
        // Nothing could be pointed at: say why and end, rather than leave a blank window.
        reportStartFailure(kPointerFailureText);
        return 0;
    }
    loadOptions();
    // The saved levels count from the first sound on, not only once a slider has moved.
    applyVolumes();
    seedPresentation(static_cast<uint32_t>(std::time(nullptr)));
    // The introduction plays from the disc; without one there is none.
    if (introductionWanted()) VornMovie(0);
    if (xVorn->xQuitSeen()) {
        // The window was closed during the introduction: the program ends as it always does.
        xDebugPrintf(0, "VornMain: closed during the introduction\n");
        return 0;
    }
    if (xPalette != nullptr) xPalette->xLoad(kPaletteFile, 0);
    xRollDice(1, 1, 1);
    xDebugPrintf(0, "VornMain: nearly finished\n");
    tavik::resetHistoryAtStart(tavik::gameModel());
    tavik::installProgramGameHooks();
    installNetworkNotices(tavik::gameDispatcher());
    tavik::registerHandshakeHandler(tavik::gameDispatcher());
    tavik::installEmailPlay(tavik::gameSession());
    installMessageLogScreens();
    playMusic(kTitleMusic);
    if (testScreenRequested()) openElementTestScreen();
    else if (!netStartScreenRequested() || !openNetStartScreen()) openLoadingScreen();
    // Nothing to show and nothing to answer input: not a blank window, but a reason and the end.
    if (xScreenStack == nullptr || xScreenStack->xCurrentScreenId() == 0) reportStartFailure(kFirstScreenFailureText);
    return 0;
}

int VornEnd() {
    xDebugPrintf(0, "VornEnd:\n");
    // A network partner is told that this player has left while the game still runs.
    if (xNetPlayerCount() > 1) {
        const tavik::GameModel& model = tavik::gameModel();
        if (model.state.lastTurn >= model.state.turn) {
            const int16_t player = static_cast<int16_t>(xNetLocalPlayer());
            xNetPostMsg(tavik::gmPlayerQuit, &player, sizeof player);
        }
    }
    stopCdMusic();
    endSession();
    return 1;
}
