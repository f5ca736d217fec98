#pragma once
// The army-data files: the map and order of battle every scenario shares (tavik.dat, .nam,
// .arm, .div, .unt) and a scenario's own <name>.scn and <name>.con. Everything is read into a
// staging copy of the model and replaces the live model only when every file was complete
// and every index in range; a refused scenario leaves the game as it was.
//
// Chance at load (the weather and the reinforcement delays) is rolled by the solo machine or
// the network host before it reports its load finished, so its rolls reach the guest ahead
// of that report; both machines then adjust the schedules and apply the head starts to the
// same rolled values. A restart reads the scenario again without rolling.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"

namespace tavik {

// ---- file records ---------------------------------------------------------------------------

struct scenarioHeader {
    char title[43];        // 0
    char alliedText[50];   // 43
    char axisText[25];     // 93
    int16_t turns;         // 118
    int16_t startDay;      // 120
    int16_t startMonth;    // 122
    int16_t startYear;     // 124
    int16_t endDay;        // 126
    int16_t endMonth;      // 128
    int16_t endYear;       // 130
};
static_assert(sizeof(scenarioHeader) == 132);
static_assert(offsetof(scenarioHeader, alliedText) == 43 && offsetof(scenarioHeader, axisText) == 93);
static_assert(offsetof(scenarioHeader, turns) == 118 && offsetof(scenarioHeader, endYear) == 130);

struct deployRecord {
    int16_t id;              // 0: 0 ends the list
    uint8_t group;           // 2
    uint8_t reserved3;
    uint8_t hexX;            // 4
    uint8_t reserved5;
    uint8_t hexY;            // 6
    uint8_t reserved7;
    uint8_t countdown;       // 8: 0 = on the map at the start
    uint8_t reserved9;
    uint8_t allowancePhase;  // 10
    uint8_t allowanceTotal;  // 11
    uint8_t startStep;       // 12: counted from 1
    uint8_t reserved13;
};
static_assert(sizeof(deployRecord) == 14);
static_assert(offsetof(deployRecord, countdown) == 8 && offsetof(deployRecord, startStep) == 12);

struct victoryPointRecord {
    int16_t word[26];        // word 0 the city index (0 ends the list); the rest as cityVpRecord
};
static_assert(sizeof(victoryPointRecord) == 52);

struct withdrawalRecord {
    int16_t force;           // 0 ends the list
    int16_t turn;
    int16_t unitIds[6];
};
static_assert(sizeof(withdrawalRecord) == 16);

struct classValueRecord {
    int16_t side;            // 1 Allied, 2 Axis; 0 ends the list
    int16_t values[4];       // per lost step of groups 3, 1, 2 and 4
};
static_assert(sizeof(classValueRecord) == 10);

inline constexpr int mapFileSize = mapCells * 16;
inline constexpr int controlFileSize = mapCells;
inline constexpr size_t maxScenarioFileSize = 1u << 20;

// ---- loading --------------------------------------------------------------------------------

enum scenarioLoadResult : int { scenarioLoaded = 0, scenarioFileMissing = 1, scenarioMalformed = 2 };

struct ScenarioLoadReport {
    int result = scenarioLoaded;
    std::string error;                  // why the load was refused
    std::vector<std::string> warnings;  // what was skipped (unknown unit ids, dropped scripts)
};

struct ScenarioLoadOptions {
    // False for the network restart: the saved game brings its own rolled values.
    bool rollChance = true;
};

// The army-data folder, as the game names it.
inline constexpr const char* armyDataFolder = ".\\armydata\\";

// Reads the five map and order-of-battle files and the scenario `name` (its .scn and .con)
// into `staging`, which starts as a copy of the live model: the map and order of battle are
// replaced, script elements, Greif points, victory tables and the history are cleared, and
// the scenario is applied up to city control. `warning` shows the "Error" box (may be empty).
// Answers a scenarioLoadResult; on failure `staging` is garbage.
int readScenarioIntoStaging(GameModel& staging, GameFileStore& files, const char* name, ScenarioLoadReport& report,
                            const std::function<void(const char*)>& warning);

// The whole scenario load on the dispatcher's model (the scenario name at gameState offset
// 14). Answers a scenarioLoadResult; nothing changes unless the answer is scenarioLoaded.
int loadScenario(GameDispatcher& dispatcher, GameFileStore& files, const ScenarioLoadOptions& options,
                 ScenarioLoadReport* report = nullptr);

// ---- the steps, for the rules' tests -------------------------------------------------------

// Parts of a loaded scenario; each answers false with `report.error` set on malformed input.
bool readMapFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);
bool readCityFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);
bool readArmyFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);
bool readDivisionFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);
bool readUnitFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);
bool readScenarioFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report,
                      const std::function<void(const char*)>& warning);
bool readControlFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report);

// Deploys one record's unit; false when no unit carries the id.
bool deployUnit(GameModel& model, const deployRecord& record);

// Chance at load, apart from posting: a percentile roll 1-100 per call.
using PercentRoll = std::function<int()>;
struct RolledValue {
    int index;   // weather entry or unit slot
    int value;   // weather code or arrival countdown
};
// The codes of the rolled weather entries (from the sixth coded one on), in entry order.
std::vector<RolledValue> rollWeatherCodes(const weatherEntry* weather, const PercentRoll& roll);
// The new arrival countdowns of every unit with one (not garrison markers), in slot order.
std::vector<RolledValue> rollDelayCountdowns(const GameModel& model, const PercentRoll& roll);

// The weather roll: posts message 41 for every rolled entry (from the sixth coded one on).
void rollWeather(GameDispatcher& dispatcher);
// The reinforcement delays: posts message 40 for every unit with an arrival countdown.
void rollReinforcementDelays(GameDispatcher& dispatcher);
// Band of a delay roll 1-100: -2, -1, 0, +1 or +2 turns.
int delayShiftOfRoll(int roll);
// Weather and the side bonuses on the schedule entries of every turn with a weather code.
void applyWeatherToSchedule(GameModel& model);
// Owners of the city hexes decide the holder flags, defended marks and turns held.
void applyCityControl(GameModel& model);
// Each side's head start shortens the arrival countdowns, never below 1.
void applyHeadStarts(GameModel& model);
// Units of the divisions the script holds back (type 24) leave the map.
void holdBackScenarioDivisions(GameModel& model);

// ---- the header for the start screen --------------------------------------------------------

struct ScenarioHeaderText {
    std::string title;
    std::string turns;     // "%d Turns"
    std::string start;     // "%02d %s %d, to"
    std::string end;       // "%02d %s %d"
};

// Reads only the 132-byte header of `fileName` (a .scn name inside the army-data folder).
// Mode 0 gives the title; mode 2 copies the Allied side text to the state, mode 1 the Axis
// text (each only while its lock byte is zero); mode 3 does both and gives the date texts.
// Answers 1 when the file cannot be opened or is shorter than a header, else 0.
int readScenarioHeader(GameFileStore& files, const char* fileName, int mode, GameModel& model, ScenarioHeaderText* out);

// "Jan" .. "Dec"; "???" outside 1-12.
const char* monthName(int month);

} // namespace tavik
