/*
 * Turns the order of battle's JSON into the list of history files it calls for, then checks those
 * texts and stores the sound ones. formationHistoryNames settles which names are wanted;
 * compileFormationHistories compares them with the info folder in both directions and then reads
 * each text. Problems go into the shared Diagnostics and the work carries on where it can, so one
 * run can report several.
 */
#include "tools/armydata/lib/formationHistories.h"

#include <set>

#include <nlohmann/json.hpp>

#include "tools/armydata/lib/boundedRead.h"

namespace tavik::armydata {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The order of battle is a few tens of kilobytes; anything far larger is not ours.
constexpr std::uintmax_t maxOrderOfBattleBytes = 4u << 20;

} // namespace

std::vector<std::string> formationHistoryNames(const fs::path& sourceDir, Diagnostics& d) {
    std::vector<std::string> names;
    const fs::path path = sourceDir / "oob.json";
    std::string text;
    if (!readBounded(path, maxOrderOfBattleBytes, text, d)) return names;
    // Parsing with exceptions turned off gives a discarded value for broken text, which is not an
    // object, so the next test catches bad syntax as well as a wrong top level.
    const json oob = json::parse(text, nullptr, false);
    if (!oob.is_object()) {
        d.error(path.string() + ": not valid JSON");
        return names;
    }
    for (const char* list : {"armies", "divisions"}) {
        const auto it = oob.find(list);
        if (it == oob.end() || !it->is_array()) {
            d.error(path.string() + ": no list of " + list);
            continue;
        }
        for (const json& f : *it) {
            // value() throws on anything but an object, so other entries become a null key, which
            // gives an empty name and is reported below.
            const json key = f.is_object() ? f.value("key", json()) : json();
            const std::string name = key.is_number_integer() ? formationHistoryName(key.get<int>()) : std::string();
            // The prefix must agree with the list: a name starting with "army" is refused under
            // divisions, and any other name under armies.
            if (name.empty() || (std::string(list) == "armies") != (name.rfind("army", 0) == 0)) {
                d.error(path.string() + ": " + list + ": a key that names no history file: " + key.dump());
                continue;
            }
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> compileFormationHistories(const fs::path& sourceDir, GameFileStore& out, Diagnostics& d) {
    std::vector<std::string> written;
    const std::vector<std::string> names = formationHistoryNames(sourceDir, d);
    const std::set<std::string> wanted(names.begin(), names.end());
    const fs::path dir = sourceDir / "info";

    std::error_code ec;
    // With the error code, a missing folder gives an empty walk instead of an exception; the next
    // loop then reports each wanted text as missing.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (wanted.count(file) == 0) d.error("info/" + file + ": no army or division of the order of battle has this history");
    }
    for (const std::string& name : names) {
        const fs::path path = dir / name;
        if (!fs::exists(path, ec)) {
            d.error("info/" + name + ": missing; every army and division has a history");
            continue;
        }
        std::string text;
        // A file too large for the text page is still read (within reason) so the check can say by how much.
        if (!readBounded(path, maxBriefingBytes * 4, text, d)) continue;
        // The diagnostics may already hold errors from elsewhere, so only a growing count shows
        // that this text failed.
        const size_t errorsBefore = d.errors.size();
        checkBriefingText(text, "info/" + name, d);
        if (d.errors.size() != errorsBefore) continue;
        out.write("info\\" + name, std::vector<uint8_t>(text.begin(), text.end()));
        written.push_back(name);
    }
    return written;
}

} // namespace tavik::armydata
