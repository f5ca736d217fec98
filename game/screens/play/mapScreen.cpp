#include "game/screens/play/mapScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/display/xDrawScreen.h"
#include "engine/window/xShellHooks.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcButton.h"
#include "engine/controls/xcLabel.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"
#include "game/ai/programOpponent.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/play/computerTurnView.h"
#include "game/model/rules/bridges.h"
#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/rules/supply.h"
#include "game/model/rules/withdrawals.h"
#include "game/screens/popups/assaultScreen.h"
#include "game/screens/popups/bridgeResult.h"
#include "game/screens/common/cursors.h"
#include "game/screens/popups/equipmentScreen.h"
#include "game/screens/play/endOfGame.h"
#include "game/screens/play/gameMenu.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/map/animations/markerAnimation.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/messageLog.h"
#include "game/screens/map/animations/moveAnimation.h"
#include "game/screens/map/orders/nextUnit.h"
#include "game/screens/common/musicService.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/popups/optionsPopup.h"
#include "game/screens/popups/orderOfBattle.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/map/panels/sidePanel.h"
#include "game/screens/map/panels/stackPanel.h"
#include "game/screens/popups/soundPopup.h"
#include "game/screens/map/orders/specialPanel.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/popups/schedule.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/popups/statusReport.h"
#include "game/screens/map/view/toolbarLamps.h"
#include "game/screens/play/turnClock.h"
#include "game/screens/popups/turnHistory.h"
#include "game/screens/play/turnScreen.h"
#include "platform/os/clock.h"

namespace tavik {

namespace {

using namespace mapControl;
using namespace mapParts;

MapScreenState& gState = mapScreenState();
GameSession* gHooked = nullptr;
int gObserver = 0;

GameModel& model() { return gameSession().model(); }

constexpr int kTimerSlotSecond = 0, kTimerSlotFast = 1;

// ---- view, scroll bars and panels ----------------------------------------------------------

void reapplyMapView() {
    MapView& v = mapScreenView();
    v.setBounds(boundsFromState(model().state.viewBounds));
    requestMapRedraw(mapRedrawAll);
    updateMapScrollBars();
}

// The opening origin of a game: the view centred on the units of the force to move (the
// middle of the scenario's rectangle when none stands on the map).
void centreOnForceToMove() {
    MapView& v = mapScreenView();
    const GameModel& m = model();
    v.setBounds(boundsFromState(m.state.viewBounds));
    const MapBounds& b = v.bounds();
    int64_t sumCol = 0, sumRow = 0, count = 0;
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (!onMapUnit(u) || static_cast<int>(u.force()) != m.state.forceToMove) continue;
        sumCol += u.hexX;
        sumRow += u.hexY;
        ++count;
    }
    const int32_t col = count != 0 ? static_cast<int32_t>(sumCol / count) : (b.minCol + b.maxCol) / 2;
    const int32_t row = count != 0 ? static_cast<int32_t>(sumRow / count) : (b.minRow + b.maxRow) / 2;
    const HexCoord o = v.centringOrigin(col, row);
    v.moveOrigin(o.col, o.row);
}

// The computer's turns have themes of their own (in a game of two computer sides the first
// one plays on); a person's phase after them brings a person's theme back.
void playPhaseTheme(const GameModel& m, bool computerTurn) {
    const int32_t playing = screens::rememberedCdMusic();
    const bool humanTheme = playing >= screens::kFirstHumanTheme && playing < screens::kFirstHumanTheme + screens::kTurnThemeCount;
    const bool computerTheme =
        playing >= screens::kFirstComputerTheme && playing < screens::kFirstComputerTheme + screens::kTurnThemeCount;
    if (computerTurn) {
        if (!(m.machine.bothComputer && computerTheme)) screens::playTurnTheme(false);
    } else if (!humanTheme) {
        screens::playTurnTheme(true);
    }
}

bool localPlayerMayAct();

void runCommand(int command) {
    ++gState.commandsRun[command];
    switch (command) {
    case mapCommandBridgeResult: screens::openBridgeResult(); break;
    case mapCommandNextTurn:
        gameSession().sequence().nextForceTurn(gState.resumeTurn);
        afterComputerTurns();
        break;
    case mapCommandPhaseStart: gameSession().sequence().startPhase(); break;
    case mapCommandSidePanel: drawSidePanel(); break;
    case mapCommandTurnStatus: drawTurnStatus(1); break;
    case mapCommandWithdrawals: {
        // The count queued with the command: phase starts that ran since count anew.
        const int units = takeWithdrawalNoticeUnits();
        xDebugPrintf(0, "map screen: %d units were withdrawn\n", units);
        if (units > 0 && localPlayerMayAct())
            showWithdrawalMsg(units, [](const char* a, const char* b, const char* c, const char* d) {
                showMsgBox(0, 1, a, b, c, d, nullptr);
            });
        break;
    }
    default: break;
    }
}

// The pending redraw level, with the return to the view's saved origin after a load.
void applyRedrawLevel() {
    if (gState.redrawLevel == 0) return;
    int16_t level = gState.redrawLevel;
    gState.redrawLevel = 0;
    if (level == mapRedrawRescrollSmooth || level == mapRedrawRescroll) {
        if (level == mapRedrawRescrollSmooth) scrollMapViewTo(gState.rescrollX, gState.rescrollY);
        else mapScreenView().moveOrigin(gState.rescrollX, gState.rescrollY);
        level = mapRedrawAll;
        updateMapScrollBars();
    }
    redrawMapView(level);
}

// The turn screen is about to open over the map, and the map's events wait until it goes: what
// they would show is shown now, so that behind the turn screen stand the view, the side panel,
// the minimap, the lamps and the clock of the turn that comes (and not blank or the last
// force's). The side panel of a phase still to start has no special-phase panel yet.
// The side panel of the force whose turn screen is up: before its phase starts, or of its
// phase resumed after a load (only a loaded solo game resumes without a new phase start).
void drawSidePanelOfComingTurn() {
    const GameModel& m = model();
    const sequenceState& q = m.rules.sequence;
    const bool phaseComes =
        q.resumeArgument == 0 || q.continueRequested || m.machine.networkGame || m.state.emailMarker != 0;
    if (phaseComes) drawSidePanelBeforePhase();
    else drawSidePanel();
}

void prepareMapForTurnScreen() {
    if (!mapScreenIsTop()) return;
    applyRedrawLevel();
    drawSidePanelOfComingTurn();
    gState.refreshMinimap = false;
    showMinimap();
    gState.lampLog = gState.lampReinforcements = -1;
    updateTurnIndicators(0);
    screens::programTurnClock().showNow();
    drawDirty();
}

// ---- the start kinds -----------------------------------------------------------------------

// A load of kind 2-4 that fails: back to the start screen with the loader's message.
void loadFailed(const char* what, const std::string& error) {
    xDebugPrintf(0, "map screen: %s could not be loaded: %s\n", what, error.c_str());
    if (xScreenStack != nullptr) {
        xScreenStack->xCloseAllPopups();
        xScreenStack->xCloseScreen();
    }
    openStartScreen();
    std::string line = error.empty() ? std::string("It is damaged or missing.") : error;
    if (line.size() > 40) line.resize(40);
    showMsgBox(0, 1, "Load Game", "The game could not be loaded.", line.c_str(), "", nullptr);
}

// The quick save was written at the start of a computer turn: when a person has not taken that
// side over, the computer plays the turn again from its start to its end, and the game goes on.
void resumeInterruptedComputerTurn() {
    GameSession& session = gameSession();
    redrawMapView(mapRedrawAll);
    // The computer's turn has its own music, as when it began.
    if (session.sequence().sideToMoveIsComputer()) playPhaseTheme(session.model(), true);
    pumpWindowMsgs();
    const bool resumed = resumeComputerTurn(session.sequence(), programComputerOpponent());
    // The turn played again is over (the turns after it keep their own note); a close that cut
    // this turn or a later one short notes that afresh, as in any game of computer turns.
    EngineFileStore files;
    noteComputerTurn(files, false);
    const bool stoppedByClose = afterComputerTurns();
    xDebugPrintf(0, "map screen: %s\n", stoppedByClose ? "the continued game was closed during a computer turn"
                                         : resumed      ? "the interrupted computer turn was played to its end"
                                                        : "the interrupted turn goes on with people playing");
}

// Answers false when the screen closed (a failed load).
bool carryOutStartKind() {
    GameModel& m = model();
    // A new or loaded game starts with nothing selected and no pointer mode on.
    gameSession().moves().clearSelection(false);
    resetMapOrders();
    SaveFileInfo info;
    int result = saveLoaded;
    const char* what = "";
    switch (gState.startKind) {
    case mapStartNew:
        gameSession().sequence().initNewGameState();
        centreOnForceToMove();
        reapplyMapView();
        // The turn screen comes up over the opening view: it is drawn now, not after the turn
        // screen (the start kind's event handles nothing else).
        redrawMapView(mapRedrawAll);
        return true;
    case mapStartQuickSave:
        what = "the quick save";
        // The game goes on as it was set up: a game of two computer sides stays one.
        result = quickLoadGame(m, gameFileStore(), info);
        break;
    case mapStartSave:
    case mapStartEmail:
    case mapStartNetwork:
        what = gState.startKind == mapStartSave ? "the saved game"
               : gState.startKind == mapStartEmail ? "the e-mail turn file" : "the network game";
        gState.resumeTurn = 1;
        result = loadChosenFile(gState.startKind, info);
        break;
    default: return true;
    }
    if (result != saveLoaded) {
        std::string error = info.error;
        if (error.empty()) error = result == saveNotFound ? "The file is missing." : "The file is damaged.";
        loadFailed(what, error);
        return false;
    }
    mapScreenView().counters().forgetAll();
    mapScreenView().setBounds(boundsFromState(m.state.viewBounds));
    requestRescrollAfterLoad(info.header.viewX, info.header.viewY, info.scenarioChanged);
    queueMapCommand(mapCommandSidePanel);
    if (gState.startKind == mapStartQuickSave) {
        // The turn is played again in the view it was saved with.
        mapScreenView().moveOrigin(info.header.viewX, info.header.viewY);
        resumeInterruptedComputerTurn();
    }
    return true;
}

// ---- timers: they only ask; the next event does the work ------------------------------------

// The turn clock draws into its strip at once: its seconds must not wait for an event.
void onSecondTick() {
    gState.secondTickDue = true;
    screens::programTurnClock().second();
}
// The selected stack's marker and the palette's cycling are drawn at once too.
void onFastTick() {
    gState.fastTickDue = true;
    onMarkerTick();
}

void setTimers(bool on) {
    if (xTimer == nullptr) return;
    if (on) restartMarkerAnimation();
    xTimer->xSetCallback(kTimerSlotSecond, on ? &onSecondTick : nullptr, 10);
    xTimer->xSetCallback(kTimerSlotFast, on ? &onFastTick : nullptr, 1);
}

// ---- controls and keys ---------------------------------------------------------------------

void enableInfoButtons() {
    for (int32_t id : {borders, units, zones, supply, endTurn, dimActed, dimUnready}) setState(id, 0);
}

// The order and bridge buttons follow the selection, the pending undo and the view.
void updateOrderButtons() {
    for (int32_t id = firstOrder; id <= lastOrder; ++id) setState(id, orderButtonState(id));
    for (int32_t id : {blowBridge, buildBridge}) setState(id, bridgeButtonState(id));
    // The stack panel's slots and small counters take presses while a stack is selected.
    for (int32_t id : {unitPanel, unitSlots}) setState(id, model().order.selectionActive != 0 ? 0 : 2);
    drawDirty();
}

// The orders changed the selection's marks or the map: the view and the stack panel show it
// before the next event.
void afterOrder() {
    updateOrderButtons();
    drawStackPanel();
    // The redraw the order asked for is served here, once: left pending, the next event (the
    // release of the same press) would draw the view a second time. A rescroll stays pending
    // for the event loop, which moves the view first.
    int16_t level = mapRedrawChanged;
    if (gState.redrawLevel != mapRedrawRescrollSmooth && gState.redrawLevel != mapRedrawRescroll) {
        if (std::abs(gState.redrawLevel) > std::abs(level)) level = gState.redrawLevel;
        gState.redrawLevel = 0;
    }
    redrawMapView(level);
    drawDirty();
}

bool localPlayerMayAct() {
    const GameModel& m = model();
    return gameDispatcher().mayPlayerAct(m.machine.networkGame ? m.machine.localPlayer : 0) != 0;
}

void cycleBorders() {
    MapDisplay& d = mapScreenView().display();
    // Both off, both on, the minimap's dots only, both off.
    if (!d.flags[5] && !d.flags[6]) d.flags[5] = d.flags[6] = true;
    else if (d.flags[5] && d.flags[6]) d.flags[6] = false;
    else d.flags[5] = d.flags[6] = false;
    requestMinimapRefresh();
    requestMapRedraw(mapRedrawAll);
}

void endForceTurnNow() {
    GameModel& m = model();
    if (m.state.viewingForce != m.state.forceToMove) return;
    if (!localPlayerMayAct()) return;
    if (m.order.selectionActive != 0) doOrderCommand(9);
    requestMapRedraw(mapRedrawAll);
    const int16_t zero = 0;
    gameDispatcher().post(gmEndTurn, &zero, sizeof zero);
}

void onMapControlClick(const xcEvent& event) {
    beforeMapControl(event.code);
    switch (event.code) {
    case borders: cycleBorders(); break;
    case units: toggleShowUnits(); break;
    case zones: toggleMapOption(7); break;
    case supply: toggleMapOption(8); break;
    case endTurn: endForceTurnNow(); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        doOrderCommand(event.code);
        if (xInput != nullptr) xInput->xReset();
        afterOrder();
        break;
    case dimActed:
    case dimUnready: {
        MapDisplay& d = mapScreenView().display();
        const int16_t mode = static_cast<int16_t>(event.code);
        d.dimMode = d.dimMode == mode ? 0 : mode;
        requestMapRedraw(mapRedrawAll);
        break;
    }
    case minimise:
        if (xVorn != nullptr) xVorn->xMinimise();
        break;
    case mapDetail: switchMapDetail(); break;
    case gameMenu: openGameMenu(); break;
    case messageLog: screens::openChatLog(); break;
    case schedule: screens::openSchedule(); break;
    case equipment: screens::openEquipment(); break;
    case status: screens::openStatusReport(); break;
    case history: screens::openTurnHistory(); break;
    case alliedOb: screens::openOrderOfBattle(sideAllied); break;
    case axisOb: screens::openOrderOfBattle(sideAxis); break;
    default: xDebugPrintf(1, "map screen: control %d has no action\n", static_cast<int>(event.code)); break;
    }
}

void toggleMapOptionKey(int16_t& option, int mapOption) {
    option = option != 0 ? 0 : 1;
    screens::saveStartScreenOptions(screens::optionsInUse().counterChoice);
    toggleMapOption(mapOption);
}

void onMapKey(const xcEvent& event) {
    const int32_t key = event.code;
    if (key == screens::kKeyScreenshot) {
        xSaveScreenshot();
        return;
    }
    if (key == '1') return toggleMapOptionKey(screens::optionsInUse().gridOption, 1);
    if (key == '2') return toggleMapOptionKey(screens::optionsInUse().labelsOption, 4);
    if (key == '0') return recentreOnSelection();
    if (key == 'o') return screens::openOptionsScreen();
    if (key == 'm') return screens::openSoundScreen();
    if (!localPlayerMayAct()) return;
    switch (key) {
    case 8:
    case ' ':
        if (groupOrUngroupStack(key == ' ')) afterOrder();
        break;
    // The keys act as their tool-bar buttons, pending picks ended first as the buttons end them.
    case 'c': beforeMapControl(borders); cycleBorders(); break;
    case 'p': beforeMapControl(zones); toggleMapOption(7); break;
    case 's': beforeMapControl(supply); toggleMapOption(8); break;
    case 'u': beforeMapControl(units); toggleShowUnits(); break;
    default: break;
    }
}

void onMapDrag(const xcEvent& event) {
    if ((event.flags & 1) != 0 && event.code != map) {
        showControlHelp(&event);
        return;
    }
    const bool press = event.kind == xk_EVENT_DRAG_START;
    switch (event.code) {
    case map:
        if (onMapEvent(event.kind, event.x, event.y, event.flags)) afterOrder();
        break;
    case blowBridge:
    case buildBridge:
        if (press && toggleBridgeMode(event.code)) {
            updateMapPointer(event.x, event.y, event.flags);
            afterOrder();
        }
        break;
    case unitPanel: {
        if (!press) break;
        const MapPointerModes& modes = mapOrdersState().modes;
        const bool picking = modes.footReplacementPick || modes.armourReplacementPick || modes.supplyPick;
        if (picking ? specialPanel().onPanelSlotPick(unitSlotHit(event.x)) : onUnitSlotClick(unitSlotHit(event.x))) afterOrder();
        break;
    }
    case markerSlots:
    case footSteps:
    case armourSteps:
    case supplyActions:
        // A replacement row makes the next-unit search offer the force's reduced units first.
        if (event.code == footSteps || event.code == armourSteps) markFullUnitsVisited(model());
        if (!press) break;
        clearPointerModes(true, false);
        if (specialPanel().onSpecialPanelClick(event.code, event.x, event.y, (event.flags & 2) != 0)) {
            updateMapPointer(event.x, event.y, event.flags);
            afterOrder();
        }
        break;
    case unitSlots:
        // The summary's small counters: one a slot.
        if (press && onUnitSlotClick(summaryCounterHit(event.x, event.y))) afterOrder();
        break;
    case minimap:
        // A press scrolls there; a drag moves the view with the pointer.
        if (press || event.kind == xk_EVENT_DRAG) centreOnMinimapPoint(event.x, event.y, !press);
        break;
    default: break;
    }
}

// The engineering result of a bridge order this machine gave: its pop-up at the next event.
void showBridgeResult() {
    const int result = takeBridgeResult();
    if (result < bridgeBuilt || result > bridgeDestroyed) {
        showMsgBox(0, 1, "Engineers", "Nothing could be done.", "", "", nullptr);
        return;
    }
    screens::setBridgeResult(result);
    queueMapCommand(mapCommandBridgeResult);
}

// ---- the observer --------------------------------------------------------------------------

void onGameMessage(const gameMsg& msg, int, bool sentHere) {
    if (!gState.open) return;
    // Whatever the message changed, the changed hexes show it at the next event.
    requestMapRedraw(mapRedrawChanged);
    if (msg.type == gmMoveUndo) showPathAfterUndo();
    if (msg.type == gmMoveOrder || msg.type == gmMoveUndo) markSelectedHex();
    if (msg.type == gmMoveOrder && sentHere) afterOwnMove();
    if (msg.type == gmMoveOrder || msg.type == gmMoveUndo) {
        drawStackPanel();
        if (msg.type == gmMoveOrder && sentHere) clearStackPanelSlots();
    }
    if (msg.type >= gmUnitAction && msg.type <= gmAirMarker) drawTurnStatus(1);
    refreshSelectionDistances();
    // The engineers' result is for the person who gave the order, never for the computer's.
    if ((msg.type == gmBridgeBuild || msg.type == gmBridgeBlow) && sentHere && !model().machine.computerBusy)
        showBridgeResult();
    // While the computer plays, the order buttons stay disabled until its turns are over.
    if (!mapScreenView().display().computerRunning) updateOrderButtons();
    if (msg.type == gmEndTurn) updateTurnIndicators(0);
    // A combat nobody ordered here (the computer's, the other player's) is reported in the
    // bottom panel; the computer's is held in sight a moment while the report is read. A
    // person's own assault has its result box.
    if (msg.type == gmCombatResult && (model().machine.computerBusy || !sentHere)) {
        combatResult r;
        std::memcpy(&r, msg.payload, sizeof r);
        showCombatReport(r);
        requestMapRedraw(mapRedrawAll);
        if (model().machine.computerBusy) showComputerCombat(HexCoord{r.targetX, r.targetY});
    }
    if (msg.type == gmTurnScreenDone) {
        const GameModel& m = model();
        mapScreenView().display().watchingOpponent =
            m.machine.networkGame && gameDispatcher().mayPlayerAct(m.machine.localPlayer) == 0;
    }
}

} // namespace

// ---- public --------------------------------------------------------------------------------

void clearMapForTimeUp() {
    if (!gState.open || xScreenStack == nullptr) return;
    // An assault being prepared is given up on every machine, not only closed here.
    cancelAssaultScreen();
    xScreenStack->xCloseAllPopups();
    if (model().order.selectionActive != 0) doOrderCommand(9);
    requestMapRedraw(mapRedrawAll);
}

void installMapScreenHooks(GameSession& session) {
    if (gHooked == &session) return;
    if (gHooked != nullptr && gObserver != 0) gHooked->dispatcher().removeObserver(gObserver);
    gHooked = &session;
    TurnSequenceHooks& h = session.sequence().hooks();
    h.queueMapCommand = [](int command) { queueMapCommand(command); };
    h.withdrawalNotice = [](int units) {
        if (model().machine.bothComputer) {
            // Nobody is there to click a box away: a game of two computer sides goes on, the
            // notice in the bottom panel.
            char line[80];
            std::snprintf(line, sizeof line, "Vorhal Directive: %d units have been withdrawn to other areas!", units);
            xDebugPrintf(0, "map screen: %s\n", line);
            if (mapScreenIsBase()) showPanelReport(PanelReportLines{line, "", "", ""});
            return;
        }
        queueWithdrawalNotice(units);
    };
    h.showTurnScreen = [](int force) {
        prepareMapForTurnScreen();
        showTurnScreen(force);
    };
    h.closeTurnScreen = closeTurnScreen;
    h.turnScreenOpen = turnScreenIsOpen;
    h.redrawTurnScreen = redrawTurnScreen;
    h.endOfGame = [](bool alliedHuman, bool axisHuman) {
        xDebugPrintf(0, "map screen: the game is over (Allied %s, Axis %s)\n", alliedHuman ? "person" : "computer",
                     axisHuman ? "person" : "computer");
        queueMapCommand(mapCommandSidePanel);
        requestMapRedraw(mapRedrawAll);
        screens::doGameEndAnimation(axisHuman, alliedHuman);
    };
    h.endOfForceTurnScreens = [](GameModel&) {
        screens::stopTurnTimerAtEndOfTurn();
        if (xScreenStack != nullptr && gState.open) {
            while (xScreenStack->xDepth() > 0 && !turnScreenIsOpen()) xScreenStack->xClosePopup();
        }
        clearPanelAreas();
    };
    h.phaseStartScreens = [](GameModel& m) {
        resetMapOrders();
        rebuildCountersForViewer(m, mapScreenView().counters(), mapScreenSheets());
        playPhaseTheme(m, m.rules.sequence.computerTurn);
        queueMapCommand(mapCommandSidePanel);
        requestMapRedraw(mapRedrawAll);
    };
    h.log = [](const char* text) {
        xDebugPrintf(1, "turn sequence: %s\n", text);
        onComputerTurnStep(text);
    };
    gObserver = session.dispatcher().addObserver(onGameMessage);
    installAssaultScreenHooks(session);
    installMoveAnimation(session.moves());
    // The undo snapshot keeps where this machine's view stood; taking the move back on the
    // machine that views the force to move returns the view there, drawn whole with the
    // restored hexes.
    session.moves().viewOrigin = [] {
        const MapView& v = mapScreenView();
        return HexXY{static_cast<int16_t>(v.originCol()), static_cast<int16_t>(v.originRow())};
    };
    session.moves().restoreViewOrigin = [](int col, int row) {
        if (!mapScreenView().moveOrigin(col, row)) return;
        updateMapScrollBars();
        requestMapRedraw(mapRedrawAll);
    };
    // The program's special-phase panel follows the program's session from here on.
    if (&session == &gameSession()) specialPanel();
    // The turn clock handles messages 35 and 36 from the first map screen on.
    if (&session == &gameSession()) screens::programTurnClock();
}

void doMapScreen(int16_t kind) {
    ++gState.openCount;
    gState.lastOpenKind = kind;
    xDebugPrintf(0, "doMapScreen: start kind %d\n", static_cast<int>(kind));
    installMapScreenHooks(gameSession());
    // The computer plays its sides through the session's turn sequence from the first turn on.
    installComputerScreenHooks(programComputerOpponent());
    const GameModel& m = model();
    if (kind == mapStartQuickSave) {
        std::vector<uint8_t> probe;
        if (m.machine.networkGame ||
            gameFileStore().read(".\\save\\tolva.sav", 0, probe) == GameFileStore::ReadResult::missing)
            kind = mapStartNew;
    }
    const MapScreenState fresh;
    const int openCount = gState.openCount;
    gState = fresh;
    gState.openCount = openCount;
    gState.lastOpenKind = kind;
    if (kind == mapStartRefresh) {
        gState.startJustRan = 1;
        gState.resumeTurn = 1;
        gState.refreshView = true;
    }
    // Another game (new, loaded or resumed): the reports forget what they showed of the last.
    if (kind != mapStartRefresh) screens::resetStatusReport();
    gState.startKind = kind;
    gState.startPending = 1;
    gState.queueTurnOnOpen = kind != mapStartQuickSave ? 1 : 0;
    if (xScreenStack == nullptr) return;
    // A new screen starts with the display of a new screen; the options file says the rest.
    mapScreenView().display() = MapDisplay{};
    syncDisplayWithOptions();
    mapScreenView().forget();
    mapScreenView().counters().forgetAll();
    const int16_t error = xScreenStack->xOpenScreen(ids::screenMap, &mapScreenOnEvent, &mapScreenOnOpen,
                                                    &mapScreenOnPointer, &mapScreenOnCommand, nullptr);
    if (error != 0) {
        xDebugPrintf(0, "doMapScreen: the map screen did not open (%d)\n", static_cast<int>(error));
        openStartScreen();
        showMsgBox(0, 1, "Map Screen", "The map screen could not", "be opened.", "", nullptr);
        return;
    }
    gState.open = true;
    resetPanelPicture();
    // initMapScreen
    setTimers(true);
    enableInfoButtons();
    mapScreenView().setBounds(boundsFromState(m.state.viewBounds));
    redrawMapView(mapRedrawAll);
    updateMapScrollBars();
    if (gState.queueTurnOnOpen != 0) queueMapCommand(mapCommandNextTurn);
    pumpWindowMsgs();
    xScreenStack->xRedrawCurrent();
    drawDirty();
}

int16_t mapScreenOnEvent(const xcEvent* event) {
    if (event == nullptr || !gState.open) return 0;
    if (gState.startJustRan == 0) gState.resumeTurn = 0;
    if (gState.startPending != 0) {
        if (!carryOutStartKind()) return 0;
        gState.startPending = 0;
        gState.startJustRan = 1;
        return 0;
    }
    gState.startJustRan = 0;
    if (gState.refreshMinimap) {
        gState.refreshMinimap = false;
        showMinimap();
    }
    if (gState.pendingCommands != 0) {
        // Every pending command runs, lowest first; 1, 2 and 7 end the event.
        while (gState.pendingCommands != 0 && gState.open) {
            int command = 1;
            while ((gState.pendingCommands & (1u << command)) == 0) ++command;
            gState.pendingCommands = static_cast<uint16_t>(gState.pendingCommands & ~(1u << command));
            runCommand(command);
            if (command == mapCommandBridgeResult || command == mapCommandNextTurn || command == mapCommandWithdrawals)
                return 0;
        }
    } else {
        updateTurnIndicators(0);
    }
    if (gState.secondTickDue) {
        gState.secondTickDue = false;
        updateTurnIndicators(0);
    }
    gState.fastTickDue = false;
    if (gState.refreshSidePanel) {
        gState.refreshSidePanel = false;
        clearPanelAreas();
        drawSidePanel();
    }
    gState.refreshSelectNext = false;  // the selection comes with the orders
    if (gState.refreshView) {
        gState.refreshView = false;
        reapplyMapView();
    }
    applyRedrawLevel();
    switch (event->kind) {
    case xk_EVENT_CLICK: onMapControlClick(*event); break;
    case xk_EVENT_DRAG:
    case xk_EVENT_DRAG_START:
    case xk_EVENT_DRAG_END:
    case xk_EVENT_DRAG_HOLD: onMapDrag(*event); break;
    case xk_EVENT_KEY: onMapKey(*event); break;
    case xk_EVENT_SCROLL:
        if (event->code == hScroll) {
            if (auto* h = bar<xcScrollBar>(hScroll)) scrollMapViewTo(h->xValue(), -1);
        } else if (event->code == vScroll) {
            if (auto* v = bar<xcScrollBar>(vScroll)) scrollMapViewTo(-1, v->xValue());
        }
        drawDirty();
        break;
    case xk_EVENT_RBUTTON_DOWN: showControlHelp(event); break;
    case xk_EVENT_RBUTTON: // a right press beside the controls: the tool bar's lamps tell what they show
        if (event->code == 1) screens::showToolbarLampHelp(event->x, event->y);
        break;
    default: break;
    }
    return 0;
}

void mapScreenOnOpen(xcElementList*) {
    if (!gState.open) return;
    const GameModel& m = model();
    for (int32_t id : {map, minimap, gameMenu, status, alliedOb, axisOb, history, equipment, minimise, mapDetail})
        setState(id, 0);
    setState(messageLog, (m.machine.networkGame || m.state.emailMarker != 0) ? 0 : 2);
    setState(schedule, m.state.turn > m.state.lastTurn ? 2 : 0);
    // The order buttons start disabled; those the selection allows are enabled again below.
    for (int32_t id = firstOrder; id <= lastOrder; ++id) setState(id, 2);
    updateOrderButtons();
    drawDirty();
}

void mapScreenOnPointer(int32_t x, int32_t y, int16_t modifiers) {
    if (x == -1 || y == -1) return;
    if (mapScreenIsTop()) updateMapPointer(x, y, modifiers);
    else screens::setPointerForControls(x, y, modifiers);
}

void mapScreenOnCommand(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADING: setCursorType(screens::kPointerBusy); break;
    case xk_PHASE_LOADED:
        setCursorType(screens::kPointerArrow);
        screens::stopCdMusic();
        screens::playTurnTheme(true);
        break;
    case xk_PHASE_UNLOADING:
        // The timers must not call into a screen that is gone.
        setTimers(false);
        screens::stopTurnTimer();
        gState.open = false;
        break;
    case xk_PHASE_UNCOVERED:
        if (xScreenStack != nullptr && xScreenStack->xDepth() == 0) {
            // What lay under the pop-up was put back as it was: the game may have changed
            // since, so the view is brought up to date before it is shown.
            mapScreenView().redraw(model(), false);
            copyViewToScreen();
            if (gState.scrollBarsPending) updateMapScrollBars();
            xScreenStack->xRedrawCurrent();
            showPanels();
            drawDirty();
        }
        break;
    case xk_PHASE_REPAINT:
        requestMapRedraw(mapRedrawAll);
        queueMapCommand(mapCommandSidePanel);
        mapScreenView().forget();
        if (xScreenStack != nullptr) xScreenStack->xRedrawCurrent();
        drawStackPanel();
        showPanels();
        gState.lampLog = gState.lampReinforcements = -1;
        updateTurnIndicators(0);
        drawDirty();
        drawHandoverCurtain(); // a hot-seat turn screen keeps the map covered
        break;
    default: break;
    }
}

void switchMapDetail() {
    setCursorType(screens::kPointerBusy);
    MapDisplay& d = mapScreenView().display();
    d.detailed = !d.detailed;
    requestMapRedraw(mapRedrawAll);
    setCursorType(screens::kPointerArrow);
}

void updateTurnIndicators(int reset) {
    if (!mapScreenIsTop()) return;
    const GameModel& m = model();
    const bool messages = m.machine.networkGame || m.state.emailMarker != 0;
    xcBmap* panel = xFindBmap(17);
    if (panel == nullptr) return;
    auto lamp = [panel](int16_t& remembered, int value, int32_t x, bool force) {
        if (!force && remembered == value) return;
        remembered = static_cast<int16_t>(value);
        panel->xTransScrAbs(value != 0 ? 322 : 340, 181, 17, 17, x, 1);
    };
    if (reset != 0) {
        lamp(gState.lampReinforcements, 0, 295, true);
        if (messages) lamp(gState.lampLog, 0, 352, true);
        gState.lampReinforcements = gState.lampLog = -1;
        return;
    }
    lamp(gState.lampReinforcements, screens::countReinforcementsDue(false), 295, false);
    screens::updateScheduleButton();
    if (messages) lamp(gState.lampLog, screens::hasUnreadChat() ? 1 : 0, 352, false);
}

void setComputerTurnShown(bool on) {
    MapDisplay& d = mapScreenView().display();
    if (on) {
        // The order, information and screen buttons wait for the computer's turn to end.
        for (int32_t id = firstOrder; id <= lastOrder; ++id) setState(id, 2);
        for (int32_t id : {borders, units, zones, supply, endTurn, dimActed, dimUnready, gameMenu, status, alliedOb,
                           axisOb, history, schedule, equipment, messageLog})
            setState(id, 2);
        if (d.flags[7]) toggleMapOption(7);
        d.computerRunning = true;
    } else {
        if (!d.computerRunning) return;
        d.computerRunning = false;
        enableInfoButtons();
        mapScreenOnOpen(nullptr);
        showComputerStatus("");
        // The turn that comes is shown: the side panel has the force to move now (under its
        // turn screen, as its phase will have it).
        if (mapScreenIsBase()) {
            if (turnScreenIsOpen()) drawSidePanelOfComingTurn();
            else drawSidePanel();
        }
    }
    drawDirty();
}

void toggleMapOption(int n) {
    MapDisplay& d = mapScreenView().display();
    switch (n) {
    case 1: d.grid = static_cast<int16_t>(d.grid != 0 ? 0 : 1); break;
    case 2: d.roadOverlay = !d.roadOverlay; break;
    case 3: d.hexsideOverlay = !d.hexsideOverlay; break;
    case 4: d.labels = !d.labels; break;
    case 5: case 6: case 7: case 8: case 9: d.flags[n] = !d.flags[n]; break;
    case 10: d.detailed = !d.detailed; break;
    case 11: d.option11 = true; break;
    default: return;
    }
    if (n != 9) requestMapRedraw(mapRedrawAll);
}

void toggleShowUnits() {
    MapDisplay& d = mapScreenView().display();
    d.showUnits = !d.showUnits;
    requestMapRedraw(mapRedrawAll);
}

} // namespace tavik
