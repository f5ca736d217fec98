/*
 * Answers questions about armies and divisions from the records in the model's block: whether they
 * exist, whose they are, which units they hold and what they are called. A formation is named by
 * its kind and its index, and formationExists guards both before a record is read. Member ids are
 * turned into unit slots by forEachMember, on which the force, unit list and in-play queries rest.
 * The history functions work from a formation's key alone and need no model.
 */
#include "game/model/files/formationRoster.h"

#include <cstdio>
#include <cstring>

#include "game/model/records/unitLookup.h"

namespace tavik {

namespace {

// A name may fill its field with no zero at the end, so the length is bounded by the field.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

bool inDivision(const GameModel& model, int16_t id) {
    for (const divisionRecord& d : model.block.divisions) {
        if (d.key == 0) continue;
        for (int16_t member : d.members) {
            if (member == id) return true;
        }
    }
    return false;
}

// Every member of the formation that a unit carries, in record order.
template <typename Visit>
void forEachMember(const GameModel& model, int kind, int index, Visit visit) {
    // Empty ids and ids without a unit are skipped. The visitor answers true to go on and false to
    // stop, and nothing is visited for a formation that does not exist.
    if (!formationExists(model, kind, index)) return;
    auto each = [&](const auto& members) {
        for (int16_t id : members) {
            if (id == 0) continue;
            const int slot = unitSlotOfId(model, id);
            if (slot > 0 && !visit(id, slot)) return;
        }
    };
    if (kind == formationArmy) each(model.block.armies[index].members);
    else each(model.block.divisions[index].members);
}

} // namespace

// Units withdrawn, eliminated or with an arrival countdown running count as well as those on the
// map.
bool unitHasEnteredPlay(const unitRecord& unit) {
    return unit.hasFlag(unitOnMap) || unit.arrivalCountdown != 0 || unit.withdrawn() || unit.eliminated();
}

bool formationExists(const GameModel& model, int kind, int index) {
    if (kind == formationArmy) return index >= 0 && index < armyCount && model.block.armies[index].key != 0;
    if (kind == formationDivision) return index >= 0 && index < divisionCount && model.block.divisions[index].key != 0;
    return false;
}

// 0 is free to mean no formation, since a record with key 0 does not count as existing.
int formationKey(const GameModel& model, int kind, int index) {
    if (!formationExists(model, kind, index)) return 0;
    return kind == formationArmy ? model.block.armies[index].key : model.block.divisions[index].key;
}

int formationForce(const GameModel& model, int kind, int index) {
    if (!formationExists(model, kind, index)) return 0;
    if (kind == formationArmy) {
        const int force = model.block.armies[index].force;
        return force >= forceUS && force <= forceAxis ? force : 0;
    }
    // A division is given the force of its first member that has a unit, so one without such
    // members answers 0.
    int force = 0;
    forEachMember(model, kind, index, [&](int16_t, int slot) {
        force = static_cast<int>(model.unit(slot).force());
        return false;
    });
    return force >= forceUS && force <= forceAxis ? force : 0;
}

int formationSide(const GameModel& model, int kind, int index) { return sideOfForce(formationForce(model, kind, index)); }

std::vector<int> formationUnits(const GameModel& model, int kind, int index) {
    std::vector<int> slots;
    const size_t most = kind == formationArmy ? armyUnitsListed : divisionUnitsListed;
    forEachMember(model, kind, index, [&](int16_t id, int slot) {
        // An army leaves out units that also belong to a division. Answering true here passes over
        // the unit without using up a place in the list.
        if (kind == formationArmy && inDivision(model, id)) return true;
        slots.push_back(slot);
        return slots.size() < most;
    });
    return slots;
}

bool formationInPlay(const GameModel& model, int kind, int index) {
    bool inPlay = false;
    forEachMember(model, kind, index, [&](int16_t, int slot) {
        inPlay = unitHasEnteredPlay(model.unit(slot));
        return !inPlay;
    });
    return inPlay;
}

std::string formationShortName(const GameModel& model, int kind, int index) {
    if (!formationExists(model, kind, index)) return {};
    return kind == formationArmy ? fieldText(model.block.armies[index].shortName) : fieldText(model.block.divisions[index].shortName);
}

std::string formationLongName(const GameModel& model, int kind, int index) {
    if (!formationExists(model, kind, index)) return {};
    return kind == formationArmy ? fieldText(model.block.armies[index].longName) : fieldText(model.block.divisions[index].longName);
}

// "101st" gives 101 and a name without a leading digit gives 0. More than three digits also give
// 0: "1234" is not cut to 123.
int leadingNumber(const std::string& name) {
    int n = 0, digits = 0;
    for (char c : name) {
        if (c < '0' || c > '9') break;
        if (++digits > 3) return 0;
        n = 10 * n + (c - '0');
    }
    return n;
}

// Key 2003 gives "army03.txt" and 1101 gives "div1101.txt". Key 2000 belongs to neither range and
// gives an empty name, while 2100 is a division again.
std::string formationHistoryName(int key) {
    char name[16];
    if (key > 2000 && key < 2100) {
        std::snprintf(name, sizeof name, "army%02d.txt", key - 2000);
    } else if (key >= 1000 && key <= 9999 && !(key >= 2000 && key < 2100)) {
        std::snprintf(name, sizeof name, "div%04d.txt", key);
    } else {
        return {};
    }
    return name;
}

std::string formationHistoryPath(int kind, int key) {
    const std::string name = formationHistoryName(key);
    const bool armyName = name.rfind("army", 0) == 0;
    // The kind must agree with the key's range: key 2003 asked for as a division gives an empty
    // path, not the army's file.
    if (name.empty() || (kind == formationArmy) != armyName || (kind != formationArmy && kind != formationDivision)) return {};
    return ".\\info\\" + name;
}

} // namespace tavik
