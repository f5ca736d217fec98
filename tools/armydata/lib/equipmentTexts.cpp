/*
 * Compiles the equipment texts of a folder into the store and checks them against the unit types
 * of the order of battle. The first pass tests each .txt file by name, row and mark-up, writes the
 * good ones and remembers their stems. The second reads uses.json and needs those stems, so it
 * must come after. A faulty text is skipped without stopping the others, and the names written are
 * returned even when errors were reported.
 */
#include "tools/armydata/lib/equipmentTexts.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "game/model/files/equipmentList.h"
#include "tools/armydata/lib/boundedRead.h"

namespace tavik::armydata {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr std::uintmax_t maxJsonBytes = 4u << 20;

bool readJsonFile(const fs::path& path, json& out, Diagnostics& d) {
    std::string text;
    if (!readBounded(path, maxJsonBytes, text, d)) return false;
    // With exceptions turned off, malformed JSON gives a discarded value, which is no object, so
    // the test below catches both bad syntax and a wrong top level.
    out = json::parse(text, nullptr, false);
    if (!out.is_object()) {
        d.error(path.string() + ": not a JSON object");
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> compileEquipmentTexts(const fs::path& sourceDir, const fs::path& orderOfBattle, GameFileStore& out,
                                               Diagnostics& d) {
    std::vector<std::string> written;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceDir, ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
    }
    if (ec) d.error(sourceDir.string() + ": cannot be listed");
    // Directory order is not specified. Sorting keeps the reports stable and settles which of two
    // files gets a disputed row: the first by name.
    std::sort(files.begin(), files.end());

    std::set<std::string> stems;
    std::map<std::pair<int, int>, std::string> rows;
    for (const std::string& file : files) {
        const std::string where = "equipment/" + file;
        EquipmentEntry e;
        if (!parseEquipmentFileName(file, e)) {
            d.error(where + ": not <arm|mch|art|air><row 00-27>_<nation>_<name>.txt; the equipment list would leave it out");
            continue;
        }
        const std::string stem = file.substr(0, file.size() - 4);
        // The eight characters before the name are category, row, nation and two underscores. For
        // arm05_g_gun.txt the stem has 11 characters, so the parsed name must have 3.
        if (e.name.size() != stem.size() - 8 || (e.nation != 'b' && e.nation != 'g' && e.nation != 'u')) {
            d.error(where + ": the name is longer than " + std::to_string(maxEquipmentName) + " characters, holds a dot, or the nation is not b, g or u");
            continue;
        }
        // The row is claimed before the text is read, so a text that fails later still holds it.
        const auto [it, fresh] = rows.emplace(std::make_pair(e.category, e.row), file);
        if (!fresh) {
            d.error(where + ": row " + std::to_string(e.row) + " of " + equipmentCategoryName(e.category) + " is taken by " + it->second);
            continue;
        }
        std::string text;
        // Four times the page limit, 63992 bytes, so that a moderately long text is still read and
        // checkBriefingText can report its size.
        if (!readBounded(sourceDir / file, maxBriefingBytes * 4, text, d)) continue;
        const size_t errorsBefore = d.errors.size();
        checkBriefingText(text, where, d);
        if (d.errors.size() != errorsBefore) continue;
        stems.insert(stem);
        out.write(std::string(equipmentFolder) + "\\" + file, std::vector<uint8_t>(text.begin(), text.end()));
        written.push_back(file);
    }

    json uses;
    json oob;
    if (!readJsonFile(sourceDir / "uses.json", uses, d) || !readJsonFile(orderOfBattle, oob, d)) return written;
    const json types = uses.value("types", json::object());
    if (!types.is_object()) d.error("equipment/uses.json: types is not an object");
    std::set<std::string> unitTypes;
    if (oob.contains("units") && oob["units"].is_array()) {
        for (const json& u : oob["units"]) {
            // value() throws on anything but an object, hence the test before it. Units without a
            // text type are passed over.
            if (u.is_object() && u.value("type", json()).is_string()) unitTypes.insert(u["type"].get<std::string>());
        }
    }
    for (const std::string& type : unitTypes) {
        if (!types.is_object() || !types.contains(type)) d.error("equipment/uses.json: no entry list for the unit type " + type);
    }
    if (!types.is_object()) return written;
    for (const auto& [type, list] : types.items()) {
        if (unitTypes.count(type) == 0) d.error("equipment/uses.json: " + type + " is no unit type of the order of battle");
        if (!list.is_array()) {
            d.error("equipment/uses.json: " + type + ": not a list");
            continue;
        }
        for (const json& stem : list) {
            if (!stem.is_string() || stems.count(stem.get<std::string>()) == 0) {
                d.error("equipment/uses.json: " + type + ": no sound entry " + stem.dump());
            }
        }
    }
    return written;
}

} // namespace tavik::armydata
