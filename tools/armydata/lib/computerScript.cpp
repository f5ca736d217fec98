/*
 * Compiles the computer opponent's orders from JSON into scenario records, and separately checks
 * the script elements of a loaded model. compileComputerScript goes through the order lists, gives
 * every entry an OrderReader of its own and hands both to the compile function of that list. The
 * reader reports a fault and lets reading go on, so one run can show several faults of an order;
 * the record is appended only if its reader is still ok at the end. checkComputerScript shares no
 * state with this and reads the words of the model's elements, whose numbering differs from that
 * of the record words.
 */
#include "tools/armydata/lib/computerScript.h"

#include <map>
#include <set>

namespace tavik::armydata {

using nlohmann::json;

namespace {

// Group numbers run from 0 to 19. The reader and the checker share this bound, so both accept the
// same groups.
constexpr int aiGroups = 20;

// Reads the fields of one order, reporting each fault once with the order's place.
class OrderReader {
public:
    // The order, the context and the diagnostics are held by reference and must outlive the
    // reader; only the place text is its own.
    OrderReader(const json& item, const ComputerScriptContext& c, std::string where, Diagnostics& d)
        : item_(item), c_(c), where_(std::move(where)), d_(d) {}

    // Goes false at the first fail() and is not set back. Since 0 is both the answer to a fault
    // and a legal group number, an order has to be judged by ok(), not by the values read.
    bool ok() const { return ok_; }
    // A key holding null still counts as present, so it can choose a branch, and its reader then
    // reports a wrong type instead of a missing field.
    bool has(const char* key) const { return item_.is_object() && item_.contains(key); }
    void fail(const std::string& why) {
        d_.error(where_ + ": " + why);
        ok_ = false;
    }

    // Refuses numbers written with a fraction even when they are whole, such as 3.0, because the
    // JSON library keeps integers and floating-point numbers as separate kinds.
    int integer(const json& v, const std::string& what, int lo, int hi) {
        if (!v.is_number_integer()) {
            fail(what + " is not a whole number");
            return 0;
        }
        // The range is tested on the wide value before it is narrowed: 4294967297 would turn into
        // 1 as a 32-bit int and pass a range of 1-5.
        const long long n = v.get<long long>();
        if (n < lo || n > hi) {
            fail(what + " " + std::to_string(n) + " is outside " + std::to_string(lo) + "-" + std::to_string(hi));
            return 0;
        }
        return static_cast<int>(n);
    }
    int field(const char* key, int lo, int hi) {
        if (!has(key)) {
            fail(std::string("missing ") + key);
            return 0;
        }
        return integer(item_.at(key), key, lo, hi);
    }

    // Takes a name or a number from forceUS to forceAxis. A fault answers 0, which the checker
    // reads as the mark of an empty script element; the order never gets that far, as ok() is
    // false by then.
    int force() {
        if (!has("force")) {
            fail("missing force");
            return 0;
        }
        static const std::map<std::string, int> names = {{"US", forceUS}, {"British", forceBritish}, {"Axis", forceAxis}};
        const json& v = item_.at("force");
        if (v.is_string()) {
            const auto it = names.find(v.get<std::string>());
            if (it == names.end()) fail("force " + v.dump() + " is not US, British or Axis");
            return it == names.end() ? 0 : it->second;
        }
        return integer(v, "force", forceUS, forceAxis);
    }
    int side(const json& v) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "allied") return sideAllied;
            if (s == "axis") return sideAxis;
            fail("side " + v.dump() + " is not allied or axis");
            return 0;
        }
        return integer(v, "side", sideAllied, sideAxis);
    }
    int group(const char* key) { return field(key, 0, aiGroups - 1); }
    // The names stand for the codes 1-5, so "hold" and 4 give the same record word. Names are
    // matched exactly, letter case included.
    int posture() {
        static const std::map<std::string, int> names = {
            {"attack", 1}, {"attrition", 2}, {"limitedAttacks", 3}, {"hold", 4}, {"holdFallBack", 5}};
        if (!has("posture")) {
            fail("missing posture");
            return 0;
        }
        const json& v = item_.at("posture");
        if (v.is_string()) {
            const auto it = names.find(v.get<std::string>());
            if (it == names.end()) fail("posture " + v.dump() + " is not attack, attrition, limitedAttacks, hold or holdFallBack");
            return it == names.end() ? 0 : it->second;
        }
        return integer(v, "posture", 1, 5);
    }
    // A used city: a place name or a city index.
    int city(const json& v, const std::string& what) {
        if (v.is_string()) {
            const int index = c_.cityOfPlace(v.get<std::string>());
            if (index == 0) fail(what + ": no place " + v.dump());
            return index;
        }
        const int index = integer(v, what, 1, cityCount - 1);
        // A 0 from integer() has been reported already, so it skips the used() test and the fault
        // is not told twice.
        if (index != 0 && !c_.model->cities[index].used()) fail(what + ": city " + std::to_string(index) + " is not used");
        return index;
    }
    // Turns count from 1 to the scenario's last turn. If the context's turns is left at 0, no
    // number passes.
    int turn(const char* key) { return field(key, 1, c_.turns); }
    void window(int& first, int& last) {
        // Both ends are zeroed first so that the caller has defined values when the field is
        // missing or malformed. Equal ends are accepted: [3, 3] is a window.
        first = last = 0;
        if (!has("turns") || !item_.at("turns").is_array() || item_.at("turns").size() != 2) {
            fail("turns is [first, last]");
            return;
        }
        first = integer(item_.at("turns")[0], "first turn", 1, c_.turns);
        last = integer(item_.at("turns")[1], "last turn", 1, c_.turns);
        if (first > last) fail("the window's first turn comes after its last");
    }
    // {"place" or "city", "held": side}: city and side; both 0 when absent and optional.
    void condition(const char* key, int& cityIndex, int& sideCode, bool required) {
        // Callers read city 0 as "no condition", and compilePosture even picks the record type by
        // it, so the outputs must be cleared before any early return.
        cityIndex = sideCode = 0;
        if (!has(key)) {
            if (required) fail(std::string("missing ") + key);
            return;
        }
        const json& v = item_.at(key);
        if (!v.is_object() || !(v.contains("place") || v.contains("city")) || !v.contains("held")) {
            fail(std::string(key) + " is {\"place\": name, \"held\": side}");
            return;
        }
        // "place" wins when both keys are there. Either key may hold a name or an index, since
        // city() accepts both.
        cityIndex = city(v.contains("place") ? v.at("place") : v.at("city"), key);
        sideCode = side(v.at("held"));
    }
    // An army key (2001-2030), a division key (1001-1100) or a unit id (1-1000) of the force.
    int formation(const json& v, int forceCode) {
        // The number alone tells the kind: 2003 is looked up in armies[2], 1001 in divisions[0],
        // and 1000 or less is a unit id. The upper limit keeps the army index inside its table,
        // and the stored key must equal the number, which is how an empty entry is found out.
        const int value = integer(v, "formation", 1, 2000 + armyCount);
        if (value == 0) return 0;
        const GameModel& m = *c_.model;
        if (value > 2000) {
            const armyRecord& a = m.block.armies[value - 2001];
            if (a.key != value) fail("army " + std::to_string(value) + " does not exist");
            else if (a.force != forceCode) fail("army " + std::to_string(value) + " is not of the order's force");
        } else if (value > 1000) {
            // The bound is tested before the table is touched: numbers between the last division
            // key and 2000 pass integer() above but have no entry.
            if (value > 1000 + divisionCount || m.block.divisions[value - 1001].key != value) {
                fail("division " + std::to_string(value) + " does not exist");
            } else {
                // A division's force is judged by its members. Empty member places and ids without
                // a slot are passed over, and the first member of another force ends the loop, so
                // the fault is told once.
                for (int16_t id : m.block.divisions[value - 1001].members) {
                    const int slot = id == 0 ? 0 : c_.slotOfUnit(id);
                    if (slot != 0 && static_cast<int>(m.unit(slot).force()) != forceCode) {
                        fail("division " + std::to_string(value) + " is not of the order's force");
                        break;
                    }
                }
            }
        } else {
            const int slot = c_.slotOfUnit(value);
            if (slot == 0) fail("unit " + std::to_string(value) + " does not exist");
            else if (static_cast<int>(m.unit(slot).force()) != forceCode) fail("unit " + std::to_string(value) + " is not of the order's force");
        }
        return value;
    }
    // Up to `most` formations from the list `key`.
    std::vector<int> formations(const char* key, int forceCode, size_t most) {
        std::vector<int> out;
        // A list that is too long is refused whole, not cut. Callers put the formations in
        // consecutive record words starting at 6 or 7, and `most` keeps them from running past
        // word 9.
        if (!has(key) || !item_.at(key).is_array() || item_.at(key).empty() || item_.at(key).size() > most) {
            fail(std::string(key) + " is a list of 1-" + std::to_string(most) + " formations");
            return out;
        }
        for (const json& v : item_.at(key)) out.push_back(formation(v, forceCode));
        return out;
    }
    // A hex on the map: [column, row] or a place.
    bool hex(const json& v, int& x, int& y) {
        if (v.is_string()) {
            const int index = c_.cityOfPlace(v.get<std::string>());
            if (index == 0) {
                fail("no place " + v.dump());
                return false;
            }
            x = c_.model->cities[index].hexX;
            y = c_.model->cities[index].hexY;
            return true;
        }
        if (!v.is_array() || v.size() != 2) {
            fail("a hex is [column, row] or a place");
            return false;
        }
        x = integer(v[0], "column", playMinX, playMaxX);
        y = integer(v[1], "row", playMinY, playMaxY);
        // The fixed limits for each number come first, then the map of the loaded model decides on
        // the pair.
        if (!isOnMap(*c_.model, x, y)) {
            fail("hex [" + std::to_string(x) + ", " + std::to_string(y) + "] is not on the map");
            return false;
        }
        return true;
    }

    const json& item() const { return item_; }

private:
    const json& item_;
    const ComputerScriptContext& c_;
    std::string where_;
    Diagnostics& d_;
    bool ok_ = true;
};

// Word 0 holds the force and word 2 the type in every record made here. The rest starts at 0, so
// formation words left unfilled stay 0, which the checker reads as none. The result replaces the
// whole record, so it has to be assigned before the put() calls of an order.
scenarioRecord record(int forceCode, int type) {
    scenarioRecord r{};
    r.r[0] = static_cast<int16_t>(forceCode);
    r.r[2] = static_cast<int16_t>(type);
    return r;
}

// Does no range check of its own: the limits given to the reader have to keep values within 16
// bits.
void put(scenarioRecord& r, int word, int value) { r.r[word] = static_cast<int16_t>(value); }

// Postures: type 14, or 18 while a place is held.
bool compilePosture(OrderReader& o, scenarioRecord& r) {
    const int f = o.force();
    int first = 0;
    int last = 0;
    o.window(first, last);
    const int g = o.group("group");
    const int p = o.posture();
    int city = 0;
    int side = 0;
    o.condition("while", city, side, false);
    // A `while` that is present but broken can also leave city at 0 and so pick type 14; ok() is
    // false in that case and the record is thrown away.
    r = record(f, city == 0 ? 14 : 18);
    put(r, 4, first);
    put(r, 5, last);
    put(r, 6, g);
    put(r, 7, p);
    if (city != 0) {
        put(r, 1, city);
        put(r, 3, side);
    }
    return o.ok();
}

// Group assignments: types 13, 15, 16, 17, 19, 20, told apart by their fields.
bool compileAssignment(OrderReader& o, scenarioRecord& r) {
    // The fields present decide the type. Formations with `on` give 15, with `otherwise` 16, else
    // 19; a place with `on` gives 17, with `andWhile` 13, else 20. The tests run in this order, so
    // formations win over a place and `on` wins over the rest; fields of the losing forms are
    // neither read nor reported.
    const int f = o.force();
    const int g = o.group("group");
    if (o.has("formations")) {
        if (o.has("on")) {
            const int turn = o.turn("on");
            const std::vector<int> list = o.formations("formations", f, 4);
            r = record(f, 15);
            put(r, 4, turn);
            put(r, 5, g);
            for (size_t k = 0; k < list.size(); ++k) put(r, 6 + static_cast<int>(k), list[k]);
        } else if (o.has("otherwise")) {
            int city = 0;
            int side = 0;
            o.condition("while", city, side, true);
            const int other = o.group("otherwise");
            const std::vector<int> list = o.formations("formations", f, 4);
            r = record(f, 16);
            put(r, 1, city);
            put(r, 3, side);
            put(r, 4, g);
            put(r, 5, other);
            for (size_t k = 0; k < list.size(); ++k) put(r, 6 + static_cast<int>(k), list[k]);
        } else {
            int first = 0;
            int last = 0;
            o.window(first, last);
            int city = 0;
            int side = 0;
            o.condition("while", city, side, true);
            // One formation fewer than in types 15 and 16: the condition and the window take words
            // 1 and 3 to 5 and the group word 6, so the list starts at word 7 and must end at 9.
            const std::vector<int> list = o.formations("formations", f, 3);
            r = record(f, 19);
            put(r, 1, city);
            put(r, 3, side);
            put(r, 4, first);
            put(r, 5, last);
            put(r, 6, g);
            for (size_t k = 0; k < list.size(); ++k) put(r, 7 + static_cast<int>(k), list[k]);
        }
    } else if (o.has("place")) {
        const int joining = o.city(o.item().at("place"), "place");
        if (o.has("on")) {
            const int turn = o.turn("on");
            r = record(f, 17);
            put(r, 1, joining);
            put(r, 4, turn);
            put(r, 5, g);
        } else {
            int first = 0;
            int last = 0;
            o.window(first, last);
            int city = 0;
            int side = 0;
            o.condition("while", city, side, true);
            if (o.has("andWhile")) {
                int city2 = 0;
                int side2 = 0;
                o.condition("andWhile", city2, side2, true);
                // The second condition takes words 6 and 7 and pushes the joining city to word 8
                // and the group to 9. Type 20 below has no second condition and keeps these two in
                // words 6 and 7.
                r = record(f, 13);
                put(r, 1, city);
                put(r, 3, side);
                put(r, 4, first);
                put(r, 5, last);
                put(r, 6, city2);
                put(r, 7, side2);
                put(r, 8, joining);
                put(r, 9, g);
            } else {
                r = record(f, 20);
                put(r, 1, city);
                put(r, 3, side);
                put(r, 4, first);
                put(r, 5, last);
                put(r, 6, joining);
                put(r, 7, g);
            }
        }
    } else {
        o.fail("a group assignment names formations or a place");
    }
    return o.ok();
}

// Attack permissions: type 26 (group 0: every group).
bool compilePermission(OrderReader& o, scenarioRecord& r) {
    const int f = o.force();
    int first = 0;
    int last = 0;
    o.window(first, last);
    const int g = o.has("group") ? o.group("group") : 0;
    int city = 0;
    int side = 0;
    o.condition("while", city, side, false);
    r = record(f, 26);
    // Word 1 holds the group in this type, not a city as in type 17 or 20, so the condition goes
    // to words 6 and 7.
    put(r, 1, g);
    put(r, 4, first);
    put(r, 5, last);
    put(r, 6, city);
    put(r, 7, side);
    return o.ok();
}

// Attack points: type 21.
bool compileAttackPoint(OrderReader& o, scenarioRecord& r) {
    const int f = o.force();
    int first = 0;
    int last = 0;
    o.window(first, last);
    const int g = o.group("group");
    int x = 0;
    int y = 0;
    // A place name is turned into the column and row of its city, so the record holds a hex either
    // way. Front-line points differ: there a place stays a city index.
    if (!o.has("hex")) o.fail("missing hex");
    else o.hex(o.item().at("hex"), x, y);
    r = record(f, 21);
    put(r, 4, first);
    put(r, 5, last);
    put(r, 6, g);
    put(r, 7, x);
    put(r, 8, y);
    return o.ok();
}

// Front-line points: type 23; a point is a place (its city index) or a hex (column x 100 + row).
bool compileFrontPoints(OrderReader& o, scenarioRecord& r) {
    const int f = o.force();
    int first = 0;
    int last = 0;
    o.window(first, last);
    const int g = o.group("group");
    int city = 0;
    int side = 0;
    o.condition("while", city, side, false);
    r = record(f, 23);
    // The window sits in words 3 and 4 here, not in 4 and 5 as in the other records that have one,
    // and the condition follows in 5 and 6.
    put(r, 1, g);
    put(r, 3, first);
    put(r, 4, last);
    put(r, 5, city);
    put(r, 6, side);
    if (!o.has("points") || !o.item().at("points").is_array() || o.item().at("points").empty() || o.item().at("points").size() > 3) {
        o.fail("points is a list of 1-3 hexes or places");
        return false;
    }
    int k = 7;
    for (const json& p : o.item().at("points")) {
        // Only a string is taken as a place; a bare city number goes on to hex() and is refused
        // there.
        if (p.is_string()) {
            put(r, k++, o.city(p, "point"));
            continue;
        }
        int x = 0;
        int y = 0;
        // Column 12, row 34 becomes 1234. The checker takes it apart as 1234 / 100 = 12 and 1234 %
        // 100 = 34 and reads a word below 100 as a city index, so the scheme needs rows below 100
        // and columns from 1.
        if (o.hex(p, x, y)) put(r, k, x * 100 + y);
        ++k;
    }
    return o.ok();
}

// Support targets of a supply unit: type 22; the window words are not read and stay 0.
bool compileSupportTarget(OrderReader& o, scenarioRecord& r, const ComputerScriptContext& c) {
    const int f = o.force();
    const int unit = o.field("supplyUnit", 1, 1000);
    // A unit of 0 means that field() has reported the fault already; slot then stays 0 and neither
    // of the next two tests adds a message.
    const int slot = unit == 0 ? 0 : c.slotOfUnit(unit);
    if (unit != 0 && slot == 0) o.fail("supply unit " + std::to_string(unit) + " does not exist");
    if (slot != 0 && (c.model->unit(slot).unitClass != classSupply || static_cast<int>(c.model->unit(slot).force()) != f)) {
        o.fail("unit " + std::to_string(unit) + " is not a supply unit of the order's force");
    }
    std::vector<int> targets;
    if (!o.has("targets") || !o.item().at("targets").is_array() || o.item().at("targets").empty() || o.item().at("targets").size() > 4) {
        o.fail("targets is a list of 1-4 units or divisions");
    } else {
        for (const json& v : o.item().at("targets")) {
            const int t = o.formation(v, f);
            // formation() admits armies, so they are turned away here. The checker does the same
            // by passing false for armies in type 22.
            if (t > 2000) o.fail("a support target is a unit or a division, not an army");
            targets.push_back(t);
        }
    }
    r = record(f, 22);
    put(r, 3, unit);
    for (size_t k = 0; k < targets.size(); ++k) put(r, 6 + static_cast<int>(k), targets[k]);
    return o.ok();
}

// Regroupings: type 25.
bool compileRegrouping(OrderReader& o, scenarioRecord& r) {
    const int f = o.force();
    int first = 0;
    int last = 0;
    o.window(first, last);
    int city = 0;
    int side = 0;
    o.condition("while", city, side, false);
    // Both groups are required here, while a permission may leave its group out.
    const int from = o.group("from");
    const int to = o.group("to");
    r = record(f, 25);
    put(r, 4, first);
    put(r, 5, last);
    put(r, 6, city);
    put(r, 7, side);
    put(r, 8, from);
    put(r, 9, to);
    return o.ok();
}

} // namespace

void compileComputerScript(const json& computer, const ComputerScriptContext& context, const std::string& where,
                           std::vector<scenarioRecord>& out, Diagnostics& d) {
    // Null stands for a scenario without computer orders: nothing is appended and nothing
    // reported.
    if (computer.is_null()) return;
    if (!computer.is_object()) {
        d.error(where + ": computer is an object of order lists");
        return;
    }
    static const char* const kinds[] = {"postures", "groupAssignments", "permissions", "attackPoints",
                                        "frontPoints", "supportTargets", "regroupings"};
    // An unknown list name is an error, yet the known lists are still compiled, so a misspelt name
    // does not hide the faults of the others.
    for (const auto& [key, value] : computer.items()) {
        bool known = false;
        for (const char* k : kinds) known = known || key == k;
        if (!known) d.error(where + ": computer: unknown order list " + key);
    }
    // Records reach `out` in the sequence of `kinds`, whatever the order of the keys in the
    // source; within one list the source order is kept.
    for (const char* kind : kinds) {
        if (!computer.contains(kind)) continue;
        const json& list = computer.at(kind);
        if (!list.is_array()) {
            d.error(where + ": computer." + kind + " is a list");
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // Built before the entry is known to be an object, so that fail() can name its place,
            // such as computer.postures[0]. Positions count from 0.
            OrderReader o(list[i], context, where + ": computer." + kind + "[" + std::to_string(i) + "]", d);
            if (!list[i].is_object()) {
                o.fail("an order is an object");
                continue;
            }
            scenarioRecord r{};
            const std::string k = kind;
            bool ok = false;
            // The last branch takes whatever kind is left over. A list added to `kinds` needs a
            // branch of its own, or its orders would be compiled as regroupings.
            if (k == "postures") ok = compilePosture(o, r);
            else if (k == "groupAssignments") ok = compileAssignment(o, r);
            else if (k == "permissions") ok = compilePermission(o, r);
            else if (k == "attackPoints") ok = compileAttackPoint(o, r);
            else if (k == "frontPoints") ok = compileFrontPoints(o, r);
            else if (k == "supportTargets") ok = compileSupportTarget(o, r, context);
            else ok = compileRegrouping(o, r);
            if (ok) out.push_back(r);
        }
    }
}

// ---- the checker --------------------------------------------------------------------------

void checkComputerScript(const GameModel& m, const std::string& tag, Diagnostics& d) {
    // Starts at slot 1 because 0 is the answer for "no such unit". Empty slots carry id 0, so
    // slotOf(0) could find one of them; callers have to rule out 0 first.
    auto slotOf = [&m](int id) {
        for (int i = 1; i < unitCount; ++i) {
            if (m.unit(i).id == id) return i;
        }
        return 0;
    };
    int used = 0;
    for (int n = 0; n < scriptElementCount; ++n) {
        const scriptElement& e = m.block.script[n];
        // Force 0 marks an empty element. An element with a bad force is still counted as used,
        // since it takes up a slot too.
        if (e.force == 0) continue;
        ++used;
        const std::string at = tag + "script element " + std::to_string(n) + " (type " + std::to_string(e.type) + "): ";
        const int force = e.force;
        if (force < forceUS || force > forceAxis) {
            d.error(at + "force " + std::to_string(force));
            continue;
        }
        // `optional` lets 0 stand for no city. The index range is tested before the city table is
        // read, as the word can hold any number.
        auto city = [&](int word, bool optional) {
            const int c = e.e(word);
            if (c == 0 && optional) return;
            if (c < 1 || c >= cityCount || !m.cities[c].used()) d.error(at + "e" + std::to_string(word) + " names no used city");
        };
        auto side = [&](int word) {
            if (e.e(word) != sideAllied && e.e(word) != sideAxis) d.error(at + "e" + std::to_string(word) + " is no side");
        };
        auto group = [&](int word) {
            if (e.e(word) < 0 || e.e(word) >= aiGroups) d.error(at + "group e" + std::to_string(word) + " outside 0-19");
        };
        // The word numbers here are those of the loaded element, not of the record. A type 18
        // group, for one, is put in record word 6 and checked as e7, so compare both layouts type
        // by type before changing either.
        auto window = [&] {
            if (e.e(3) < 0 || e.e(4) > m.state.lastTurn || e.e(3) > e.e(4)) d.error(at + "turns outside the scenario");
        };
        auto onTurn = [&](int word) {
            if (e.e(word) < 1 || e.e(word) > m.state.lastTurn) d.error(at + "turn outside the scenario");
        };
        // Each test guards the next: the key range comes before the army or division is read, and
        // slotOf() before the unit. A negative word reaches the last branch and fails at v < 0.
        auto formation = [&](int word, bool armies) {
            const int v = e.e(word);
            if (v == 0) return;
            if (v > 2000) {
                if (!armies || v > 2000 + armyCount || m.block.armies[v - 2001].key != v || m.block.armies[v - 2001].force != force) {
                    d.error(at + "army " + std::to_string(v) + " missing or of another force");
                }
            } else if (v > 1000) {
                if (v > 1000 + divisionCount || m.block.divisions[v - 1001].key != v) d.error(at + "division " + std::to_string(v) + " missing");
            } else if (v < 0 || slotOf(v) == 0 || static_cast<int>(m.unit(slotOf(v)).force()) != force) {
                d.error(at + "unit " + std::to_string(v) + " missing or of another force");
            }
        };
        auto point = [&](int word) {
            const int v = e.e(word);
            if (v == 0) return;
            if (v >= 100 ? !isOnMap(m, v / 100, v % 100) : (v < 1 || !m.cities[v].used())) d.error(at + "point e" + std::to_string(word) + " off the map");
        };
        switch (e.type) {
        case 13:
            window(); city(2, false); side(5); city(7, false); side(8); city(9, false); group(10);
            break;
        case 14:
            window(); group(6);
            if (e.e(7) < 1 || e.e(7) > 5) d.error(at + "posture outside 1-5");
            break;
        case 15:
            onTurn(6); group(7);
            for (int k = 8; k <= 11; ++k) formation(k, true);
            break;
        case 16:
            city(2, false); side(5); group(6); group(7);
            for (int k = 8; k <= 11; ++k) formation(k, true);
            break;
        case 17:
            city(2, false); onTurn(6); group(7);
            break;
        case 18:
            window(); city(2, false); side(5); group(7);
            if (e.e(8) < 1 || e.e(8) > 5) d.error(at + "posture outside 1-5");
            break;
        case 19:
            window(); city(2, false); side(5); group(7);
            for (int k = 8; k <= 10; ++k) formation(k, true);
            break;
        case 20:
            window(); city(2, false); side(5); city(7, false); group(8);
            break;
        case 21:
            window(); group(6);
            if (!isOnMap(m, e.e(7), e.e(8))) d.error(at + "attack point off the map");
            break;
        case 22: {
            const int slot = e.e(2) > 0 ? slotOf(e.e(2)) : 0;
            if (slot == 0 || m.unit(slot).unitClass != classSupply || static_cast<int>(m.unit(slot).force()) != force) {
                d.error(at + "e2 names no supply unit of the force");
            }
            for (int k = 6; k <= 9; ++k) formation(k, false);
            break;
        }
        case 23:
            window(); city(2, true); group(6);
            // Without a condition the compiler leaves the city and side words at 0, so the side is
            // tested only when a city is named.
            if (e.e(2) != 0) side(5);
            for (int k = 7; k <= 9; ++k) point(k);
            break;
        case 25:
            window(); city(6, true); group(8); group(9);
            if (e.e(6) != 0) side(7);
            break;
        case 26:
            window(); city(6, true); group(8);
            if (e.e(6) != 0) side(7);
            break;
        // Types the compile functions never write, such as 24, get no check beyond that of their
        // force.
        default:
            break;
        }
    }
    // The count cannot go above the number of slots, so a table that is exactly full looks the
    // same as one that overflowed and is reported too.
    if (used >= scriptElementCount) d.error(tag + "all 400 script slots are used: later orders were dropped");
    // A group with units but no city of its side has nothing to hold or to take.
    for (int force = forceUS; force <= forceAxis; ++force) {
        // Built anew for each force, since a group number has a meaning only within its force:
        // cities in group 3 of one force do nothing for group 3 of another.
        std::set<int> withUnits;
        std::set<int> withCities;
        for (int i = 1; i < unitCount; ++i) {
            const unitRecord& u = m.unit(i);
            if (u.id == 0 || static_cast<int>(u.force()) != force || u.unitClass == classGarrisonMarker) continue;
            // A unit counts while it is on the map or still has an arrival countdown running.
            if (!u.hasFlag(unitOnMap) && u.arrivalCountdown == 0) continue;
            // Group 0 is left out, so a 0 among the cities' groups below has no effect on the
            // comparison.
            if (u.aiGroup >= 1 && u.aiGroup < aiGroups) withUnits.insert(u.aiGroup);
        }
        for (int c = 1; c < cityCount; ++c) {
            if (m.cities[c].used()) withCities.insert(m.victory.cities[c].groupFor(force));
        }
        for (int g : withUnits) {
            if (withCities.count(g) == 0) {
                // Only a warning, so Diagnostics::ok() is not changed by it.
                d.warning(tag + "computer group " + std::to_string(g) + " of force " + std::to_string(force) + " has units but no city");
            }
        }
    }
}

} // namespace tavik::armydata
