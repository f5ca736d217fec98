/*
 * Runs the start screen: the scenario list, the settings of both sides, this machine's options,
 * and the ways into a new, saved, e-mail or network game. Changes to the shared set-up are posted
 * as messages and take effect when the dispatcher hands them back, so two machines stay in step;
 * the options and the e-mail marker are changed directly. Drawing works from one state object and
 * the game state. Loading a file is a request flag that the next redraw carries out. Opening the
 * screen resets all this before anything is shown.
 */
#include "game/screens/play/startScreen.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcNet.h"
#include "engine/core/xcTextTable.h"
#include "engine/xEngineObjects.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcButton.h"
#include "engine/xVornCalls.h"
#include "engine/input/xcInput.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/session/gameSession.h"
#include "game/screens/play/computerTurnView.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/fileList.h"
#include "game/screens/play/fileScreen.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/messageLog.h"
#include "game/screens/play/newGameSetup.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/common/textViewer.h"
#include "game/screens/play/versionHandshake.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace tavik {

namespace {

using namespace startControl;

// Outlives the screen itself: opening resets most of it, and the loading and unloaded phases fill
// and clear the list. The file screen's choice of file is read from here when a load is carried
// out.
StartScreenState gStart;

// Side-panel frames: source in the parts bitmap, size and place on the screen.
struct Frame {
    int32_t sx, sy, w, h, dx, dy;
};
constexpr Frame kFrames[4] = {
    {336, 271, 47, 49, 8, 231}, {433, 189, 47, 131, 8, 289}, {287, 271, 47, 49, 313, 231}, {384, 189, 47, 131, 313, 289}};
constexpr int32_t kControllerX[2] = {138, 199};
constexpr int32_t kControllerY = 239;

// List rows in the parts bitmap: the background and the highlight strip of the chosen row.
constexpr int32_t kRowSourceX = 153, kRowBackgroundY = 189, kRowHighlightY = 217;
// Where a title sits in a row.
constexpr int32_t kRowTextDx = 8, kRowTextDy = -1;

// Toggle lamps: pictures of one column of the parts bitmap, a row for on and one for off.
constexpr int32_t kLampColumn = 609, kLampOnRow = 0, kLampOffRow = 97;

// Network play: the pictures that name the two machines' buttons.
constexpr int32_t kNetworkNormalPlayX = 0, kNetworkNormalPlayY = 94;
constexpr int32_t kNetworkLoadX = 450, kNetworkLoadY = 94;

constexpr uint8_t kTextPlain = 16, kTextLocked = 19, kListText = 15;
constexpr uint8_t kAlliedLockedColour = 197, kAxisLockedColour = 140;
constexpr int32_t kListFont = ids::fontSmall;
// The last of the ten side pictures (five per side, from alliedPlayer on).
constexpr int32_t kLastSidePicture = axisPlayer + 4;

GameModel& model() { return gameModel(); }

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfScreen(ids::screenStart);
}

// Null while the screen is covered; callers must expect that.
xcElement* element(int32_t id) { return isTop() ? xScreenStack->xFindElement(id) : nullptr; }

// The flat calls reach the topmost screen: while a pop-up covers this one, nothing changes.
void setState(int32_t id, int32_t state) {
    if (isTop()) xControlSetState(id, state);
}

// State 0 makes a control usable, state 2 disables it.
void enable(int32_t id, bool on) { setState(id, on ? 0 : 2); }

void setLabel(int32_t id, const char* text) {
    if (isTop()) xLabelSetText(id, text);
}

void setLabelColour(int32_t id, int32_t colour) {
    if (isTop()) xLabelSetColours(id, colour, -1, -1);
}

void drawDirty() {
    if (isTop()) xScreenStack->xDrawDirty();
}

const char* text(int32_t number, int32_t variant) {
    return xTextTable != nullptr ? xTextTable->xGetText(number, variant) : "";
}

xcBmap* parts() { return xFindBmap(ids::bitmapStartParts); }

void postScenarioPick(const char* name) {
    // The field starts zeroed and at most its size less one is copied, so the posted name is
    // terminated and no stray bytes follow it.
    uint8_t payload[scenarioNameFieldSize] = {};
    std::memcpy(payload, name, strnlen(name, scenarioNameFieldSize - 1));
    gameDispatcher().post(gmScenarioPick, payload, scenarioNameFieldSize);
}

// The briefing of a listed scenario: ".\armydata\<name without .scn>.txt".
std::string briefingFile(int entry) {
    std::string name(gStart.list.names[entry]);
    const size_t dot = name.rfind('.');
    // Drops an ending of a dot and three characters: "ABCD.scn" has its dot at 4 and 8 characters,
    // 4 + 4 = 8, and becomes "ABCD". Another name keeps its full length before ".txt" is added.
    // The entry must exist; callers check that first.
    if (dot != std::string::npos && dot + 4 == name.size()) name.erase(dot);
    return std::string(armyDataFolder) + name + ".txt";
}

bool briefingExists(int entry) {
    if (!gStart.list.hasEntry(entry)) return false;
    // Asked on every redraw: a read allowed no bytes tells a present file from a missing one
    // without loading it.
    std::vector<uint8_t> bytes;
    return gameFileStore().read(briefingFile(entry), 0, bytes) != GameFileStore::ReadResult::missing;
}

// The load buttons follow what the file screen would list.
bool numberedSavesExist() { return filesExist(gameFileStore(), folderSaves); }
bool emailFilesExist() { return filesExist(gameFileStore(), folderEmail); }
bool networkFilesExist() { return filesExist(gameFileStore(), folderNetwork); }

void drawListRow(int row) {
    // Rows outside the window are ignored, as is a call while a pop-up covers the screen.
    if (!isTop() || row < 0 || row >= startListRows) return;
    const int entry = gStart.scenarioListTop + row;
    const int32_t y = startListY + startListRowHeight * row;
    xcBmap* bitmap = parts();
    // The background goes on first and wipes the old title and highlight, so a row can be redrawn
    // by itself when the selection leaves it.
    if (bitmap != nullptr) bitmap->xBlitScr(kRowSourceX, kRowBackgroundY, startListWidth, startListRowHeight, startListX, y);
    if (gStart.listReady && gStart.list.hasEntry(entry)) {
        xcTextStyle style;
        style.fontId = kListFont;
        style.colour = gStart.setupLocked != 0 ? kTextLocked : kListText;
        style.shadow1 = 10;
        style.shadow2 = 10;
        style.effect = 1;
        xElementDrawText(style, startListX + kRowTextDx, y + kRowTextDy, gStart.list.titles[entry]);
    }
    // The highlight is drawn last, transparently, so the title shows through it. With nothing
    // selected the entry is -1 and matches no row.
    if (bitmap != nullptr && entry == gStart.selectedScenario)
        bitmap->xTransScr(kRowSourceX, kRowHighlightY, startListWidth, startListRowHeight, startListX, y);
}

void drawListRows() {
    for (int r = 0; r < startListRows; ++r) drawListRow(r);
}

void drawEntryRow(int entry) {
    // An entry scrolled out of the window, or -1 for no entry, gives a row outside the window and
    // draws nothing.
    const int row = entry - gStart.scenarioListTop;
    if (row >= 0 && row < startListRows) drawListRow(row);
}

void drawParts(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy, bool dimmed) {
    // A locked set-up is drawn through the remapping copy, which takes the bitmap by its id;
    // otherwise the bitmap is drawn as it is, if it is loaded.
    if (dimmed) {
        xRemapCopyToScreen(ids::bitmapStartParts, sx, sy, w, h, dx, dy);
    } else if (xcBmap* bitmap = parts()) {
        bitmap->xBlitScr(sx, sy, w, h, dx, dy);
    }
}

void lamp(int32_t id, bool on) {
    // The cast gives null for a missing control or one of another kind, and the lamp is then left
    // alone.
    if (auto* button = dynamic_cast<xcBitmapButton*>(element(id))) button->xSetSource(kLampColumn, on ? kLampOnRow : kLampOffRow);
}

// Who plays each side and its settings, into labels 11/12 and 32-39.
void setSideTexts() {
    const gameState& s = model().state;
    const sideSetup* sides[2] = {&s.allied, &s.axis};
    const int32_t nameLabels[2] = {alliedController, axisController};
    const int32_t firstSetting[2] = {alliedSettingFirst, axisSettingFirst};
    for (int side = 0; side < 2; ++side) {
        const sideSetup& setup = *sides[side];
        setLabel(nameLabels[side], text(ids::textControllerName, controllerPictureIndex(setup.controller, gStart.networkGame != 0,
                                                                                       model().machine.localPlayer)));
        // The order must match the consecutive text numbers from the fog level on, and the order
        // of the four labels of each side.
        const int16_t values[4] = {setup.fogLevel, setup.supplyBonus, setup.replacementBonus, setup.combatBonus};
        for (int k = 0; k < 4; ++k) setLabel(firstSetting[side] + k, text(ids::textFogLevel + k, values[k]));
    }
}

void redrawListButtons() {
    const bool locked = gStart.setupLocked != 0;
    const int selected = gStart.selectedScenario;
    // Up needs an entry above the selected one and Down an entry below it: with 12 scenarios and
    // entry 11 selected, 11 + 1 < 12 fails and Down is disabled. With nothing selected (-1) both
    // arrows and Start are off. Start also waits until the other machine is ready, which holds
    // from the beginning in a local game.
    enable(rowUp, !locked && selected > 0);
    enable(rowDown, !locked && selected >= 0 && selected + 1 < gStart.scenarioCount);
    enable(briefing, !locked && briefingExists(selected));
    enable(start, !locked && gStart.peerReady != 0 && selected >= 0);
}

// Picking an entry of the list posts message 4; the pick itself happens when it comes back.
void pickEntry(int entry) {
    // Entry -1 or one past the list can come from the arrows, so the bounds are tested here.
    // Picking the selected entry again posts nothing.
    if (entry == gStart.selectedScenario || entry < 0 || entry >= ScenarioList::maxEntries) return;
    if (!gStart.listReady || !gStart.list.hasEntry(entry)) return;
    postScenarioPick(gStart.list.names[entry]);
}

void versionAnswer(int answer) {
    if (answer == 1) {
        // Accepting sets the request again, and the redraw carries the load out a second time;
        // with the version accepted it skips the test that asked the question.
        gStart.loadRequested = 1;
        gStart.versionAccepted = 1;
        if (isTop()) xScreenStack->xRedrawCurrent();
    } else {
        gStart.versionAccepted = 0;
    }
}

// The version test of the file the file screen chose: 0 when it plays with this program, the
// file's version when it does not, -1 when it cannot be read at all.
int chosenFileVersion() {
    saveFileHeader header{};
    const int result = readFileHeader(gameFileStore(), gStart.chosenFileName, gStart.startKind, gStart.chosenSlot, &header);
    // A file that was not found is folded into -1 as well, so its result code cannot be taken for
    // a version number.
    if (result < 0 || result == saveNotFound) return -1;
    return result;
}

// Called from the redraw while a load is requested. It ends in one of three ways: a box for a file
// that cannot be read, a question for a file of another version, or the map screen. The request is
// cleared before each of these, because any redraw in between would otherwise start the load
// again.
void carryOutLoad() {
    // 0 means go ahead. An accepted version conflict gives 0 at once, without reading the header
    // again.
    gStart.loadResult = static_cast<int16_t>(gStart.versionAccepted != 0 ? 0 : chosenFileVersion());
    if (gStart.loadResult < 0) {
        // Nothing to load: say so instead of starting the map screen with no game.
        gStart.loadRequested = 0;
        showMsgBox(0, 1, "Load Game", "The file could not", "be read.", "", nullptr);
        return;
    }
    if (gStart.loadResult != 0) {
        gStart.loadRequested = 0;
        const VersionConflictLines lines = fileVersionConflictLines(gStart.loadResult);
        showMsgBox(3, 4, lines.line[0].c_str(), lines.line[1].c_str(), lines.line[2].c_str(), lines.line[3].c_str(),
                   versionAnswer);
        return;
    }
    gStart.loadRequested = 0;
    const int16_t kind = gStart.startKind;
    // The army data of the file's scenario first, as for a new game of it.
    if (!loadScenarioDataOfChosenFile(kind)) return;
    if (xScreenStack != nullptr) xScreenStack->xCloseScreen();
    doMapScreen(kind);
}

// Takes a reference into the options in use, flips it between 0 and 1, and saves the options at
// once with the counter choice unchanged. Any value other than 0 becomes 0.
void flipOption(int16_t& word) {
    word = word != 0 ? 0 : 1;
    screens::saveStartScreenOptions(screens::optionsInUse().counterChoice);
}

} // namespace

StartScreenState& startScreenState() { return gStart; }

// Turns a pointer height into a list row from 0 to 9. Rows are 13 high: y 57 gives 12 / 13 = 0, y
// 58 gives 13 / 13 = 1, and y 169 gives 124 / 13 = 9. Heights above or below the list go to the
// first or last row, so a drag that leaves it still names a row.
int startListRowAt(int32_t y) {
    if (y <= 48) return 0;
    if (y < 170) return (y - 45) / 13;
    return 9;
}

// In network play the side held by this machine gets index 5 and the other side 4: on the host,
// local player 0, the Allied side has the first help controller and so gets 5. In a local game the
// controller is its own index, and a value outside 0 to 3 counts as 0.
int controllerPictureIndex(int controller, bool networkGame, int localPlayer) {
    if (networkGame) return controller == controllerHelp1 + localPlayer ? 5 : 4;
    return controller >= 0 && controller <= 3 ? controller : 0;
}

// Index 5 uses the same cell as index 0 on both sides, so in network play the own side looks like
// controller 0 and differs in its name text. An index out of range falls back to 0.
PictureCell controllerPictureCell(int side, int index) {
    static constexpr PictureCell allied[6] = {{1, 281}, {34, 281}, {67, 281}, {100, 281}, {133, 281}, {1, 281}};
    static constexpr PictureCell axis[6] = {{167, 246}, {200, 246}, {233, 246}, {167, 281}, {200, 281}, {167, 246}};
    if (index < 0 || index > 5) index = 0;
    return side == 0 ? allied[index] : axis[index];
}

// Gives "No Time Limit" for 0, "1 Minute" for 1 and "5 Minutes" for 5. The text is cut to the
// buffer and terminated; a size of 0 or less writes nothing.
void timeLimitText(int minutes, char* out, int outSize) {
    if (outSize <= 0) return;
    if (minutes == 0)
        std::snprintf(out, static_cast<size_t>(outSize), "No Time Limit");
    else
        std::snprintf(out, static_cast<size_t>(outSize), "%d Minute%s", minutes, minutes == 1 ? "" : "s");
}

bool startScreenIsOpen() { return isTop(); }

// Weather and reinforcements come from the game state, which the set-up messages change; the other
// lamps show this machine's options. Comparing the one counter choice with each of its three lamps
// lights at most one.
void drawStartOptionLamps() {
    const screens::gameOptionsInUse& o = screens::optionsInUse();
    const gameState& s = model().state;
    lamp(reducedGraphics, o.reducedGraphics != 0);
    lamp(hexGrid, o.gridOption != 0);
    lamp(cityLabels, o.labelsOption != 0);
    for (int k = 0; k < 3; ++k) lamp(counterFirst + k, o.counterChoice == k);
    lamp(variableWeather, s.variableWeather != 0);
    lamp(variableReinforcements, s.variableReinforcements != 0);
    lamp(computerBritish, o.computerBritish != 0);
}

void drawStartSidePanels(int flag) {
    (void)flag;
    if (!isTop()) return;
    // The lock dims frames and pictures, greys the list and the scenario's labels, and gives each
    // side's texts its own locked colour.
    const bool locked = gStart.setupLocked != 0;
    for (int32_t id : {title, turns, startDate, endDate, timeLimit}) setLabelColour(id, locked ? kTextLocked : kTextPlain);
    for (const Frame& f : kFrames) drawParts(f.sx, f.sy, f.w, f.h, f.dx, f.dy, locked);
    const gameState& s = model().state;
    const int16_t controllers[2] = {s.allied.controller, s.axis.controller};
    for (int side = 0; side < 2; ++side) {
        const int index = controllerPictureIndex(controllers[side], gStart.networkGame != 0, model().machine.localPlayer);
        const PictureCell cell = controllerPictureCell(side, index);
        drawParts(cell.x, cell.y, controllerPictureWidth, controllerPictureHeight, kControllerX[side], kControllerY, locked);
    }
    setSideTexts();
    setLabelColour(alliedController, locked ? kAlliedLockedColour : kTextPlain);
    setLabelColour(axisController, locked ? kAxisLockedColour : kTextPlain);
    for (int k = 0; k < 4; ++k) {
        setLabelColour(alliedSettingFirst + k, locked ? kAlliedLockedColour : kTextPlain);
        setLabelColour(axisSettingFirst + k, locked ? kAxisLockedColour : kTextPlain);
    }
    drawListRows();
    // Brings the label texts and colours set above to the screen; frames, pictures and rows were
    // drawn directly.
    drawDirty();
}

// Carries out a pick once its message has come back, on the machine that picked and on the other
// one. An unknown name, or a list that is not loaded, leaves the selection as it was.
void selectScenarioByName(const char* name) {
    if (!gStart.listReady) return;
    const int entry = gStart.list.find(name);
    if (entry < 0) return;
    // The stored names were bounded when the list was read; the name still has to make a
    // file name before the state takes it.
    char stem[9];
    // Tested before anything is changed, so a name that makes no valid stem leaves both the
    // selection and the game state untouched.
    if (!scenarioStemOf(gStart.list.names[entry], stem)) return;
    const int previous = gStart.selectedScenario;
    // Set before the old row is redrawn: that row no longer matches the selection and loses its
    // highlight.
    gStart.selectedScenario = static_cast<int16_t>(entry);
    drawEntryRow(previous);
    gameState& s = model().state;
    // Copies the whole width of the field, which a full-length stem fills without a terminator;
    // readers must bound the name by the field's size.
    std::memcpy(s.scenarioName, stem, sizeof s.scenarioName);
    std::memset(s.scenarioTitle, 0, sizeof s.scenarioTitle);
    // The title was zeroed just before and one byte is held back, so it is terminated even when it
    // has to be cut.
    std::memcpy(s.scenarioTitle, gStart.list.titles[entry], strnlen(gStart.list.titles[entry], sizeof s.scenarioTitle - 1));
    // The guest cannot scroll while its set-up is locked, so its list follows the host's pick.
    // With ten rows and the top at 0, entry 12 moves the top to 12 - 9 = 3 and appears on the last
    // row; an entry above the window becomes the top row.
    if (gStart.networkGame != 0 && gStart.isHost == 0) {
        if (entry < gStart.scenarioListTop)
            gStart.scenarioListTop = static_cast<int16_t>(entry);
        else if (entry - gStart.scenarioListTop > startListRows - 2)
            gStart.scenarioListTop = static_cast<int16_t>(entry - (startListRows - 1));
        drawListRows();
    }
    drawEntryRow(entry);
    ScenarioHeaderText header;
    // A result of 0 means the header was read. On failure the three labels are emptied, so the
    // turns and dates of the scenario selected before do not stay beside the new title.
    if (readScenarioHeader(gameFileStore(), gStart.list.names[entry], 3, model(), &header) == 0) {
        setLabel(turns, header.turns.c_str());
        setLabel(startDate, header.start.c_str());
        setLabel(endDate, header.end.c_str());
    } else {
        setLabel(turns, "");
        setLabel(startDate, "");
        setLabel(endDate, "");
    }
    redrawListButtons();
    setLabel(title, gStart.list.titles[entry]);
    drawDirty();
}

void startScreenPhase(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADING:
        if (xTextTable != nullptr) xTextTable->xLoad();
        gStart.selectedScenario = -1;
        fillScenarioList(gStart.list, gameFileStore(), model());
        gStart.scenarioCount = static_cast<int16_t>(gStart.list.count);
        // Raised once the list is filled; until then picks by entry and by name are ignored.
        gStart.listReady = true;
        xDebugPrintf(1, "start screen: %d scenarios listed\n", gStart.scenarioCount);
        for (int i = 0; i < gStart.scenarioCount; ++i) {
            char line[80];
            std::snprintf(line, sizeof line, "start screen: row %d %s\n", i, gStart.list.names[i]);
            xDebugText(2, line);
        }
        break;
    case xk_PHASE_LOADED:
        if (xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
        break;
    case xk_PHASE_UNLOADING:
        if (xTextTable != nullptr) xTextTable->xUnload();
        break;
    case xk_PHASE_UNLOADED:
        // Lowered before the list is emptied, so nothing draws or picks from the cleared entries.
        gStart.listReady = false;
        gStart.list.clear();
        gStart.scenarioCount = 0;
        break;
    case xk_PHASE_UNCOVERED:
        // The set-up may have changed under the pop-up (messages from the other machine).
        drawStartSidePanels(0);
        // This redraw also carries out a load that was requested while the pop-up was open.
        if (xScreenStack != nullptr) xScreenStack->xRedrawCurrent();
        break;
    case xk_PHASE_REPAINT:
        drawStartSidePanels(0);
        break;
    default:
        break;
    }
}

void startScreenRedraw(xcElementList* screen) {
    (void)screen;
    if (!isTop()) return;
    const bool network = gStart.networkGame != 0;
    const bool locked = gStart.setupLocked != 0;
    if (network) {
        if (auto* b = dynamic_cast<xcBitmapButton*>(element(normalPlay))) b->xSetSource(kNetworkNormalPlayX, kNetworkNormalPlayY);
        if (auto* b = dynamic_cast<xcBitmapButton*>(element(loadGame))) b->xSetSource(kNetworkLoadX, kNetworkLoadY);
    }
    // Relies on the control ids from the reduced-graphics button to the third counter button being
    // consecutive.
    for (int32_t id = reducedGraphics; id <= counterFirst + 2; ++id) setState(id, 0);
    setState(quit, 0);
    const bool email = model().state.emailMarker != 0;
    // State 1 marks the kind of play in use. In network play that is the normal button, whatever
    // the e-mail marker says.
    setState(normalPlay, !network && email ? 0 : 1);
    setState(emailPlay, !network && email ? 1 : 0);
    drawStartOptionLamps();

    // While locked, the list, the load buttons and the controls of the set-up are disabled; the
    // display options and Quit stay usable.
    if (locked) {
        for (int32_t id : {loadGame, loadEmail, variableWeather, variableReinforcements, computerBritish, timeLonger, timeShorter, list})
            enable(id, false);
        for (int32_t id = alliedPlayer; id <= kLastSidePicture; ++id) enable(id, false);
    } else {
        for (int32_t id : {list, variableWeather, variableReinforcements}) enable(id, true);
        for (int32_t id = alliedPlayer; id <= kLastSidePicture; ++id) enable(id, true);
        enable(computerBritish, !network);
        const int limit = model().state.timeLimit;
        // These limits match the clamping in the click handler, which keeps the time limit from 0
        // to 15 minutes.
        enable(timeLonger, limit < 15);
        enable(timeShorter, limit > 0);
        // In network play the load button stands for network files and loading e-mail files is
        // off. Otherwise each load button is enabled when its own folder has files to list.
        if (network) {
            enable(loadGame, networkFilesExist());
            enable(loadEmail, false);
        } else {
            enable(loadEmail, emailFilesExist());
            enable(loadGame, numberedSavesExist());
        }
    }
    char limitText[32];
    timeLimitText(model().state.timeLimit, limitText, sizeof limitText);
    setLabel(timeLimit, limitText);
    redrawListButtons();

    // Left until the controls are up to date. The load may close this screen and open the map, so
    // nothing more is drawn here afterwards.
    if (gStart.loadRequested != 0) {
        carryOutLoad();
        return;
    }
    drawDirty();
}

namespace {

// The name box beside each side's player picture ("Human", "Computer"): a click on it changes the
// player as a click on the picture does.
int32_t playerPictureOfNameAt(int32_t x, int32_t y) {
    // The right and lower edges are outside the box: the Allied one covers x 58 to 135 and y 232
    // to 277.
    constexpr int32_t kNameX[2] = {58, 233}, kNameY = 232, kNameWidth = 78, kNameHeight = 46;
    const int32_t pictures[2] = {alliedPlayer, axisPlayer};
    for (int side = 0; side < 2; ++side)
        if (x >= kNameX[side] && x < kNameX[side] + kNameWidth && y >= kNameY && y < kNameY + kNameHeight)
            return pictures[side];
    // 0 tells the caller that no name box was hit.
    return 0;
}

} // namespace

// Handles input for the screen. Clicks on the shared set-up post messages, while clicks on this
// machine's options change and save them at once.
int16_t startScreenEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    // The host's set-up unlocks at the first event after the other machine has arrived. Marking
    // the peer ready makes this happen once; the guest does not pass this test and stays locked
    // here.
    if (gStart.networkGame != 0 && gStart.isHost != 0 && gStart.peerReady == 0 && gStart.peerArrived != 0) {
        gStart.peerReady = 1;
        gStart.setupLocked = 0;
        drawStartSidePanels(0);
        if (isTop()) xScreenStack->xRedrawCurrent();
    }
    const int32_t id = event->code;
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (id) {
        case briefing:
            if (gStart.list.hasEntry(gStart.selectedScenario)) {
                xDebugPrintf(0, "start screen: briefing of %s\n", gStart.list.names[gStart.selectedScenario]);
                // The emblem of the side the player takes: the Allies' when a person plays them.
                const bool alliedHuman = gameModel().state.allied.controller != controllerComputer;
                screens::setTextDocument(briefingFile(gStart.selectedScenario), alliedHuman ? forceUS : forceAxis);
                screens::openTextViewer();
            }
            break;
        case loadGame:
            // Set before the file screen opens: the load later finds the file by this kind and
            // opens the map screen with it.
            gStart.startKind = gStart.networkGame != 0 ? startKindNetwork : startKindSave;
            xDebugPrintf(0, "start screen: file screen to load, start kind %d\n", gStart.startKind);
            openFileScreen(false, false, gStart.networkGame != 0 ? folderNetwork : folderSaves);
            break;
        case loadEmail:
            gStart.startKind = startKindEmail;
            xDebugPrintf(0, "start screen: file screen for e-mail turn files, start kind %d\n", gStart.startKind);
            openFileScreen(false, false, folderEmail);
            break;
        case start:
            if (screens::optionsInUse().reducedGraphics != gStart.reducedGraphicsAtOpen)
                xDebugPrintf(0, "start screen: map detail switched to %d\n", screens::optionsInUse().reducedGraphics != 0 ? 0 : 1);
            // Starting is a message too; the set-up handler then loads the scenario and moves on.
            // In network play the word names the player who pressed Start, in a local game it is
            // 0.
            gameDispatcher().postWord(gmStartGame, model().machine.networkGame ? model().machine.localPlayer : 0);
            break;
        case quit:
            quitNow();
            break;
        case reducedGraphics:
            // A locked option keeps its value; the lamps are drawn again all the same.
            if (!screens::optionsInUse().reducedGraphicsLocked) flipOption(screens::optionsInUse().reducedGraphics);
            drawStartOptionLamps();
            break;
        case hexGrid:
            flipOption(screens::optionsInUse().gridOption);
            drawStartOptionLamps();
            break;
        case cityLabels:
            flipOption(screens::optionsInUse().labelsOption);
            drawStartOptionLamps();
            break;
        case computerBritish:
            flipOption(screens::optionsInUse().computerBritish);
            drawStartOptionLamps();
            break;
        case counterFirst:
        case counterFirst + 1:
        case counterFirst + 2:
            // The three counter buttons have consecutive ids, so the distance from the first one
            // is the choice, 0 to 2.
            screens::optionsInUse().counterChoice = static_cast<int16_t>(id - counterFirst);
            screens::saveStartScreenOptions(screens::optionsInUse().counterChoice);
            drawStartOptionLamps();
            // The lamp that went out is another control than the one clicked: nothing else
            // would draw it before the next full redraw.
            drawDirty();
            break;
        case variableWeather:
        case variableReinforcements:
            // The clicked control's id is itself the message's value and tells which of the two
            // toggles to flip.
            gameDispatcher().postWord(gmStartToggle, id);
            break;
        case timeLonger:
            // The new limit is worked out here and posted as a value, not as a step; at 15 it
            // stays 15.
            gameDispatcher().postWord(gmTimeLimit, std::min(15, model().state.timeLimit + 1));
            break;
        case timeShorter:
            gameDispatcher().postWord(gmTimeLimit, std::max(0, model().state.timeLimit - 1));
            break;
        case rowUp:
            // When the selected entry is the top row, the list scrolls one up before the pick:
            // with top and selection at 4, the top becomes 3 and entry 3 is picked into the top
            // row.
            if (gStart.scenarioListTop != 0 && gStart.scenarioListTop == gStart.selectedScenario) {
                --gStart.scenarioListTop;
                drawListRows();
            }
            pickEntry(gStart.selectedScenario - 1);
            break;
        case rowDown:
            // The same at the lower end: with ten rows, top 0 and entry 9 selected, the top
            // becomes 1 and entry 10 lands on the last row.
            if (gStart.selectedScenario >= 0 && gStart.selectedScenario - gStart.scenarioListTop == startListRows - 1) {
                ++gStart.scenarioListTop;
                drawListRows();
            }
            pickEntry(gStart.selectedScenario + 1);
            break;
        case normalPlay:
        case emailPlay:
            if (xInput != nullptr) xInput->xReset();
            // Either of the two buttons flips the marker, and the redraw moves the mark to the
            // other one. The marker is written directly because e-mail play exists only outside
            // network play.
            if (gStart.networkGame == 0) {
                gameState& s = model().state;
                s.emailMarker = s.emailMarker != 0 ? 0 : 1;
            }
            if (isTop()) xScreenStack->xRedrawCurrent();
            break;
        default:
            break;
        }
        break;
    case xk_EVENT_DRAG_START:
    case xk_EVENT_DRAG:
        // A press with flags set asks for help on the control and changes nothing.
        if (event->flags != 0) {
            showControlHelp(event);
        } else if (id == list) {
            // Dragging along the list picks the row under the pointer; the entry already selected
            // posts nothing, and neither does an empty row.
            if (gStart.setupLocked == 0) pickEntry(gStart.scenarioListTop + startListRowAt(event->y));
        } else if (event->kind == xk_EVENT_DRAG_START && id >= alliedPlayer && id <= kLastSidePicture && gStart.setupLocked == 0) {
            // Sent at the start of the press and not while it is held, so one press moves the
            // player or setting one step.
            gameDispatcher().postWord(gmStartCycle, id);
        }
        break;
    case xk_EVENT_RBUTTON_DOWN:
        showControlHelp(event);
        break;
    case xk_EVENT_LBUTTON:
        if (id == 1 && gStart.setupLocked == 0) {
            if (const int32_t picture = playerPictureOfNameAt(event->x, event->y); picture != 0)
                gameDispatcher().postWord(gmStartCycle, picture);
        }
        break;
    case xk_EVENT_KEY:
        if (id == screens::kKeyQuit) quitNow();
        if (id == screens::kKeyScreenshot) xSaveScreenshot();
        break;
    default:
        break;
    }
    return 0;
}

// Resets the set-up, opens the screen and, in network play, announces this machine. The order
// matters: the handlers are installed before any message is posted, and the state is cleared
// before the network sides are written into it.
void openStartScreen() {
    xDebugPrintf(0, "openStartScreen\n");
    installGameSetupHandlers(gameDispatcher());
    GameModel& m = model();
    // The map screen's turn clock and animations stop with it.
    if (xTimer != nullptr) xTimer->xSetCallback(0, nullptr, 0);
    gStart.selectedScenario = -1;
    gStart.reducedGraphicsAtOpen = screens::optionsInUse().reducedGraphics;
    gStart.scenarioListTop = 0;
    gStart.loadResult = 0;
    gStart.versionAccepted = 0;

    const int players = xNetPlayerCount();
    const int local = xNetLocalPlayer();
    gStart.isHost = local == 0 ? 1 : 0;
    gStart.networkGame = players > 1 ? 1 : 0;
    // A network set-up starts locked with the peer not ready, until the other machine arrives. A
    // local game starts unlocked and counts its peer as ready, so Start depends on the scenario
    // alone.
    gStart.setupLocked = gStart.networkGame;
    gStart.peerReady = gStart.networkGame != 0 ? 0 : 1;
    m.machine.networkGame = gStart.networkGame != 0;
    m.machine.localPlayer = static_cast<int16_t>(gStart.networkGame != 0 ? local : 0);

    gStart.startKind = startKindNew;
    gStart.loadRequested = 0;
    // Clears the whole game state, including the scenario name, the time limit and the e-mail
    // marker. The controllers for network play must be set after this.
    std::memset(&m.state, 0, sizeof m.state);
    // A new game starts with an empty message log.
    screens::clearMsgLog();
    if (gStart.networkGame != 0) {
        // The host plays the Allied side, the guest the Axis side.
        m.state.allied.controller = controllerHelp1;
        m.state.axis.controller = controllerHelp2;
    }
    clearVpTables(m, true);

    if (xScreenStack == nullptr ||
        xScreenStack->xOpenScreen(ids::screenStart, startScreenEvent, startScreenRedraw, screens::setPointerForControls, startScreenPhase, nullptr) != 0) {
        xDebugPrintf(0, "openStartScreen: the start screen could not be opened\n");
        return;
    }
    // Labels can be set only once the screen is open and topmost.
    setLabel(title, "No Scenario Selected");
    drawStartSidePanels(0);
    startScreenRedraw(nullptr);

    if (gStart.networkGame != 0) {
        // The arrival and this program's version are posted now that the screen can show their
        // effects, and the poll handles waiting messages without waiting for the next event.
        gameDispatcher().postWord(gmPeerArrived, local);
        gameDispatcher().postWord(gmVersion, programVersion());
        gameDispatcher().poll();
    }
    tellUntoldPeerVersion();
    drawDirty();
    // Comes last, when the start screen is complete and drawn.
    offerInterruptedGame();
}

} // namespace tavik
