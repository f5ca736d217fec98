/*
 * Runs the game menu pop-up from opening to the choice the player makes in it. Opening looks once
 * for the about text and the briefing and keeps the answers in one shared state; the redraw turns
 * these and the kind of game into usable or greyed controls, and the event handler repeats the
 * same tests before it acts on a click. New game and quit act in the answer callbacks of their
 * message boxes, while the remaining choices open a further screen or close the menu.
 */
#include "game/screens/play/gameMenu.h"

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/supply.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/fileScreen.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/popups/optionsPopup.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/settingsSummary.h"
#include "game/screens/popups/soundPopup.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textViewer.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace tavik {

namespace {

using namespace menuControl;

// Filled once by openGameMenu and only read after that, so a text file that appears or goes while
// the menu is open changes nothing until the next opening.
struct MenuState {
    bool aboutExists = false;
    std::optional<std::string> briefing;   // the side's briefing, when its file exists
};
MenuState gMenu;

// False as soon as another screen lies on top, which keeps closeMenu from closing a pop-up that is
// not the menu.
bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupGameMenu);
}

bool fileExists(const std::string& name) {
    // A read allowed no bytes tells a present file from a missing one without loading it.
    std::vector<uint8_t> bytes;
    // Every result but missing counts as present, even one that reports a failed read.
    return gameFileStore().read(name, 0, bytes) != GameFileStore::ReadResult::missing;
}

void closeMenu() {
    if (isTop()) xScreenStack->xClosePopup();
}

// Answer 1 gives the game up. Shading, selection and pending map orders are cleared first, then
// the screens are taken down from the top: pop-ups, then the map if it is the base. The start
// screen opens last, so it does not lie over the old map.
void abandonAnswer(int answer) {
    if (answer != 1) return;
    closeMenu();
    GameModel& m = gameModel();
    clearSupplyShading(m);
    gameSession().moves().clearSelection(false);
    resetMapOrders();
    requestMapRedraw(mapRedrawAll);
    if (xScreenStack != nullptr) {
        xScreenStack->xCloseAllPopups();
        if (mapScreenIsBase()) xScreenStack->xCloseScreen();
    }
    openStartScreen();
}

void quitAnswer(int answer) {
    if (answer == 1) quitNow();
}

} // namespace

std::optional<std::string> sideBriefingFile(const GameModel& model) {
    const char* name = model.state.scenarioName;
    const size_t length = strnlen(name, sizeof model.state.scenarioName);
    // A length equal to the array's size means no terminator was found, so the name is refused
    // just as an empty one is.
    if (length == 0 || length >= sizeof model.state.scenarioName) return std::nullopt;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The range test comes first so that a locale cannot let accented letters through. Dots
        // and backslashes are refused too, which keeps the path inside the armydata folder:
        // "Test_1" with the Allies to move gives .\armydata\Test_1_allied.txt.
        if (!((c < 0x80 && std::isalnum(c) != 0) || c == '_')) return std::nullopt;
    }
    const bool allied = model.state.sideToMove == sideAllied;
    return std::string(".\\armydata\\") + std::string(name, length) + (allied ? "_allied.txt" : "_axis.txt");
}

void openGameMenu() {
    if (xScreenStack == nullptr || isTop()) return;
    // The state must be complete before the pop-up opens, since the redraw reads it.
    gMenu = MenuState{};
    gMenu.aboutExists = fileExists(aboutTextFile);
    gMenu.briefing = sideBriefingFile(gameModel());
    // From here on a briefing that holds a value also means that its file was found, so the
    // handlers test just the optional.
    if (gMenu.briefing && !fileExists(*gMenu.briefing)) gMenu.briefing.reset();
    if (xScreenStack->xOpenPopup(ids::popupGameMenu, gameMenuEvent, gameMenuRedraw, screens::setPointerForControls, gameMenuPhase,
                                 nullptr) != 0) {
        xDebugPrintf(0, "game menu: the pop-up did not open\n");
    }
}

bool gameMenuIsOpen() { return isTop(); }

int16_t gameMenuEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    const GameModel& m = gameModel();
    const bool network = m.machine.networkGame;
    const bool email = m.state.emailMarker != 0;
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (event->code) {
        case save:
            if (network || email) break;
            // The menu goes before the file screen comes. The second argument marks the call as
            // coming from the game, which makes the file screen's back button open this menu
            // again.
            closeMenu();
            openFileScreen(true, true, folderSaves);
            break;
        case load:
            if (network || email) break;
            closeMenu();
            openFileScreen(false, true, folderSaves);
            break;
        case newGame:
            // An e-mail game may be abandoned here, unlike saving and loading, which it refuses; a
            // network game refuses all three.
            if (network) break;
            showMsgBox(2, 1, "New Game", "", "Do you really want", "to abandon this game?", abandonAnswer);
            break;
        case quit: showMsgBox(2, 1, "Quit Game", "", "Do you really want", "to abandon this game?", quitAnswer); break;
        case summary: openSettingsSummary(); break;
        case about:
            if (!gMenu.aboutExists) break;
            screens::setTextDocument(aboutTextFile, 0);
            screens::openTextViewer();
            break;
        case briefing:
            if (!gMenu.briefing) break;
            screens::setTextDocument(*gMenu.briefing, m.state.forceToMove);
            screens::openTextViewer();
            break;
        case options: screens::openOptionsScreen(); break;
        case sound: screens::openSoundScreen(); break;
        case menuControl::close: closeMenu(); break;
        default: break;
        }
        break;
    default: popupCommonEvent(event); break;
    }
    return 0;
}

void gameMenuRedraw(xcElementList*) {
    if (!isTop()) return;
    const GameModel& m = gameModel();
    const bool network = m.machine.networkGame;
    const bool email = m.state.emailMarker != 0;
    // State 0 is usable and 2 is greyed. In an e-mail game save and load get 2 and new game gets
    // 0; in a network game all three get 2.
    for (int32_t id : {quit, summary, options, sound, menuControl::close}) xControlSetState(id, 0);
    xControlSetState(save, network || email ? 2 : 0);
    xControlSetState(load, network || email ? 2 : 0);
    xControlSetState(newGame, network ? 2 : 0);
    xControlSetState(about, gMenu.aboutExists ? 0 : 2);
    xControlSetState(briefing, gMenu.briefing ? 0 : 2);
    xScreenStack->xDrawDirty();
}

void gameMenuPhase(int32_t phase) {
    if (xScreenStack == nullptr) return;
    if (phase == xk_PHASE_LOADED) {
        xScreenStack->xDrawPopupShadow();
        gameMenuRedraw(nullptr);
    }
    if (phase == xk_PHASE_UNCOVERED) gameMenuRedraw(nullptr);
}

} // namespace tavik
