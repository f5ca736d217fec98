#pragma once
// The start screen (base screen 1): the scenario list, both sides' set-up, the time limit, the
// game options, loading a saved game or an e-mail turn file, and starting the game. Every change
// of the set-up is posted as a game message (newGameSetup.h applies them), so that in a network
// game both machines show the same.
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"
#include "game/screens/common/scenarioList.h"

class xcElementList;

namespace tavik {

// Process-wide state of the start screen.
struct StartScreenState {
    int16_t networkGame = 0;
    int16_t isHost = 0;
    int16_t setupLocked = 0;    // set-up controls disabled and dimmed while 1
    int16_t peerReady = 0;      // the start button needs it
    int16_t peerArrived = 0;    // message 27 from player 1 was received
    int16_t selectedScenario = -1;
    int16_t scenarioListTop = 0;
    int16_t scenarioCount = 0;
    int16_t reducedGraphicsAtOpen = 0;
    int16_t startKind = 0;      // 0 new game, 2 numbered save, 3 e-mail turn file, 4 network file
    int16_t loadRequested = 0;
    int16_t versionAccepted = 0;
    int16_t loadResult = 0;
    bool listReady = false;     // the scenario list is allocated (between phases 1 and 4)
    // The file the file screen chose for loading: its name and, for numbered saves, its slot.
    std::string chosenFileName;
    int16_t chosenSlot = 0;
    ScenarioList list;
};
StartScreenState& startScreenState();

// Start kinds of the map screen.
enum : int16_t { startKindNew = 0, startKindSave = 2, startKindEmail = 3, startKindNetwork = 4 };

// Start-screen controls (ids of the screen's element stream).
namespace startControl {
inline constexpr int32_t briefing = 1, loadGame = 2, loadEmail = 3, start = 4, quit = 5;
inline constexpr int32_t title = 6, turns = 7, startDate = 8, endDate = 9, list = 10;
inline constexpr int32_t alliedController = 11, axisController = 12;
inline constexpr int32_t alliedPlayer = 13, axisPlayer = 18;  // first of each side's five pictures
inline constexpr int32_t reducedGraphics = 23, hexGrid = 24, cityLabels = 25, counterFirst = 26;
inline constexpr int32_t variableWeather = 29, variableReinforcements = 30, computerBritish = 31;
inline constexpr int32_t alliedSettingFirst = 32, axisSettingFirst = 36, timeLimit = 40;
inline constexpr int32_t timeLonger = 41, timeShorter = 42, rowUp = 43, rowDown = 44;
inline constexpr int32_t normalPlay = 45, emailPlay = 46;
} // namespace startControl

// Geometry of the list and the side panels, fixed by the screen's art.
inline constexpr int32_t startListRows = 10;
inline constexpr int32_t startListX = 174, startListY = 48, startListRowHeight = 13, startListWidth = 149;

// The row of the list under the view-relative y of a press on the list picture: 0 at or above
// 48, (y - 45) / 13 below that and above 170, else 9.
int startListRowAt(int32_t y);
// The controller picture index of a side: the controller code 0-3 in solo play; in a network game
// 5 for the side this machine plays and 4 for the other.
int controllerPictureIndex(int controller, bool networkGame, int localPlayer);
// Source cell of controller picture `index` (0-5) in the start-screen parts bitmap; side 0 Allied,
// 1 Axis.
struct PictureCell {
    int32_t x, y;
};
PictureCell controllerPictureCell(int side, int index);
inline constexpr int32_t controllerPictureWidth = 32, controllerPictureHeight = 34;

// "%d Minute%s" or "No Time Limit".
void timeLimitText(int minutes, char* out, int outSize);

void openStartScreen();
// Message 4: select the scenario called `name` (from the list; letter case ignored).
void selectScenarioByName(const char* name);
// Redraws both side panels, the controller pictures and texts and the ten list rows.
void drawStartSidePanels(int flag);
// The toggle states of controls 23-31 and 45/46.
void drawStartOptionLamps();

// The start screen's callbacks (the tests drive them).
int16_t startScreenEvent(const xcEvent* event);
void startScreenRedraw(xcElementList* screen);
void startScreenPhase(int32_t phase);

// Whether the start screen is the top screen.
bool startScreenIsOpen();

} // namespace tavik
