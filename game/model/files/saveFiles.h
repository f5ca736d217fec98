#pragma once
// Saved games, e-mail turn files and network game files: one layout for all four uses.
// A file is built whole in memory and written in one piece; a file is read whole, checked
// (version, every size, every index) into a staging copy, and only then replaces the game.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"

namespace tavik {

struct saveFileHeader {
    char description[80];   // 0: zero-padded
    int16_t player;         // 80: the saving machine's player number in network play, else 0
    int16_t versionMajor;   // 82
    int16_t versionMinor;   // 84
    int16_t versionPatch;   // 86
    int16_t mapDetail;      // 88: read back and not used
    int16_t viewX;          // 90: map view origin
    int16_t viewY;          // 92
};
static_assert(sizeof(saveFileHeader) == 94);

inline constexpr int saveVersionMajor = 1;
inline constexpr int saveVersionMinor = 0;
inline constexpr int saveVersionPatch = 0;
inline constexpr int msgLogSize = 924;
inline constexpr size_t historyTurnBytes = 2 * historyWordsPerTurn * 2;   // both blocks of one turn
inline constexpr size_t saveFixedSize = 109396;                           // up to the history
inline constexpr size_t maxSaveFileSize = saveFixedSize + 4 + historyTurnBytes * maxTurns + 2 + msgLogSize;

// The e-mail message log travels with e-mail turn files; the model does not own it.
struct emailLog {
    bool present = false;
    int16_t value = 0;
    uint8_t bytes[msgLogSize] = {};
};

// What the saving machine's screens add to a file and take from it.
struct saveViewState {
    int16_t mapDetail = 0;
    int16_t viewX = 0;
    int16_t viewY = 0;
};

// Results of the loaders and the header reader.
enum saveLoadResult : int {
    saveLoaded = 0,          // loaded (or header read) and compatible
    saveNotFound = 99,       // no such file; anything else above 0 is an incompatible version
    saveMalformed = -1,      // short, oversized or out-of-range file: nothing was applied
    saveNameRefused = -2,    // the name cannot become a file name
};

// Compatible: major 1 and minor 0, any patch. Otherwise major x 100 + minor x 10 + patch,
// with 0.0.0 reading as 9,900.
int versionResult(int major, int minor, int patch);

// The file name rule of named saves: lower case, cut at the first '.', refused when empty,
// cut to 8 characters, ".sav" appended. Only letters, digits, '_' and '-' may remain.
std::optional<std::string> saveFileName(const std::string& name);

// ---- building and reading the bytes ---------------------------------------------------------

// The whole file. The e-mail section is written when the game's e-mail marker is set.
std::vector<uint8_t> buildSaveFile(const GameModel& model, const std::string& description, const saveViewState& view,
                                   const emailLog* log);

struct SaveFileInfo {
    saveFileHeader header{};
    bool scenarioChanged = false;   // the scenario name differs from the one before the load
    bool controllersSwapped = false;
    emailLog log;
    std::string error;
};

// Reads `bytes` over `model` when the whole file is sound and its version compatible.
// Answers saveLoaded, a version number (nothing applied), or saveMalformed (nothing applied).
int loadSaveBytes(GameModel& model, const std::vector<uint8_t>& bytes, SaveFileInfo& info);
int loadSaveBytes(GameModel& model, const uint8_t* data, size_t size, SaveFileInfo& info);

// ---- the game's entries ---------------------------------------------------------------------

// Called with the saved model before every save: commits a pending move undo (set by the
// game session, which knows the undo rules of each model).
void setBeforeSaveHook(std::function<void(GameModel&)> hook);

// Each answers true when the file was written completely.
bool saveToPath(GameModel& model, GameFileStore& files, const std::string& path, const std::string& description,
                const saveViewState& view, const emailLog* log = nullptr);
bool saveNamed(GameModel& model, GameFileStore& files, const std::string& name, const std::string& description,
               const saveViewState& view);
bool saveToSlot(GameModel& model, GameFileStore& files, const std::string& description, int slot, const saveViewState& view);
bool quickSaveGame(GameModel& model, GameFileStore& files, const saveViewState& view);
bool saveEmailTurn(GameModel& model, GameFileStore& files, const std::string& name, const saveViewState& view, const emailLog* log);
// A network file keeps the message log after the game (a word, -1 when there is none, then
// the log), as an e-mail turn file does in its own section.
bool saveNetworkFile(GameModel& model, GameFileStore& files, const std::string& name, const saveViewState& view,
                     const emailLog* log = nullptr);
bool saveNetworkPath(GameModel& model, GameFileStore& files, const std::string& path, const std::string& description,
                     const saveViewState& view, const emailLog* log);
std::vector<uint8_t> buildNetworkFile(const GameModel& model, const std::string& description, const saveViewState& view,
                                      const emailLog* log);

int loadSlot(GameModel& model, GameFileStore& files, int slot, SaveFileInfo& info);
int loadNamed(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info);
int quickLoadGame(GameModel& model, GameFileStore& files, SaveFileInfo& info);
// ".\email\<name>.eml", else the first e-mail file whose description is `name` (case ignored).
int loadEmailFile(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info);
// Also takes the message log of the file into info.log (absent in files written without it).
int loadNetworkFile(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info);

// The first 88 bytes only: kind 2 slot n, kind 3 the e-mail file by name or description,
// kind 4 the network file. Answers as the loaders; `header` gets what was read.
int readFileHeader(GameFileStore& files, const std::string& name, int kind, int slot, saveFileHeader* header);

} // namespace tavik
