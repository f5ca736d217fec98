/*
 * Turns the army-data files into a playable game model and gives the start screen a scenario's
 * title, side texts and dates. File bytes pass through the readers into a staging model, first the
 * shared map and order of battle, then the scenario and its hex owners, and reach the live model
 * once the range check accepts the result. The readers share that staging model and one report,
 * which holds the first refusal and the collected warnings. The order is fixed: deployments search
 * units already read, and city control needs the final hex owners. After the copy to the live
 * model come the chance rolls, the network handshake and then the schedule and head-start
 * adjustments, which change their values in place and so belong once to each load.
 */
#include "game/model/files/scenarioFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/model/records/hexGeometry.h"
#include "game/model/records/stagingModel.h"
#include "game/model/records/modelDice.h"
#include "game/model/files/scenarioRecords.h"
#include "game/model/rules/withdrawals.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// The result is always false, so a reader can return the call directly. The format has to take the
// string first and then at most two %ld values; text beyond 199 characters is cut off.
bool fail(ScenarioLoadReport& report, int result, const char* format, const char* a = "", long b = 0, long c = 0) {
    char text[200];
    std::snprintf(text, sizeof(text), format, a, b, c);
    report.result = result;
    report.error = text;
    return false;
}

// The message is formatted in two passes. The first puts `what` behind a literal %s, for example
// "%s: number of turns %ld out of range", and the second, in fail, fills in the file and the
// numbers. `what` is therefore itself a format: its numbers must be %ld, and a plain percent sign
// would be misread.
bool malformed(ScenarioLoadReport& report, const char* file, const char* what, long b = 0, long c = 0) {
    char format[160];
    std::snprintf(format, sizeof(format), "%%s: %s", what);
    return fail(report, scenarioMalformed, format, file, b, c);
}

// Fixed-size files hold exactly their records; a short file is refused, trailing bytes are
// ignored as the game never reads them.
template <typename Record, size_t N>
bool readTable(Record (&table)[N], const std::vector<uint8_t>& bytes, const char* file, ScenarioLoadReport& report) {
    // The size is checked before anything is copied, so a short file leaves the table as it was.
    if (bytes.size() < sizeof(table)) {
        return malformed(report, file, "short file (%ld of %ld bytes)", static_cast<long>(bytes.size()), static_cast<long>(sizeof(table)));
    }
    // The records are copied byte for byte, which makes the struct layout the file layout: adding
    // or reordering a field would shift every record after it.
    std::memcpy(static_cast<void*>(table), bytes.data(), sizeof(table));
    return true;
}

template <size_t N>
void terminate(char (&text)[N]) {
    // A text in the file may fill its whole field without a zero byte. Giving up the last
    // character keeps later string calls inside the array.
    text[N - 1] = '\0';
}

// Scenario files name units by id while the model works with slots. The first match wins, and -1
// means not found because 0 is a valid slot.
int findUnitSlotById(const GameModel& model, int id) {
    for (int slot = 0; slot < unitCount; ++slot) {
        if (model.unit(slot).id == id) return slot;
    }
    return -1;
}

std::string fileName(const char* name, const char* extension) {
    return std::string(armyDataFolder) + name + extension;
}

// Translates the store's answer into a scenarioLoadResult and writes the matching error, so
// callers only compare with scenarioLoaded and pass report.result on.
int readWhole(GameFileStore& files, const std::string& name, size_t maxBytes, std::vector<uint8_t>& out,
              ScenarioLoadReport& report) {
    switch (files.read(name, maxBytes, out)) {
    case GameFileStore::ReadResult::ok: return scenarioLoaded;
    case GameFileStore::ReadResult::missing:
        fail(report, scenarioFileMissing, "%s: file not found", name.c_str());
        return scenarioFileMissing;
    case GameFileStore::ReadResult::tooLarge:
        fail(report, scenarioMalformed, "%s: file larger than %ld bytes", name.c_str(), static_cast<long>(maxBytes));
        return scenarioMalformed;
    }
    return scenarioMalformed;
}

// The text goes into the report even when there is nobody to show it to; `warning` may be empty,
// and calling an empty std::function would throw.
void warn(ScenarioLoadReport& report, const std::function<void(const char*)>& warning, const char* text) {
    report.warnings.emplace_back(text);
    if (warning) warning(text);
}

// Rounding up keeps a single item alive: 5 becomes 3, 1 stays 1 and 0 stays 0.
unsigned halfRoundedUp(unsigned v) { return (v + 1) / 2; }

} // namespace

const char* monthName(int month) {
    static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[month - 1] : "???";
}

// ---- the map and order-of-battle files ------------------------------------------------------

bool readMapFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    // This one check covers the whole map, which is why the loop below does not look at the answer
    // of readRecord.
    if (bytes.size() < static_cast<size_t>(mapFileSize)) {
        return malformed(report, "tavik.dat", "short file (%ld of %ld bytes)", static_cast<long>(bytes.size()), mapFileSize);
    }
    ByteReader in(bytes);
    // The file runs backwards: its first record is the cell of the last column and last row, and
    // rows count down within each column. readControlFile walks the hexes in the same order.
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            mapCell& c = staging.cell(x, y);
            in.readRecord(c);
            // The fortified line is a scenario's mark, never the map's.
            c.setFortifiedLine(false);
        }
    }
    return true;
}

bool readCityFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    if (!readTable(staging.cities, bytes, "tavik.nam", report)) return false;
    for (cityRecord& c : staging.cities) terminate(c.name);
    return true;
}

bool readArmyFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    if (!readTable(staging.block.armies, bytes, "tavik.arm", report)) return false;
    for (armyRecord& a : staging.block.armies) {
        terminate(a.shortName);
        terminate(a.longName);
    }
    return true;
}

bool readDivisionFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    if (!readTable(staging.block.divisions, bytes, "tavik.div", report)) return false;
    for (divisionRecord& d : staging.block.divisions) {
        terminate(d.shortName);
        terminate(d.longName);
    }
    return true;
}

bool readUnitFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    return readTable(staging.block.units, bytes, "tavik.unt", report);
}

// ---- the scenario file ----------------------------------------------------------------------

bool deployUnit(GameModel& model, const deployRecord& record) {
    const int slot = findUnitSlotById(model, record.id);
    if (slot < 0) return false;
    unitRecord& u = model.unit(slot);
    // Only the low three bits survive; whatever the unit file held above them is dropped before
    // the deployment sets its own values.
    u.forceWord = static_cast<uint16_t>(u.forceWord & 0x7u);
    u.setHiddenLevel(3);
    u.bankedRefit = 0;
    u.destX = 0;
    u.destY = 0;
    u.aiGroup = record.group;
    u.hexX = record.hexX;
    u.hexY = record.hexY;
    u.arrivalCountdown = record.countdown;
    u.allowancePhase = record.allowancePhase;
    // A phase part above the total would wrap the reserve around; it is taken as no reserve.
    const int total = std::min<int>(record.allowanceTotal, 26);
    // A total of 30 is cut to 26, so a phase part of 10 leaves a reserve of 16. A total of 5 with
    // a phase part of 8 gives -3 and is stored as 0.
    u.allowanceReserve = static_cast<uint8_t>(std::max(0, total - record.allowancePhase));
    // The file counts steps from 1, the model from 0. This relies on a start step of 1 to 3, which
    // readScenarioFile checks before the call; 0 would wrap to 255.
    u.step = static_cast<uint8_t>(record.startStep - 1);
    if (record.countdown == 0) u.setFlag(unitOnMap, true);
    // 255 stands for a unit with no strength in any step. Otherwise the search from the top finds
    // the last step with an attack or defence value: attack 4, 2, 0 with defence 5, 3, 0 gives 1.
    uint8_t highest = 255;
    for (int s = 2; s >= 0; --s) {
        if (u.attack[s] != 0 || u.defence[s] != 0) {
            highest = static_cast<uint8_t>(s);
            break;
        }
    }
    u.highestStep = highest;
    // A unit cannot start on a step without strength: a start step of 3 is stored as 2 and lowered
    // to 1 when the highest step is 1. With 255 there is no step to lower it to, so the value
    // stays.
    if (highest != 255 && u.step > highest) u.step = highest;
    return true;
}

bool readScenarioFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report,
                      const std::function<void(const char*)>& warning) {
    const char* file = ".scn";
    // The file carries no offsets or section lengths, so the order of the reads below is the
    // format itself, and a read added or left out shifts everything behind it. Each list runs
    // until a record whose first field is zero. Values are stored as they are read, so a refusal
    // halfway leaves the staging model partly filled.
    ByteReader in(bytes);
    scenarioHeader header{};
    if (!in.readRecord(header)) return malformed(report, file, "short header");
    if (header.turns < 1 || header.turns > maxTurns) return malformed(report, file, "number of turns %ld out of range", header.turns);
    staging.state.lastTurn = header.turns;
    int16_t bounds[4];
    for (int16_t& b : bounds) {
        if (!in.readWord(b)) return malformed(report, file, "short view bounds");
    }
    // Words 0 and 2 are the first and last column, words 1 and 3 the first and last row. All are
    // inclusive, so equal bounds give a view one hex wide or high and are accepted.
    if (bounds[0] < 0 || bounds[2] >= mapColumns || bounds[1] < 0 || bounds[3] >= mapRows || bounds[0] > bounds[2] ||
        bounds[1] > bounds[3]) {
        return malformed(report, file, "view bounds out of range");
    }
    for (int i = 0; i < 4; ++i) staging.state.viewBounds[i] = bounds[i];

    // Deployments: at most one record a unit slot and the end record.
    for (int n = 0;; ++n) {
        deployRecord d{};
        if (!in.readRecord(d)) return malformed(report, file, "deployment list without its end record");
        if (d.id == 0) break;
        // The end record is tested first, so a list of exactly unitCount deployments still passes.
        // Records with an unknown id count towards the limit too.
        if (n >= unitCount) return malformed(report, file, "more than %ld deployments", unitCount);
        if (!onGrid(d.hexX, d.hexY)) return malformed(report, file, "deployment of unit %ld on hex out of range", d.id);
        if (d.startStep < 1 || d.startStep > 3) return malformed(report, file, "starting step of unit %ld out of range", d.id);
        // An unknown id costs only that one deployment; the load goes on with a warning.
        if (!deployUnit(staging, d)) {
            char text[64];
            std::snprintf(text, sizeof(text), "Cannot find scenario unit id %d", d.id);
            warn(report, warning, text);
        }
    }

    if (!in.readRecord(staging.entryPoints)) return malformed(report, file, "short entry points");
    if (!in.readRecord(staging.block.schedule)) return malformed(report, file, "short schedule");
    if (!in.readRecord(staging.block.weather)) return malformed(report, file, "short weather");

    for (;;) {
        scenarioRecord r{};
        if (!in.readRecord(r)) return malformed(report, file, "map and script records without their end record");
        if (r.r[0] == 0) break;
        // A null answer means the record was applied; otherwise it is the reason for refusing it.
        if (const char* why = applyScenarioRecord(staging, r, warning)) {
            report.result = scenarioMalformed;
            // The reason is joined as plain text because malformed would treat it as a format.
            report.error = std::string(file) + ": map record of type " + std::to_string(r.type()) + ": " + why;
            return false;
        }
    }
    // Waits for the end of the list so that the whole script is known, and comes after the
    // deployments because it takes units off the map that they may have placed there.
    holdBackScenarioDivisions(staging);

    for (;;) {
        victoryPointRecord r{};
        if (!in.readRecord(r)) return malformed(report, file, "victory-point records without their end record");
        const int city = r.word[0];
        // Zero ends the list, so city 0 cannot be given a victory-point record.
        if (city == 0) break;
        if (city < 0 || city >= cityCount) return malformed(report, file, "victory-point record of city %ld out of range", city);
        cityVpRecord& v = staging.victory.cities[city];
        // Clearing the entry first means a second record for the same city replaces the earlier
        // one completely.
        v = cityVpRecord{};
        const cityRecord& c = staging.cities[city];
        // The control file is read later, so this sees the owner the cell has at this point. A
        // city off the grid, or on a hex not owned by the Axis, counts as Allied.
        const bool axisHeld = onGrid(c.hexX, c.hexY) && staging.cell(c.hexX, c.hexY).owner() == static_cast<unsigned>(sideAxis);
        v.initialHolder = axisHeld ? sideAxis : sideAllied;
        auto* words = reinterpret_cast<int16_t*>(&v);
        // cityVpRecord is filled as a row of 16-bit words, so its field order must match the file.
        // Word 0 holds the city index in the file and is not copied, and words 21 to 25 are
        // ignored.
        for (int w = 1; w <= 20; ++w) words[w] = r.word[w];
    }

    for (int n = 0;; ++n) {
        withdrawalRecord r{};
        if (!in.readRecord(r)) return malformed(report, file, "withdrawal records without their end record");
        if (r.force == 0) break;
        // The bound matches the index into the withdrawals table below; the end record after 20
        // entries is still accepted.
        if (n >= 20) return malformed(report, file, "more than %ld withdrawal records", 20);
        if (r.force < forceUS || r.force > forceAxis) return malformed(report, file, "withdrawal force %ld out of range", r.force);
        // A turn the game never reaches would keep the units for ever, and a saved game refuses it.
        if (r.turn < 1 || r.turn > maxTurns) return malformed(report, file, "withdrawal turn %ld out of range", r.turn);
        withdrawalEntry& e = staging.victory.withdrawals[n];
        e.force = r.force;
        e.turn = r.turn;
        for (int i = 0; i < 6; ++i) {
            // Entries hold unit slots instead of the file's ids. An empty or unknown id leaves 0
            // in its own place, and the units after it do not move up.
            e.units[i] = 0;
            if (r.unitIds[i] == 0) continue;
            const int slot = findUnitSlotById(staging, r.unitIds[i]);
            if (slot < 0) {
                char text[64];
                std::snprintf(text, sizeof(text), "Cannot find withdrawal unit id %d", r.unitIds[i]);
                // Passing no callback keeps this warning in the report only, unlike the one for
                // deployments, which is also shown.
                warn(report, nullptr, text);
                continue;
            }
            e.units[i] = static_cast<int16_t>(slot);
        }
    }

    for (;;) {
        classValueRecord r{};
        if (!in.readRecord(r)) return malformed(report, file, "class-value records without their end record");
        if (r.side == 0) break;
        if (r.side != sideAllied && r.side != sideAxis) return malformed(report, file, "class-value side %ld out of range", r.side);
        // A second record for a side overwrites the first. A side without a record keeps the zeros
        // that readScenarioIntoStaging put there.
        classVpEntry& e = staging.victory.classValues[r.side];
        e.group3 = r.values[0];
        e.group1 = r.values[1];
        e.group2 = r.values[2];
        e.group4 = r.values[3];
        e.reserved = 0;
    }
    return true;
}

bool readControlFile(GameModel& staging, const std::vector<uint8_t>& bytes, ScenarioLoadReport& report) {
    if (bytes.size() < static_cast<size_t>(controlFileSize)) {
        return malformed(report, ".con", "short file (%ld of %ld bytes)", static_cast<long>(bytes.size()), controlFileSize);
    }
    size_t i = 0;
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) {
            const uint8_t owner = bytes[i++];
            // Owner 0 is accepted and means that nobody holds the hex; applyCityControl skips such
            // cities.
            if (owner > sideContested) return malformed(report, ".con", "owner %ld of hex out of range", owner);
            staging.cell(x, y).setOwner(owner);
        }
    }
    return true;
}

void holdBackScenarioDivisions(GameModel& model) {
    for (const scriptElement& e : model.block.script) {
        if (e.force == 0 || e.type != 24) continue;
        // Elements 6 to 10 of the script entry each name a division, and all five are handed on
        // without a check here.
        for (int n = 6; n <= 10; ++n) holdBackDivision(model, e.e(n));
    }
}

// ---- chance and the adjustments that follow it ----------------------------------------------

std::vector<RolledValue> rollWeatherCodes(const weatherEntry* weather, const PercentRoll& roll) {
    std::vector<RolledValue> rolled;
    int coded = 0;
    int current = weatherClear;
    int clearScore = 0;
    // Both scores build up from entry to entry until the change they favour happens: clear and
    // overcast entries make a turn towards clear likelier, bleak ones a turn towards bleak.
    int bleakScore = 0;
    for (int i = 0; i < maxTurns; ++i) {
        const weatherEntry& w = weather[i];
        if (!w.hasWeather()) continue;
        // The first five entries with weather keep their scheduled codes and only set the starting
        // point. Entries without weather do not count, so the sixth coded entry may sit well
        // beyond index 5.
        if (++coded <= 5) {
            current = static_cast<int>(w.code());
            continue;
        }
        // Each entry follows from the one rolled before it, not from its own scheduled code.
        if (current == weatherClear) clearScore += 5;
        if (current == weatherOvercast) clearScore += 2;
        if (current == weatherBleak) bleakScore += 2;
        int change = 0;
        // After one clear entry the score is 5, so a roll up to 64 passes, since 64 - 25 is 39.
        // The second roll is drawn only when this one fails, so an entry uses one or two rolls,
        // and changing that would shift every later roll.
        if (roll() - 5 * clearScore < 40) {
            change = -1;
            clearScore = 0;
        } else if (roll() + 2 * bleakScore > 70) {
            change = 1;
            bleakScore = 0;
        }
        // A step towards clear from clear, or towards bleak from bleak, changes nothing, yet it
        // has already reset its score. The entry is reported even when its code stays the same.
        current = std::clamp(current + change, static_cast<int>(weatherClear), static_cast<int>(weatherBleak));
        rolled.push_back(RolledValue{i, current});
    }
    return rolled;
}

void rollWeather(GameDispatcher& dispatcher) {
    GameModel& model = dispatcher.model();
    // All codes are rolled before the first message is posted, so the posts cannot influence the
    // rolls.
    for (const RolledValue& r : rollWeatherCodes(model.block.weather, [&model] { return rollPercent(model); })) {
        dispatcher.postWords(gmWeatherRoll, r.index, r.value);
    }
}

int delayShiftOfRoll(int roll) {
    if (roll <= 5) return -2;
    if (roll <= 25) return -1;
    if (roll <= 75) return 0;
    if (roll <= 95) return 1;
    return 2;
}

std::vector<RolledValue> rollDelayCountdowns(const GameModel& model, const PercentRoll& roll) {
    std::vector<RolledValue> rolled;
    int shifts[divisionCount];
    // Every division draws a roll, even one with no unit waiting, and its units share the shift so
    // that they stay together.
    for (int& shift : shifts) shift = delayShiftOfRoll(roll());
    // std::clamp needs its lower bound not to exceed the upper one, so a last turn below 1 is
    // raised before it is used below.
    const int lastTurn = std::clamp<int>(model.state.lastTurn, 1, maxTurns);
    for (int slot = 0; slot < unitCount; ++slot) {
        const unitRecord& u = model.unit(slot);
        if (u.arrivalCountdown == 0 || u.unitClass == classGarrisonMarker) continue;
        // Index 0 is no division; key 1100 would index past the 100 shifts, so it rolls alone.
        const int index = u.formationKey - 1000;
        const int shift = index > 0 && index < divisionCount ? shifts[index] : delayShiftOfRoll(roll());
        // The result stays at 1 or more because 0 means no countdown: 2 with a shift of -2 becomes
        // 1. At the other end, a unit cannot slip past the last turn.
        rolled.push_back(RolledValue{slot, std::clamp(u.arrivalCountdown + shift, 1, lastTurn)});
    }
    return rolled;
}

void rollReinforcementDelays(GameDispatcher& dispatcher) {
    GameModel& model = dispatcher.model();
    for (const RolledValue& r : rollDelayCountdowns(model, [&model] { return rollPercent(model); })) {
        dispatcher.postWords(gmReinforceDelay, r.index, r.value);
    }
}

// The schedule is changed in place, so a second run would halve again, 6 aircraft going to 3 and
// then 2, and add the bonuses twice.
void applyWeatherToSchedule(GameModel& model) {
    for (const weatherEntry& w : model.block.weather) {
        if (!w.hasWeather()) continue;
        for (scheduleEntry& s : model.block.schedule) {
            if (s.force() == 0 || s.turn() != w.turn()) continue;
            const bool allied = sideOfForce(static_cast<int>(s.force())) == sideAllied;
            if (w.code() == weatherOvercast) {
                s.setCombatAircraft(halfRoundedUp(s.combatAircraft()));
                // Weather cuts combat aircraft for both sides, but marker counts only for the
                // Allies.
                if (allied) s.setMarkerCount(halfRoundedUp(s.markerCount()));
            } else if (w.code() == weatherBleak) {
                s.setCombatAircraft(0);
                if (allied) s.setMarkerCount(0);
            }
            const sideSetup& setup = model.state.setupOf(allied ? sideAllied : sideAxis);
            // The bonus lifts a level to 4 at most: level 3 with a bonus of 2 becomes 4. Levels
            // already at 4 or above are left alone.
            if ((setup.supplyBonus == 1 || setup.supplyBonus == 2) && s.supplyLevel() < 4) {
                s.setSupplyLevel(std::min(4u, s.supplyLevel() + static_cast<unsigned>(setup.supplyBonus)));
            }
            if (setup.replacementBonus != 0) {
                // The sum is made in int because the bonus may be negative and would wrap in
                // unsigned arithmetic: 1 step with a bonus of -3 becomes 0, and 5 with 2 becomes
                // 6.
                s.setInfantrySteps(static_cast<unsigned>(std::clamp<int>(static_cast<int>(s.infantrySteps()) + setup.replacementBonus, 0, 6)));
                s.setArmourSteps(static_cast<unsigned>(std::clamp<int>(static_cast<int>(s.armourSteps()) + setup.replacementBonus, 0, 6)));
            }
        }
    }
}

void applyCityControl(GameModel& model) {
    for (cityRecord& city : model.cities) {
        if (city.hexX == 0 || !onGrid(city.hexX, city.hexY)) continue;
        mapCell& c = model.cell(city.hexX, city.hexY);
        const unsigned owner = c.owner();
        if (owner == 0) continue;
        // All four marks go before one is set, so none from the map file or a former owner
        // remains.
        c.flags &= ~(cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended | cellAxisStrongDefended);
        // Only Axis ownership is tested, so a contested city counts as held by the Allies.
        city.setFlag(cityHeldByAllies, owner != static_cast<unsigned>(sideAxis));
        if (countEnemyHexesAroundHex(model, city.hexX, city.hexY) > 0) {
            c.setFlag(owner == static_cast<unsigned>(sideAxis) ? cellAxisStrongDefended : cellAlliedStrongDefended, true);
        }
        city.turnsHeld = 7;
    }
}

void applyHeadStarts(GameModel& model) {
    for (unitRecord& u : model.block.units) {
        if (u.arrivalCountdown == 0) continue;
        const int headStart = u.side() == sideAxis ? model.state.axisHeadStart : model.state.alliedHeadStart;
        if (headStart == 0) continue;
        // A countdown of 4 with a head start of 6 would be -2 and becomes 1, so the unit still
        // arrives through its countdown. The delay rolls start from the full countdowns and post
        // whole new values, so this has to follow them.
        u.arrivalCountdown = static_cast<uint8_t>(std::clamp(u.arrivalCountdown - headStart, 1, 255));
    }
}

// ---- the whole load --------------------------------------------------------------------------

int readScenarioIntoStaging(GameModel& staging, GameFileStore& files, const char* name, ScenarioLoadReport& report,
                            const std::function<void(const char*)>& warning) {
    report = ScenarioLoadReport{};
    // The length is measured no further than the size of the state's name field; a name that fills
    // it completely leaves no room for the zero byte and is refused below.
    const size_t nameLength = name == nullptr ? 0 : strnlen(name, sizeof(staging.state.scenarioName));
    if (name == nullptr || !isSafeFileName(reinterpret_cast<const uint8_t*>(name), static_cast<int>(nameLength + 1)) ||
        nameLength >= sizeof(staging.state.scenarioName)) {
        fail(report, scenarioFileMissing, "scenario name refused%s", "");
        return report.result;
    }
    struct Fixed {
        const char* file;
        size_t size;
        bool (*reader)(GameModel&, const std::vector<uint8_t>&, ScenarioLoadReport&);
    };
    // These come before the .scn because its deployments look up units by id and its victory
    // records need the city hexes and cell owners.
    const Fixed fixed[] = {
        {"tavik.dat", mapFileSize, readMapFile},
        {"tavik.nam", sizeof(staging.cities), readCityFile},
        {"tavik.arm", sizeof(staging.block.armies), readArmyFile},
        {"tavik.div", sizeof(staging.block.divisions), readDivisionFile},
        {"tavik.unt", sizeof(staging.block.units), readUnitFile},
    };
    std::vector<uint8_t> bytes;
    for (const Fixed& f : fixed) {
        // Trailing bytes are allowed, but not without limit.
        if (readWhole(files, std::string(armyDataFolder) + f.file, f.size + 65536, bytes, report) != scenarioLoaded) return report.result;
        if (!f.reader(staging, bytes, report)) return report.result;
    }

    // The staging model starts as a copy of the running game, so tables the scenario may fill only
    // in part are emptied first. This has to happen before the .scn is read, which writes to the
    // victory tables.
    std::memset(static_cast<void*>(staging.block.script), 0, sizeof(staging.block.script));
    // A new scenario starts without the Greif points of the one played before.
    std::memset(static_cast<void*>(staging.block.greifPoints), 0, sizeof(staging.block.greifPoints));
    std::memset(static_cast<void*>(&staging.victory), 0, sizeof(staging.victory));
    std::memset(static_cast<void*>(&staging.history), 0, sizeof(staging.history));

    if (readWhole(files, fileName(name, ".scn"), maxScenarioFileSize, bytes, report) != scenarioLoaded) return report.result;
    if (!readScenarioFile(staging, bytes, report, warning)) return report.result;
    // The control file sets the owner of every hex, so it has the last word over owners from the
    // map file, and applyCityControl must wait for it.
    if (readWhole(files, fileName(name, ".con"), controlFileSize + 65536, bytes, report) != scenarioLoaded) return report.result;
    if (!readControlFile(staging, bytes, report)) return report.result;
    applyCityControl(staging);

    char why[96];
    // The unit, division and army tables were copied in unchecked, so this is the point where a
    // bad value in them stops the load before the live model is touched.
    if (!checkModelRanges(staging, why, sizeof(why))) {
        report.result = scenarioMalformed;
        report.error = std::string("scenario ") + name + ": " + why;
        return report.result;
    }
    return scenarioLoaded;
}

int loadScenario(GameDispatcher& dispatcher, GameFileStore& files, const ScenarioLoadOptions& options, ScenarioLoadReport* report) {
    ScenarioLoadReport local;
    ScenarioLoadReport& r = report != nullptr ? *report : local;
    GameModel& live = dispatcher.model();
    // One byte longer than the state's field and zeroed, so a name without a zero byte still ends
    // here.
    char name[sizeof(live.state.scenarioName) + 1] = {};
    std::memcpy(name, live.state.scenarioName, sizeof(live.state.scenarioName));
    {
        StagingModel staging(live);
        const int result = readScenarioIntoStaging(*staging, files, name, r, dispatcher.hooks().warning);
        if (result != scenarioLoaded) {
            if (dispatcher.hooks().log) dispatcher.hooks().log(0, r.error.c_str());
            return result;
        }
        // The load handshake's flags belong to this load.
        staging->machine.loadedFlags[0] = false;
        staging->machine.loadedFlags[1] = false;
        staging->machine.loadMessagesReceived = 0;
        // This replaces the whole model, including parts no file supplies, with the copy taken at
        // the top of the block; a change made to the live model in between would be lost.
        live = *staging;
    }

    // Only one machine may roll, or each would post its own set of values.
    const bool roller = !live.machine.networkGame || live.machine.localPlayer == 0;
    if (options.rollChance && roller) {
        if (live.state.variableWeather != 0) rollWeather(dispatcher);
        if (live.state.variableReinforcements != 0) rollReinforcementDelays(dispatcher);
    }
    if (live.machine.networkGame) dispatcher.runLoadHandshake();
    // Comes after the rolls and the handshake because halving for a scheduled code could not be
    // undone once a rolled code replaced it.
    applyWeatherToSchedule(live);
    applyHeadStarts(live);
    return scenarioLoaded;
}

// ---- the start screen's header reader -------------------------------------------------------

int readScenarioHeader(GameFileStore& files, const char* fileName, int mode, GameModel& model, ScenarioHeaderText* out) {
    if (fileName == nullptr) return 1;
    const size_t length = strnlen(fileName, 64);
    // A name without a zero byte in its first 64 characters is refused, as is an empty one.
    if (length == 0 || length >= 64 || !isSafeFileName(reinterpret_cast<const uint8_t*>(fileName), static_cast<int>(length + 1))) return 1;
    std::vector<uint8_t> bytes;
    if (files.read(std::string(armyDataFolder) + fileName, maxScenarioFileSize, bytes) != GameFileStore::ReadResult::ok) return 1;
    scenarioHeader h{};
    ByteReader in(bytes);
    if (!in.readRecord(h)) return 1;
    // The three texts are closed before use because copyText and the string assignment below both
    // read up to a zero byte.
    terminate(h.title);
    terminate(h.alliedText);
    terminate(h.axisText);
    gameState& s = model.state;
    // Zeroing the whole target first removes the tail of a longer earlier text, and copying at
    // most size - 1 bytes keeps the last byte zero.
    auto copyText = [](char* to, size_t size, const char* from) {
        std::memset(to, 0, size);
        std::memcpy(to, from, strnlen(from, size - 1));
    };
    if ((mode == 2 || mode == 3) && s.alliedTextLock == 0) copyText(s.alliedSideText, sizeof(s.alliedSideText), h.alliedText);
    if ((mode == 1 || mode == 3) && s.axisTextLock == 0) copyText(s.axisSideText, sizeof(s.axisSideText), h.axisText);
    if (out != nullptr) {
        *out = ScenarioHeaderText{};
        out->title = h.title;
        if (mode == 3) {
            char text[64];
            std::snprintf(text, sizeof(text), "%d Turns", h.turns);
            out->turns = text;
            std::snprintf(text, sizeof(text), "%02d %s %d, to", h.startDay, monthName(h.startMonth), h.startYear);
            out->start = text;
            std::snprintf(text, sizeof(text), "%02d %s %d", h.endDay, monthName(h.endMonth), h.endYear);
            out->end = text;
        }
    }
    return 0;
}

} // namespace tavik
