#include "game/model/files/saveFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/files/gameFileName.h"
#include "game/model/rules/movement.h"
#include "game/model/records/deterministic.h"
#include "game/model/records/stagingModel.h"

namespace tavik {

namespace {

std::function<void(GameModel&)>& beforeSaveHook() {
    static std::function<void(GameModel&)> hook;
    return hook;
}

// Pairs of history blocks a file holds for a recorded turn: none at turn 0, and never more
// than the 70 turns the history keeps, however long the game ran.
int historyPairs(int turn) {
    if (turn <= 0) return 0;
    return std::min(turn, maxTurns - 1) + 1;
}

bool historyWordOnGrid(uint16_t word) {
    return word == 0 || onGrid(static_cast<int>(historyX(word)), static_cast<int>(historyY(word)));
}

bool safeName(const std::string& name) {
    return name.size() < 64 && isSafeFileName(reinterpret_cast<const uint8_t*>(name.c_str()), static_cast<int>(name.size() + 1)) &&
           name.find("..") == std::string::npos;
}

std::string cutAtDot(const std::string& name) {
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string slotName(int slot) {
    char text[16];
    std::snprintf(text, sizeof(text), "game%02d", slot);
    return text;
}

// The bytes of a plain file of the folder: a symbolic link or any other kind of entry is not
// read (what it points to is no file of the game's folders). `why` gets the reason of a failure.
int readWholeFile(GameFileStore& files, const std::string& path, std::vector<uint8_t>& bytes, std::string* why = nullptr) {
    bytes.clear();
    if (!files.plainFile(path)) {
        if (why != nullptr) *why = path + ": not a plain file";
        return saveMalformed;
    }
    switch (files.read(path, maxSaveFileSize + 65536, bytes)) {
    case GameFileStore::ReadResult::ok: return saveLoaded;
    case GameFileStore::ReadResult::missing:
        if (why != nullptr) *why = path + ": file not found";
        return saveNotFound;
    case GameFileStore::ReadResult::tooLarge: break;
    }
    if (why != nullptr) *why = path + ": file too large";
    return saveMalformed;
}

int loadPath(GameModel& model, GameFileStore& files, const std::string& path, SaveFileInfo& info) {
    std::vector<uint8_t> bytes;
    std::string why;
    const int result = readWholeFile(files, path, bytes, &why);
    if (result != saveLoaded) {
        info.error = why;
        return result;
    }
    return loadSaveBytes(model, bytes, info);
}

bool descriptionMatches(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() < 80) return false;
    char description[81] = {};
    std::memcpy(description, bytes.data(), 80);
    return lowerAscii(description) == lowerAscii(name);
}

// The e-mail file of `name`: the file of that name, else the first whose description it is.
int findEmailFile(GameFileStore& files, const std::string& name, std::vector<uint8_t>& bytes) {
    if (safeName(name)) {
        const int result = readWholeFile(files, ".\\email\\" + name + ".eml", bytes);
        if (result != saveNotFound) return result;
    }
    for (const std::string& file : files.list(".\\email", ".eml")) {
        if (readWholeFile(files, ".\\email\\" + file, bytes) != saveLoaded) continue;
        if (descriptionMatches(bytes, name)) return saveLoaded;
    }
    return saveNotFound;
}

// What the player is told of a file whose game name could not be one (the message box has
// room for 40 characters a line).
constexpr const char* gameNameRefused = "The game name is not 1-10 letters/digits";

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}

bool within(int value, int low, int high) {
    return value >= low && value <= high;
}

bool refuseField(char* why, size_t whySize, const char* what, long value) {
    std::snprintf(why, whySize, "%s out of range (%ld)", what, value);
    return false;
}

// What the general model check leaves to the file: the header, the texts a screen or a file
// name is built from, and the settings and tables the rules read as counts or indices.
bool checkSavedFields(const saveFileHeader& header, const GameModel& m, char* why, size_t whySize) {
    if (!terminated(header.description)) return refuseField(why, whySize, "description without its end", 80);
    // A network game has two players, numbered 0 (the host) and 1.
    if (!within(header.player, 0, 1)) return refuseField(why, whySize, "player number", header.player);
    if (!within(header.viewX, 0, mapColumns - 1) || !within(header.viewY, 0, mapRows - 1)) {
        return refuseField(why, whySize, "map view origin", header.viewX);
    }
    const gameState& s = m.state;
    if (!terminated(s.scenarioName) || !terminated(s.scenarioTitle) || !terminated(s.alliedSideText) ||
        !terminated(s.axisSideText)) {
        return refuseField(why, whySize, "game text without its end", 0);
    }
    // A game name that fills its field is no name: the player is told the rule, as for any
    // other name that could not be one.
    if (!terminated(s.gameFileName)) {
        std::snprintf(why, whySize, "%s", gameNameRefused);
        return false;
    }
    // The scenario is read again by name when a network game restarts.
    const size_t nameLength = strnlen(s.scenarioName, sizeof(s.scenarioName));
    if (nameLength > 0 && !isSafeFileName(reinterpret_cast<const uint8_t*>(s.scenarioName), static_cast<int>(nameLength + 1))) {
        return refuseField(why, whySize, "scenario name", 0);
    }
    if (!within(s.phaseFogLevel, 0, 2)) return refuseField(why, whySize, "phase fog level", s.phaseFogLevel);
    for (const sideSetup* side : {&s.allied, &s.axis}) {
        if (!within(side->controller, controllerHuman, controllerHelp2)) return refuseField(why, whySize, "controller", side->controller);
        if (!within(side->fogLevel, 0, 2) || !within(side->supplyBonus, 0, 2) || !within(side->replacementBonus, 0, 2) ||
            !within(side->combatBonus, 0, 2)) {
            return refuseField(why, whySize, "side setting", side->fogLevel);
        }
    }
    // 0 or 1 (the start screen's choice), or 100 + the side that plays from this copy.
    if (!within(s.emailMarker, 0, 1) && !within(s.emailMarker, 100 + sideAllied, 100 + sideAxis)) {
        return refuseField(why, whySize, "e-mail marker", s.emailMarker);
    }
    if (!within(s.variableWeather, 0, 1) || !within(s.variableReinforcements, 0, 1)) {
        return refuseField(why, whySize, "variable weather or reinforcements", s.variableWeather);
    }
    if (!within(s.lastSaveSlot, -1, 99)) return refuseField(why, whySize, "last save slot", s.lastSaveSlot);
    if (!within(s.timeLimit, 0, 15)) return refuseField(why, whySize, "time limit", s.timeLimit);
    const int32_t* b = s.viewBounds;
    if (!within(b[0], 0, mapColumns - 1) || !within(b[2], b[0], mapColumns - 1) || !within(b[1], 0, mapRows - 1) ||
        !within(b[3], b[1], mapRows - 1)) {
        return refuseField(why, whySize, "view bounds", b[0]);
    }
    for (int i = 0; i < unitCount; ++i) {
        const unitRecord& u = m.unit(i);
        // Strength is read at the step; a unit without strengths (255) has no steps to count.
        if (u.highestStep != 255 && (u.highestStep > 2 || u.step > 2)) return refuseField(why, whySize, "step of unit", i);
    }
    for (int i = 0; i < cityCount; ++i) {
        if (!terminated(m.cities[i].name)) return refuseField(why, whySize, "name of city", i);
        if (m.cities[i].turnsHeld > 15) return refuseField(why, whySize, "turns held of city", i);
    }
    for (int i = 0; i < armyCount; ++i) {
        if (!terminated(m.block.armies[i].shortName) || !terminated(m.block.armies[i].longName)) return refuseField(why, whySize, "name of army", i);
    }
    for (int i = 0; i < divisionCount; ++i) {
        const divisionRecord& d = m.block.divisions[i];
        if (!terminated(d.shortName) || !terminated(d.longName)) return refuseField(why, whySize, "name of division", i);
    }
    for (int i = 0; i < 20; ++i) {
        const withdrawalEntry& w = m.victory.withdrawals[i];
        if (!within(w.force, 0, forceAxis) || !within(w.turn, 0, maxTurns)) return refuseField(why, whySize, "withdrawal", i);
        for (int16_t slot : w.units) {
            if (!within(slot, 0, unitCount - 1)) return refuseField(why, whySize, "unit of withdrawal", i);
        }
    }
    return true;
}

// What a file must hold as the game's name. E-mail and network files name the files of the
// turns to come after it; any other file may hold none, but a name it holds is one as well.
enum class GameNameRule { anyFile, emailFile, networkFile };

bool gameNameFits(const gameState& s, GameNameRule rule) {
    switch (rule) {
    case GameNameRule::emailFile: return checkedGameFileName(s, false).has_value();
    case GameNameRule::networkFile: return checkedGameFileName(s, true).has_value();
    case GameNameRule::anyFile: break;
    }
    // An e-mail game writes its turn files under its name.
    if (s.emailMarker != 0 || s.gameFileName[0] != '\0') return checkedGameFileName(s, false).has_value();
    return true;
}

int loadGameBytes(GameModel& model, const uint8_t* data, size_t size, SaveFileInfo& info, GameNameRule rule);

} // namespace

int versionResult(int major, int minor, int patch) {
    if (major == saveVersionMajor && minor == saveVersionMinor) return saveLoaded;
    if (major == 0 && minor == 0 && patch == 0) return 9900;
    const int number = major * 100 + minor * 10 + patch;
    // A number that could be read as "compatible" or "not found" is still incompatible.
    return number <= 0 || number == saveNotFound ? 9900 : number;
}

std::optional<std::string> saveFileName(const std::string& name) {
    std::string base = lowerAscii(cutAtDot(name));
    if (base.empty()) return std::nullopt;
    if (base.size() > 8) base.resize(8);
    if (!safeName(base)) return std::nullopt;
    return base + ".sav";
}

std::vector<uint8_t> buildSaveFile(const GameModel& model, const std::string& description, const saveViewState& view,
                                   const emailLog* log) {
    ByteWriter w;
    saveFileHeader h{};
    std::memcpy(h.description, description.data(), std::min(description.size(), sizeof(h.description) - 1));
    h.player = model.machine.networkGame ? model.machine.localPlayer : 0;
    h.versionMajor = saveVersionMajor;
    h.versionMinor = saveVersionMinor;
    h.versionPatch = saveVersionPatch;
    h.mapDetail = view.mapDetail;
    h.viewX = view.viewX;
    h.viewY = view.viewY;
    w.writeRecord(h);
    w.writeRecord(model.state);
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            mapCell c = model.cell(x, y);
            // The selection belongs to the machine that saved.
            c.setFlag(cellSelectedStack, false);
            w.writeRecord(c);
        }
    }
    w.writeRecord(model.block);
    w.writeRecord(model.cities);
    w.writeRecord(model.entryPoints);
    w.writeRecord(model.victory);
    const int turn = std::clamp<int>(model.history.recordedTurn, 0, maxTurns);
    w.writeWord(turn);
    w.writeWord(model.history.recordedSide);
    for (int t = 0; t < historyPairs(turn); ++t) {
        w.write(model.history.block[0][t], historyTurnBytes / 2);
        w.write(model.history.block[1][t], historyTurnBytes / 2);
    }
    if (model.state.emailMarker != 0) {
        if (log != nullptr && log->present && log->value != -1) {
            w.writeWord(log->value);
            w.write(log->bytes, msgLogSize);
        } else {
            w.writeWord(-1);
        }
    }
    return w.bytes;
}

int loadSaveBytes(GameModel& model, const std::vector<uint8_t>& bytes, SaveFileInfo& info) {
    return loadSaveBytes(model, bytes.data(), bytes.size(), info);
}

int loadSaveBytes(GameModel& model, const uint8_t* data, size_t size, SaveFileInfo& info) {
    return loadGameBytes(model, data, size, info, GameNameRule::anyFile);
}

namespace {

int loadGameBytes(GameModel& model, const uint8_t* data, size_t size, SaveFileInfo& info, GameNameRule rule) {
    info = SaveFileInfo{};
    ByteReader in(data, size);
    if (!in.readRecord(info.header)) {
        info.error = "short header";
        return saveMalformed;
    }
    // The version decides the layout: nothing else is read from a file of another version.
    const int version = versionResult(info.header.versionMajor, info.header.versionMinor, info.header.versionPatch);
    if (version != saveLoaded) {
        info.error = "incompatible version";
        return version;
    }
    // The sizes follow from three fields; a file of another size is refused before any copy.
    if (size < saveFixedSize + 4) {
        info.error = "short file";
        return saveMalformed;
    }
    const auto wordAt = [data](size_t offset) { return static_cast<int16_t>(data[offset] | (data[offset + 1] << 8)); };
    const int savedTurn = wordAt(saveFixedSize);
    if (savedTurn < 0 || savedTurn > maxTurns) {
        info.error = "history turn out of range";
        return saveMalformed;
    }
    size_t expected = saveFixedSize + 4 + historyTurnBytes * static_cast<size_t>(historyPairs(savedTurn));
    if (wordAt(sizeof(saveFileHeader) + offsetof(gameState, emailMarker)) != 0) {
        expected += 2;
        if (size >= expected && wordAt(expected - 2) != -1) expected += msgLogSize;
    }
    // The size follows from the file's own fields: bytes after the end are refused as
    // firmly as missing ones, since they mean the fields are not what was written.
    if (size != expected) {
        info.error = size < expected ? "short file" : "bytes after the end of the file";
        return saveMalformed;
    }
    StagingModel staging(model);
    GameModel& s = *staging;
    bool complete = in.readRecord(s.state);
    for (int x = mapColumns - 1; complete && x >= 0; --x) {
        for (int y = mapRows - 1; complete && y >= 0; --y) complete = in.readRecord(s.cell(x, y));
    }
    complete = complete && in.readRecord(s.block) && in.readRecord(s.cities) && in.readRecord(s.entryPoints) && in.readRecord(s.victory);
    int16_t turn = 0;
    int16_t side = 0;
    complete = complete && in.readWord(turn) && in.readWord(side);
    if (!complete) {
        info.error = "short file";
        return saveMalformed;
    }
    if (turn < 0 || turn > maxTurns || side < 0 || side > 1) {
        info.error = "history turn or side out of range";
        return saveMalformed;
    }
    std::memset(static_cast<void*>(&s.history), 0, sizeof(s.history));
    s.history.recordedTurn = turn;
    s.history.recordedSide = side;
    for (int t = 0; t < historyPairs(turn); ++t) {
        if (!in.read(s.history.block[0][t], historyTurnBytes / 2) || !in.read(s.history.block[1][t], historyTurnBytes / 2)) {
            info.error = "short history";
            return saveMalformed;
        }
    }
    // Only the turns read can hold a word off the grid: the rest were cleared above.
    for (int b = 0; b < 2; ++b) {
        for (int t = 0; t < historyPairs(turn); ++t) {
            for (int w = 0; w < historyWordsPerTurn; ++w) {
                if (!historyWordOnGrid(s.history.block[b][t][w])) {
                    info.error = "history hex out of range";
                    return saveMalformed;
                }
            }
        }
    }
    if (s.state.emailMarker != 0) {
        if (!in.readWord(info.log.value)) {
            info.error = "short message log";
            return saveMalformed;
        }
        if (info.log.value != -1) {
            if (!in.read(info.log.bytes, msgLogSize)) {
                info.error = "short message log";
                return saveMalformed;
            }
            info.log.present = true;
        }
    }
    // The viewed turn starts at the recorded one, as after a recording.
    s.history.viewedSide = side;
    s.history.viewedTurn = turn;
    if (model.machine.networkGame && info.header.player != model.machine.localPlayer) {
        std::swap(s.state.allied.controller, s.state.axis.controller);
        info.controllersSwapped = true;
    }
    char why[96];
    if (!checkModelRanges(s, why, sizeof(why)) || !checkSavedFields(info.header, s, why, sizeof(why))) {
        info.error = why;
        return saveMalformed;
    }
    if (!gameNameFits(s.state, rule)) {
        info.error = gameNameRefused;
        return saveMalformed;
    }
    info.scenarioChanged = std::memcmp(model.state.scenarioName, s.state.scenarioName, sizeof(s.state.scenarioName)) != 0;
    model = s;
    // The derived state follows the loaded game: fresh step costs, and no pending undo of
    // the game that was replaced.
    ++model.rules.gamesLoaded;
    buildMoveTables(model);
    return saveLoaded;
}

} // namespace

void setBeforeSaveHook(std::function<void(GameModel&)> hook) {
    beforeSaveHook() = std::move(hook);
}

bool saveToPath(GameModel& model, GameFileStore& files, const std::string& path, const std::string& description,
                const saveViewState& view, const emailLog* log) {
    if (beforeSaveHook()) beforeSaveHook()(model);
    return files.write(path, buildSaveFile(model, description, view, log));
}

bool saveNamed(GameModel& model, GameFileStore& files, const std::string& name, const std::string& description,
               const saveViewState& view) {
    const auto file = saveFileName(name);
    if (!file) return false;
    return saveToPath(model, files, ".\\save\\" + *file, description, view);
}

bool saveToSlot(GameModel& model, GameFileStore& files, const std::string& description, int slot, const saveViewState& view) {
    if (slot < 0 || slot > 99) return false;
    return saveNamed(model, files, slotName(slot), description, view);
}

bool quickSaveGame(GameModel& model, GameFileStore& files, const saveViewState& view) {
    return saveNamed(model, files, "tolva", "vmt", view);
}

bool saveEmailTurn(GameModel& model, GameFileStore& files, const std::string& name, const saveViewState& view, const emailLog* log) {
    const std::string description = cutAtDot(name);
    if (description.empty() || !safeName(name)) return false;
    return saveToPath(model, files, ".\\email\\" + name + ".eml", description, view, log);
}

bool saveNetworkFile(GameModel& model, GameFileStore& files, const std::string& name, const saveViewState& view,
                     const emailLog* log) {
    if (!safeName(name)) return false;
    return saveNetworkPath(model, files, ".\\network\\" + name + ".net", cutAtDot(name), view, log);
}

bool saveNetworkPath(GameModel& model, GameFileStore& files, const std::string& path, const std::string& description,
                     const saveViewState& view, const emailLog* log) {
    if (beforeSaveHook()) beforeSaveHook()(model);
    return files.write(path, buildNetworkFile(model, description, view, log));
}

int loadNamed(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info) {
    const auto file = saveFileName(name);
    if (!file) return saveNameRefused;
    return loadPath(model, files, ".\\save\\" + *file, info);
}

int loadSlot(GameModel& model, GameFileStore& files, int slot, SaveFileInfo& info) {
    if (slot < 0 || slot > 99) return saveNameRefused;
    return loadNamed(model, files, slotName(slot), info);
}

int quickLoadGame(GameModel& model, GameFileStore& files, SaveFileInfo& info) {
    return loadNamed(model, files, "tolva", info);
}

int loadEmailFile(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info) {
    std::vector<uint8_t> bytes;
    const int found = findEmailFile(files, name, bytes);
    if (found != saveLoaded) return found;
    return loadGameBytes(model, bytes.data(), bytes.size(), info, GameNameRule::emailFile);
}

std::vector<uint8_t> buildNetworkFile(const GameModel& model, const std::string& description, const saveViewState& view,
                                      const emailLog* log) {
    std::vector<uint8_t> bytes = buildSaveFile(model, description, view, log);
    // An e-mail game keeps its log in its own section already.
    if (model.state.emailMarker != 0) return bytes;
    const bool present = log != nullptr && log->present && log->value != -1;
    const int16_t value = present ? log->value : static_cast<int16_t>(-1);
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    if (present) bytes.insert(bytes.end(), log->bytes, log->bytes + msgLogSize);
    return bytes;
}

int loadNetworkFile(GameModel& model, GameFileStore& files, const std::string& name, SaveFileInfo& info) {
    if (!safeName(name)) return saveNameRefused;
    const std::string path = ".\\network\\" + name + ".net";
    std::vector<uint8_t> bytes;
    std::string why;
    const int result = readWholeFile(files, path, bytes, &why);
    if (result != saveLoaded) {
        info.error = why;
        return result;
    }
    // The message log after the history (files written before it was kept have none): a word,
    // then the log unless the word is -1. Taken off before the game is read, so the game's own
    // size rule holds; any other length is left for that rule to refuse.
    emailLog log;
    const auto wordAt = [&bytes](size_t offset) { return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8)); };
    if (bytes.size() >= saveFixedSize + 4 && wordAt(sizeof(saveFileHeader) + offsetof(gameState, emailMarker)) == 0) {
        const int savedTurn = wordAt(saveFixedSize);
        if (savedTurn >= 0 && savedTurn <= maxTurns) {
            const size_t plain = saveFixedSize + 4 + historyTurnBytes * static_cast<size_t>(historyPairs(savedTurn));
            if (bytes.size() == plain + 2 && wordAt(plain) == -1) {
                bytes.resize(plain);
            } else if (bytes.size() == plain + 2 + msgLogSize && wordAt(plain) != -1) {
                log.present = true;
                log.value = wordAt(plain);
                std::memcpy(log.bytes, bytes.data() + plain + 2, msgLogSize);
                bytes.resize(plain);
            }
        }
    }
    const int loaded = loadGameBytes(model, bytes.data(), bytes.size(), info, GameNameRule::networkFile);
    if (loaded == saveLoaded && log.present) info.log = log;
    return loaded;
}

int readFileHeader(GameFileStore& files, const std::string& name, int kind, int slot, saveFileHeader* header) {
    std::vector<uint8_t> bytes;
    int found = saveNotFound;
    if (kind == 2) {
        if (slot < 0 || slot > 99) return saveNameRefused;
        found = readWholeFile(files, ".\\save\\" + slotName(slot) + ".sav", bytes);
    } else if (kind == 3) {
        found = findEmailFile(files, name, bytes);
    } else if (kind == 4) {
        if (!safeName(name)) return saveNameRefused;
        found = readWholeFile(files, ".\\network\\" + name + ".net", bytes);
    } else {
        return saveNameRefused;
    }
    if (found != saveLoaded) return found;
    saveFileHeader h{};
    if (bytes.size() < 88) return saveMalformed;
    std::memcpy(&h, bytes.data(), 88);
    if (header != nullptr) *header = h;
    return versionResult(h.versionMajor, h.versionMinor, h.versionPatch);
}

} // namespace tavik
