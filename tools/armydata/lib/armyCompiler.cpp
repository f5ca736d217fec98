/*
 * Turns a folder of letter grids and JSON sources into the binary map, order-of-battle and
 * scenario files the game loads, and checks the result. The map and order-of-battle steps fill one
 * shared model with its lookup tables, and each scenario is then serialised against that model, so
 * the shared steps must be finished and free of errors first. Mistakes are collected in a
 * Diagnostics object instead of ending the run, and output is held back when the errors concern
 * it. The checker goes the other way: it loads each finished scenario through the game's own
 * reader and tests the loaded model. Briefing texts have a tag and word checker of their own, and
 * the folder store maps the game's file names onto a directory.
 */
#include "tools/armydata/lib/armyCompiler.h"
#include "tools/armydata/lib/computerScript.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/files/scenarioRecords.h"

namespace tavik::armydata {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// UTF-8 to Windows-1252; nullopt for invalid UTF-8 or a character the code page lacks. Kept
// here so that the model's tests, which compile the fixture, need no other data tool.
std::optional<std::string> utf8ToCp1252(const std::string& utf8) {
    // The position in this table is the byte less 0x80: the euro sign 0x20AC stands at position 0
    // and becomes byte 0x80. A 0 marks a byte to which the table gives no character.
    static const char32_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        size_t extra = 0;
        if (b < 0x80) c = b;
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else return std::nullopt;
        // The last byte of the sequence must still lie in the text. A two-byte lead as the final
        // byte has i + 1 equal to the size and is refused here, before the loop below could read
        // past the end.
        if (i + extra >= utf8.size()) return std::nullopt;
        for (size_t k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(utf8[i + k]);
            if ((n & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds its low six bits. For C3 A9 the lead leaves 3, and (3 <<
            // 6) | 0x29 gives 0xE9, which is then written as one byte.
            c = (c << 6) | (n & 0x3F);
        }
        i += extra + 1;
        // In these two ranges the code point and the Windows-1252 byte are the same number. Code
        // points 0x80-0x9F are left to the table search, which has no entry for them, so they are
        // refused.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (high[k] != 0 && high[k] == c) found = k;
        }
        if (found < 0) return std::nullopt;
        out.push_back(static_cast<char>(0x80 + found));
    }
    return out;
}

// Column first, as in the source files, so that a hex in a message can be searched for in the
// JSON.
std::string hexText(int x, int y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; }

bool readText(const fs::path& path, std::string& out, Diagnostics& d) {
    // Anything but a regular file (a FIFO would wait for a writer for ever) is no source.
    std::error_code ec;
    // A path that does not exist passes this test and is reported by the failed open below, so a
    // missing source reads "cannot be read" and not "not a regular file".
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        d.error(path.string() + ": not a regular file");
        return false;
    }
    // Binary mode hands over the bytes as they are, including '\r'. readGrid strips it from line
    // ends and checkBriefingText counts it as white space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        d.error(path.string() + ": cannot be read");
        return false;
    }
    std::ostringstream s;
    // An empty file inserts nothing, which sets the fail bit of s, but str() still gives an empty
    // text. The function therefore succeeds, and the caller decides whether empty is acceptable.
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool readJson(const fs::path& path, json& out, Diagnostics& d) {
    std::string text;
    if (!readText(path, text, d)) return false;
    // With exceptions switched off the parser returns a discarded value for bad input, so that
    // value has to be tested before anything else is asked of it.
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        d.error(path.string() + ": not valid JSON");
        return false;
    }
    // Every source names its parts by key: a list or a number at the top is a mistake.
    if (!out.is_object()) {
        d.error(path.string() + ": not a JSON object");
        // Replaced by an empty object so that a caller that goes on regardless finds no members
        // instead of a value of the wrong kind.
        out = json::object();
        return false;
    }
    return true;
}

// Context of the value being read, for messages.
// Every value is read through these, which check its JSON type and its range before it is
// narrowed: a source of the wrong shape is reported with its file and place, never thrown.
struct Reader {
    // Borrowed from the caller and shared by all steps. Callers that must know whether their own
    // part failed compare the number of errors before and after.
    Diagnostics& d;
    // The prefix of each message. The caller sets it before reading an item; if it is not renewed,
    // errors are blamed on the item before.
    std::string where;

    // The member `key` of `j`; null when `j` is no object or lacks it.
    static const json& member(const json& j, const char* key) {
        // A static null gives a missing member something to refer to after the return. The result
        // otherwise points into `j`, not at `key`, so a temporary text may serve as key. An
        // explicit JSON null looks the same as a missing member to the callers.
        static const json none;
        if (!j.is_object()) return none;
        const auto it = j.find(key);
        return it == j.end() ? none : *it;
    }
    // An integer member for sorting and naming only (its errors are reported where it is
    // read); 0 when it is none.
    static long long peekInteger(const json& j, const char* key) {
        const json& v = member(j, key);
        // A number above 0x7FFFFFFF counts as 0 here, so that it still fits when the caller
        // narrows it to int. The proper error for it comes from integer().
        if (v.is_number_unsigned()) return v.get<uint64_t>() > 0x7FFFFFFFu ? 0 : static_cast<long long>(v.get<uint64_t>());
        return v.is_number_integer() ? v.get<long long>() : 0;
    }

    // The list `key` (empty when missing); anything else in its place is an error.
    const json& list(const json& j, const char* key) {
        // Static because the callers keep the returned reference while they loop over it.
        static const json empty = json::array();
        const json& v = member(j, key);
        if (v.is_null()) return empty;
        if (!v.is_array()) {
            d.error(where + ": " + key + " is not a list");
            return empty;
        }
        return v;
    }
    // The objects of the list `key`; an element of another kind is reported and left out.
    std::vector<std::reference_wrapper<const json>> objects(const json& j, const char* key) {
        // The wrappers refer to elements inside `j`, which must outlive the vector. Nothing is
        // copied, so the loops over the result see the source values themselves.
        std::vector<std::reference_wrapper<const json>> out;
        const json& items = list(j, key);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].is_object()) {
                out.emplace_back(items[i]);
            } else {
                // The number is the element's position in the source list, counted from 0, with
                // elements of the wrong kind included in the count.
                d.error(where + ": " + key + "[" + std::to_string(i) + "] is not an object");
            }
        }
        return out;
    }
    // A missing object reads as an empty one, so the members looked up in it take their own
    // defaults or report themselves missing.
    const json& object(const json& j, const char* key) {
        static const json empty = json::object();
        const json& v = member(j, key);
        if (v.is_null()) return empty;
        if (!v.is_object()) {
            d.error(where + ": " + key + " is not an object");
            return empty;
        }
        return v;
    }
    // Unlike text(), this does not report a missing member: the caller gets the fallback and
    // judges it. A missing river class, for instance, arrives as an empty text and fails the major
    // or minor test.
    std::string string(const json& j, const char* key, const std::string& fallback = std::string()) {
        const json& v = member(j, key);
        if (v.is_null()) return fallback;
        if (!v.is_string()) {
            d.error(where + ": " + key + " is not a text");
            return fallback;
        }
        return v.get<std::string>();
    }

    // `required` only decides whether absence is an error; a value that is present but wrong is
    // reported either way. A fallback outside lo..hi, mostly -1, lets the caller tell failure from
    // a real value, while a fallback inside the range lets it carry on and report more.
    int integer(const json& j, const char* key, int lo, int hi, int fallback = 0, bool required = true) {
        const json& v = member(j, key);
        if (v.is_null()) {
            if (required) d.error(where + ": missing " + key);
            return fallback;
        }
        return integerOf(v, key, lo, hi, fallback);
    }
    int integerOf(const json& v, const std::string& what, int lo, int hi, int fallback = 0) {
        // Signed and unsigned whole numbers both pass. A number written as 3.0 is stored as
        // floating point and is refused.
        if (!v.is_number_integer()) {
            d.error(where + ": " + what + " is not an integer");
            return fallback;
        }
        // A large unsigned number must not wrap into the range on its way to a signed one.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi < 0 ? 0 : hi)) {
            d.error(where + ": " + what + " " + std::to_string(v.get<uint64_t>()) + " outside " + std::to_string(lo) + "-" +
                    std::to_string(hi));
            return fallback;
        }
        // Unsigned values above hi are gone by now, so this cannot wrap. Without that step
        // 18446744073709551615 would become -1 here and pass as a script word, whose range is
        // -32768 to 32767.
        const long long n = v.get<long long>();
        if (n < lo || n > hi) {
            d.error(where + ": " + what + " " + std::to_string(n) + " outside " + std::to_string(lo) + "-" + std::to_string(hi));
            return fallback;
        }
        return static_cast<int>(n);
    }
    // A hex [column, row] of the play area.
    bool hex(const json& v, const std::string& what, int& x, int& y) {
        // When this returns false, x and y hold their old values, a -1 or the refused hex, so the
        // caller may use them only after true.
        if (!v.is_array() || v.size() != 2) {
            d.error(where + ": " + what + " is not a hex [column, row]");
            return false;
        }
        // -1 lies outside the range and marks a refused part. Both parts are read before the test,
        // so a hex with two bad numbers gives two messages in one run.
        x = integerOf(v[0], what + " column", 0, mapColumns - 1, -1);
        y = integerOf(v[1], what + " row", 0, mapRows - 1, -1);
        if (x < 0 || y < 0) return false;
        if (!inPlayArea(x, y)) {
            d.error(where + ": " + what + " " + hexText(x, y) + " outside the play area");
            return false;
        }
        return true;
    }
    // A UTF-8 text into a zero-terminated Windows-1252 field of `size` bytes.
    void text(const json& j, const char* key, char* field, size_t size, size_t maxLength = 0) {
        // Clearing first does two jobs: every error path leaves an empty field, and the bytes
        // after a short text are zero. The terminator comes from here, as the copy below writes
        // none.
        std::memset(field, 0, size);
        const json& v = member(j, key);
        if (!v.is_string()) {
            d.error(where + ": missing text " + key);
            return;
        }
        const auto converted = utf8ToCp1252(v.get<std::string>());
        if (!converted) {
            d.error(where + ": " + key + " does not fit Windows-1252");
            return;
        }
        // By default one byte is kept for the terminator. A caller that passes maxLength must
        // choose it below `size` for the same reason. The length is counted after conversion, so
        // an accented letter of two UTF-8 bytes counts once.
        const size_t limit = maxLength > 0 ? maxLength : size - 1;
        if (converted->size() > limit) {
            d.error(where + ": " + key + " longer than " + std::to_string(limit) + " characters");
            return;
        }
        std::memcpy(field, converted->data(), converted->size());
    }
};

// The memory image of a record or a whole table, with unused entries and in the byte order of the
// machine. T must be trivially copyable, and a change to the layout of such a record changes the
// file written from it.
template <typename T>
std::vector<uint8_t> bytesOf(const T& value) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// A letter grid of 49 rows of 61 letters, comment lines starting with '#'.
bool readGrid(const fs::path& path, std::vector<std::string>& rows, Diagnostics& d) {
    std::string text;
    if (!readText(path, text, d)) return false;
    std::istringstream in(text);
    std::string line;
    rows.clear();
    while (std::getline(in, line)) {
        // Grids saved with Windows line ends would otherwise be one letter too long in every row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.size() != static_cast<size_t>(playMaxX)) {
            // The row number counts grid rows only; comment and blank lines are not in it, so it
            // can differ from the line an editor shows.
            d.error(path.string() + ": row " + std::to_string(rows.size() + 1) + " has " + std::to_string(line.size()) + " letters, not 61");
            return false;
        }
        rows.push_back(line);
    }
    // With both sizes checked, the callers may index rows[y - 1][x - 1] for each hex of the play
    // area without testing again.
    if (rows.size() != static_cast<size_t>(playMaxY)) {
        d.error(path.string() + ": " + std::to_string(rows.size()) + " rows, not 49");
        return false;
    }
    return true;
}

// What the shared steps hand to the scenarios. The compile steps fill it in a fixed order, and
// compileScenario takes it as const, so one scenario cannot influence the next.
struct MapAndOrderOfBattle {
    // The steps recognise a free army or division record by its key of 0, so they depend on
    // starting from a fresh model.
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
    // Keyed by the name as written in places.json, in UTF-8. Scenario items and the computer
    // script may give such a name in place of a hex.
    std::map<std::string, std::pair<int, int>> placeHexes;   // name -> hex
    // Ids are chosen freely up to 32767, while slots run from 1 in order of id. An id that is not
    // in here is no unit, which is how the later steps test their references.
    std::map<int, int> unitSlotOfId;
    // Kept as JSON because each scenario file carries its own copy of the table; compileScenario
    // reads and checks it every time.
    json entryPoints;
};

void compileTerrain(const fs::path& dir, GameModel& m, Diagnostics& d) {
    std::vector<std::string> rows;
    if (!readGrid(dir / "terrain.txt", rows, d)) return;
    // The place of a letter in this text fixes its class: '.' is class 1, 'w' is 2 and 'T' is 7.
    // Moving a letter or inserting one before the end renumbers the classes that follow.
    static const std::string letters = ".wfcWFT";
    for (int y = playMinY; y <= playMaxY; ++y) {
        for (int x = playMinX; x <= playMaxX; ++x) {
            const char c = rows[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)];
            const size_t k = letters.find(c);
            if (k == std::string::npos) {
                d.error("terrain.txt: unknown letter '" + std::string(1, c) + "' at " + hexText(x, y));
                // An unknown letter leaves its cell as it was and the scan goes on, so all bad
                // letters show up in one run.
                continue;
            }
            mapCell& cell = m.cell(x, y);
            // One tile per class: the map graphics draw a class by its tile number.
            cell.setTerrainClass(static_cast<unsigned>(k + 1));
            cell.setTerrainTile(static_cast<unsigned>(k + 1));
            cell.setPlainTile(static_cast<unsigned>(k + 1));
        }
    }
}

void compileRivers(const fs::path& dir, GameModel& m, Diagnostics& d) {
    json j;
    if (!readJson(dir / "rivers.json", j, d)) return;
    Reader r{d, "rivers.json"};
    for (const json& river : r.objects(j, "rivers")) {
        // Reset first because reading the name can itself report an error, which would otherwise
        // carry the name of the river before. The same two steps open the loops over roads, places
        // and entry points.
        r.where = "rivers.json";
        r.where = "rivers.json: " + r.string(river, "name", "?");
        const std::string cls = r.string(river, "class");
        if (cls != "major" && cls != "minor") {
            d.error(r.where + ": class must be major or minor");
            continue;
        }
        const unsigned feature = cls == "major" ? hexsideMajorRiver : hexsideRiver;
        for (const json& side : r.list(river, "hexsides")) {
            if (!side.is_array() || side.size() != 3) {
                d.error(r.where + ": hexside is not [column, row, direction]");
                continue;
            }
            int x = 0;
            int y = 0;
            // The first two numbers are packed as a hex of their own so that the usual range and
            // play-area checks apply to them.
            if (!r.hex(json::array({side[0], side[1]}), "hexside", x, y)) continue;
            const int direction = r.integerOf(side[2], "direction", 0, 5, -1);
            if (direction < 0) continue;
            const HexXY n = neighbourOf(x, y, direction);
            // A hexside belongs to two hexes and is stored in both, so the hex across it has to
            // lie in the play area too.
            if (!inPlayArea(n.x, n.y)) {
                d.error(r.where + ": hexside " + hexText(x, y) + " toward " + std::to_string(direction) + " leaves the play area");
                continue;
            }
            mapCell& a = m.cell(x, y);
            mapCell& b = m.cell(n.x, n.y);
            // Both hexes get the feature, because checkArmyData demands that the two sides agree.
            // Where two rivers name the same hexside the higher feature number stays, whichever
            // river comes first in the file.
            a.setHexsideFeature(direction, std::max(a.hexsideFeature(direction), feature));
            b.setHexsideFeature(oppositeDirection(direction), std::max(b.hexsideFeature(oppositeDirection(direction)), feature));
        }
    }
}

void compileRoads(const fs::path& dir, GameModel& m, Diagnostics& d) {
    json j;
    if (!readJson(dir / "roads.json", j, d)) return;
    Reader r{d, "roads.json"};
    for (const json& road : r.objects(j, "roads")) {
        r.where = "roads.json";
        r.where = "roads.json: " + r.string(road, "name", "?");
        const std::string cls = r.string(road, "class");
        if (cls != "main" && cls != "minor") {
            d.error(r.where + ": class must be main or minor");
            continue;
        }
        // The lower number is the better road. The comparison further down relies on this, with 0
        // meaning that the hex has no road yet.
        const unsigned roadClass = cls == "main" ? 1 : 2;
        const json& hexes = r.list(road, "hexes");
        int px = -1;
        int py = -1;
        for (const json& h : hexes) {
            int x = 0;
            int y = 0;
            if (!r.hex(h, "road hex", x, y)) {
                // Breaks the chain, so the next good hex is not compared with one from before the
                // gap. Only px is tested, so py can keep its old value.
                px = -1;
                continue;
            }
            mapCell& cell = m.cell(x, y);
            // A main road through a minor road's hex changes 2 to 1, and a minor road through a
            // main road's hex leaves 1, so the order of the roads in the file does not matter.
            if (cell.roadClass() == 0 || roadClass < cell.roadClass()) cell.setRoadClass(roadClass);
            if (px >= 0) {
                const int dirTo = directionToward(px, py, x, y);
                // The same hex twice in a row has distance 0 and is reported here as well.
                if (dirTo < 0 || hexDistance(px, py, x, y) != 1) {
                    d.error(r.where + ": " + hexText(px, py) + " and " + hexText(x, y) + " are not neighbours");
                } else {
                    mapCell& prev = m.cell(px, py);
                    // One bit per direction: direction 3 sets bit value 8. Or-ing keeps the links
                    // of other roads through the hex, and the matching bit in the neighbour makes
                    // the link run both ways, as checkArmyData requires.
                    prev.setRoadLinks(prev.roadLinks() | (1u << dirTo));
                    cell.setRoadLinks(cell.roadLinks() | (1u << oppositeDirection(dirTo)));
                }
            }
            // The hex becomes the previous one even after a bad step, so one gap in a road gives
            // one message and the rest is still linked.
            px = x;
            py = y;
        }
    }
}

void compilePlaces(const fs::path& dir, MapAndOrderOfBattle& set, Diagnostics& d) {
    json j;
    if (!readJson(dir / "places.json", j, d)) return;
    Reader r{d, "places.json"};
    for (const json& p : r.objects(j, "places")) {
        r.where = "places.json";
        r.where = "places.json: " + r.string(p, "name", "?");
        // Index 0 is never given out; the computer script lookup further down returns 0 for a
        // place that is no city.
        const int index = r.integer(p, "index", 1, cityCount - 1, -1);
        if (index < 0) continue;
        cityRecord& c = set.model->cities[index];
        // Must come before anything is written to the record, as it is the only test that keeps a
        // second place from overwriting the first.
        if (c.used()) {
            d.error(r.where + ": index " + std::to_string(index) + " used twice");
            continue;
        }
        int x = 0;
        int y = 0;
        if (!r.hex(Reader::member(p, "hex"), "hex", x, y)) continue;
        int lx = x;
        int ly = y;
        // Without a label of its own the name is drawn at the place's hex. A label that is present
        // but wrong drops the whole place, as nothing has been stored yet.
        if (p.contains("label") && !r.hex(Reader::member(p, "label"), "label", lx, ly)) continue;
        r.text(p, "name", c.name, sizeof(c.name));
        c.hexX = static_cast<int16_t>(x);
        c.hexY = static_cast<int16_t>(y);
        c.labelX = static_cast<int16_t>(lx);
        c.labelY = static_cast<int16_t>(ly);
        // Stored under the source name and not the converted text in c.name, because the scenarios
        // refer to places in UTF-8.
        set.placeHexes[r.string(p, "name")] = {x, y};
    }
}

int colourNumber(const std::string& colour) {
    // The position is the number stored in the unit's counterColour, and
    // partlySpottedColourOfForce returns numbers of this same list. A new colour belongs at the
    // end, or both change meaning.
    static const char* const names[] = {"heer", "ss", "luftwaffe", "us", "british"};
    for (int i = 0; i < 5; ++i) {
        if (colour == names[i]) return i;
    }
    return -1;
}

// The colour picture a partly spotted unit of a force shows (the colours' order above).
int partlySpottedColourOfForce(int force) {
    switch (force) {
    case 1: return 3; // U.S.
    case 2: return 4; // British
    default: return 0; // the Axis: Heer
    }
}

// "none" is a valid size with number 0, which is why an unknown word has to give -1.
int sizeNumber(const std::string& size) {
    static const char* const names[] = {"none", "battalion", "regiment", "brigade", "corps"};
    for (int i = 0; i < 5; ++i) {
        if (size == names[i]) return i;
    }
    return -1;
}

// Places the icons of the order-of-battle picture: for each side a column per army or corps,
// its icon on the top row and its divisions below it, five to a column (a sixth starts a
// column beside it), the columns centred in the picture.
void layOutOrderOfBattle(GameModel& m, const std::map<int, int>& armyOfDivision, Diagnostics& d) {
    constexpr int headY = 34, firstDivisionY = 70, rowStep = 30, perColumn = 5, widest = 40, narrowest = 30;
    // Each side is laid out alone over the full width of the picture, so the two sides use the
    // same coordinates.
    for (int side : {sideAllied, sideAxis}) {
        std::vector<int> armies;
        std::map<int, std::vector<int>> divisionsOf;
        for (int a = 0; a < armyCount; ++a) {
            if (m.block.armies[a].key != 0 && sideOfForce(m.block.armies[a].force) == side) armies.push_back(a);
        }
        // Grouped by army key. The source map is sorted by division key, so the divisions of an
        // army appear in ascending order of key whatever their order in oob.json.
        for (const auto& [division, army] : armyOfDivision) divisionsOf[army].push_back(division);
        int columns = 0;
        for (int a : armies) {
            // Rounds up to whole columns: 5 divisions give (5 + 4) / 5 = 1 and 6 give 2. An army
            // without divisions gives 0, which is raised to 1 because its own icon still needs a
            // column.
            columns += std::max<int>(1, (static_cast<int>(divisionsOf[m.block.armies[a].key].size()) + perColumn - 1) / perColumn);
        }
        if (columns == 0) continue;
        // Columns stand 40 apart when there is room and move closer as their number grows. Below
        // 30 the side is reported and its icons stay unplaced.
        const int pitch = std::min(widest, orderOfBattleWidth / columns);
        if (pitch < narrowest) {
            d.error("oob.json: the order-of-battle picture has no room for " + std::to_string(columns) + " columns");
            continue;
        }
        // The first term centres the block of columns in the picture. The second shifts each icon
        // within its column by half of what the pitch leaves over 24: 8 for a pitch of 40, 3 for a
        // pitch of 30.
        const int left = (orderOfBattleWidth - columns * pitch) / 2 + (pitch - 24) / 2;
        int column = 0;
        for (int a : armies) {
            armyRecord& army = m.block.armies[a];
            army.iconX = static_cast<int16_t>(left + column * pitch);
            army.iconY = headY;
            const std::vector<int>& divisions = divisionsOf[army.key];
            for (size_t k = 0; k < divisions.size(); ++k) {
                // Division keys start at 1001, so the key less 1001 is the position in the table.
                // compileOrderOfBattle has checked the range before a key gets into the map.
                divisionRecord& v = m.block.divisions[divisions[k] - 1001];
                // With k = 4 the icon stays in the army's column at height 70 + 4 * 30 = 190; with
                // k = 5 it starts the next column at height 70 again.
                v.iconX = static_cast<int16_t>(left + (column + static_cast<int>(k) / perColumn) * pitch);
                v.iconY = static_cast<int16_t>(firstDivisionY + rowStep * (static_cast<int>(k) % perColumn));
            }
            // Has to be the same sum as in the count above, or the columns drift away from the
            // width that was reserved for them.
            column += std::max<int>(1, (static_cast<int>(divisions.size()) + perColumn - 1) / perColumn);
        }
    }
}

// Reads units, then armies, then divisions, and this order is needed: armies collect units that
// already have a slot, and divisions are tied to armies that already have a key. Most faults are
// reported and reading goes on, since compileArmyData writes nothing once there is an error.
void compileOrderOfBattle(const fs::path& dir, MapAndOrderOfBattle& set, Diagnostics& d) {
    json j;
    if (!readJson(dir / "oob.json", j, d)) return;
    GameModel& m = *set.model;
    Reader r{d, "oob.json"};

    std::vector<json> units;
    for (const json& u : r.objects(j, "units")) units.push_back(u);
    // Slots are handed out in order of id, so moving units about in oob.json does not change the
    // compiled file. An id that is missing or no integer sorts as 0 and is reported in the loop
    // below.
    std::sort(units.begin(), units.end(),
              [](const json& a, const json& b) { return Reader::peekInteger(a, "id") < Reader::peekInteger(b, "id"); });
    if (units.size() > static_cast<size_t>(unitCount - 1)) d.error("oob.json: more than 399 units");
    // Slot 0 stays empty, which leaves unitCount - 1 usable slots and lets 0 stand for "no such
    // unit" in the lookups.
    int slot = 1;
    for (const json& u : units) {
        if (slot >= unitCount) break;
        r.where = "oob.json: unit " + Reader::member(u, "id").dump();
        const int id = r.integer(u, "id", 1, 32767);
        // A repeated id is skipped without using up a slot, so the units stay packed without gaps.
        if (set.unitSlotOfId.count(id) != 0) {
            d.error(r.where + ": id used twice");
            continue;
        }
        unitRecord& rec = m.unit(slot);
        rec.id = static_cast<int16_t>(id);
        rec.setForce(static_cast<unsigned>(r.integer(u, "force", 1, 3)));
        // The range spans division keys from 1001 and army keys from 2001. Whether the formation
        // really exists is not tested here; checkArmyData does that on the loaded model.
        rec.formationKey = static_cast<int16_t>(r.integer(u, "formation", 1001, 2030));
        rec.unitClass = static_cast<uint8_t>(r.integer(u, "unitClass", 0, classGarrisonMarker));
        rec.moveClass = static_cast<uint8_t>(r.integer(u, "moveClass", 0, 4));
        rec.symbol = static_cast<uint8_t>(r.integer(u, "symbol", 0, 15));
        const json& attack = r.list(u, "attack");
        const json& defence = r.list(u, "defence");
        // The length is tested first because the loop below indexes three entries in both lists.
        if (attack.size() != 3 || defence.size() != 3) {
            d.error(r.where + ": attack and defence need three steps");
        } else {
            for (size_t s = 0; s < 3; ++s) {
                rec.attack[s] = static_cast<uint8_t>(r.integerOf(attack[s], "attack", 0, 255));
                rec.defence[s] = static_cast<uint8_t>(r.integerOf(defence[s], "defence", 0, 255));
            }
        }
        rec.artilleryRange = static_cast<uint8_t>(r.integer(u, "range", 0, 255, 0, false));
        const json& allowance = r.list(u, "allowance");
        if (allowance.size() != 2) {
            d.error(r.where + ": allowance needs two parts");
        } else {
            const int p1 = r.integerOf(allowance[0], "allowance", 0, 26);
            const int p2 = r.integerOf(allowance[1], "allowance", 0, 26);
            // The two parts share one limit: 20 and 6 pass, 20 and 7 are reported although each is
            // within its own range.
            if (p1 + p2 > 26) d.error(r.where + ": allowance above 26");
            // The allowance and the points left to spend start out equal, in both parts.
            rec.allowancePhase = rec.phasePoints = static_cast<uint8_t>(p1);
            rec.allowanceReserve = rec.reservePoints = static_cast<uint8_t>(p2);
        }
        // Read for its check only: a value outside 1-3 is an error, but the number is not stored
        // in the record.
        r.integer(u, "steps", 1, 3, 1, false);
        const int size = sizeNumber(r.string(u, "size", "none"));
        // A missing size means "none", but a missing colour arrives as an empty text and is
        // reported as unknown.
        const int colour = colourNumber(r.string(u, "colour"));
        if (size < 0) d.error(r.where + ": unknown size mark");
        if (colour < 0) d.error(r.where + ": unknown colour");
        // Picture numbers of the counter art: size marks and colours in their listed order.
        // A partly spotted unit shows only its force's plain colour: Heer grey for every Axis
        // unit (so an SS or Luftwaffe unit is not given away), U.S. or British for the Allies.
        rec.secondSymbol = static_cast<uint8_t>(std::max(size, 0));
        rec.counterColour = static_cast<uint8_t>(std::max(colour, 0));
        rec.partlySpottedPicture = static_cast<uint8_t>(partlySpottedColourOfForce(static_cast<int>(rec.force())));
        // From here on the unit counts as existing for armies, divisions and scenarios. Units
        // skipped above never reach this line.
        set.unitSlotOfId[id] = slot;
        ++slot;
    }

    r.where = "oob.json";
    for (const json& a : r.objects(j, "armies")) {
        r.where = "oob.json: army " + Reader::member(a, "key").dump();
        const int key = r.integer(a, "key", 2001, 2000 + armyCount, -1);
        // Without a valid key there is no record to write to, so the army is passed over after its
        // error.
        if (key < 0) continue;
        armyRecord& rec = m.block.armies[key - 2001];
        if (rec.key != 0) {
            d.error(r.where + ": key used twice");
            continue;
        }
        rec.key = static_cast<int16_t>(key);
        rec.force = static_cast<uint8_t>(r.integer(a, "force", 1, 3));
        r.text(a, "shortName", rec.shortName, sizeof(rec.shortName));
        r.text(a, "longName", rec.longName, sizeof(rec.longName));
        // The icon: the counter colour of its force; its place comes with the layout below.
        rec.icon = static_cast<uint8_t>(partlySpottedColourOfForce(static_cast<int>(rec.force)));
        int n = 0;
        for (const json& u : units) {
            // peekInteger keeps quiet about bad values, which the unit loop has reported once
            // already; integer() would repeat the message for every army.
            const long long id = Reader::peekInteger(u, "id");
            // Takes only units attached to the army itself and stored in a slot. Units of its
            // divisions are added further down, behind these.
            if (Reader::peekInteger(u, "formation") != key || set.unitSlotOfId.count(static_cast<int>(id)) == 0) continue;
            if (n >= 40) {
                d.error(r.where + ": more than 40 units");
                break;
            }
            rec.members[n++] = static_cast<int16_t>(id);
        }
    }

    std::map<int, int> armyOfDivision;
    r.where = "oob.json";
    for (const json& v : r.objects(j, "divisions")) {
        r.where = "oob.json: division " + Reader::member(v, "key").dump();
        const int key = r.integer(v, "key", 1001, 1000 + divisionCount, -1);
        if (key < 0) continue;
        divisionRecord& rec = m.block.divisions[key - 1001];
        if (rec.key != 0) {
            d.error(r.where + ": key used twice");
            continue;
        }
        rec.key = static_cast<int16_t>(key);
        r.text(v, "shortName", rec.shortName, sizeof(rec.shortName));
        r.text(v, "longName", rec.longName, sizeof(rec.longName));
        rec.attackBonusAll = static_cast<uint8_t>(r.integer(v, "attackBonusAll", 0, 255, 0, false));
        rec.defenceBonus = static_cast<uint8_t>(r.integer(v, "defenceBonus", 0, 255, 0, false));
        rec.attackBonusOnMap = static_cast<uint8_t>(r.integer(v, "attackBonusOnMap", 0, 255, 0, false));
        // A missing or bad army gives 0, for which neither branch below adds a second message.
        const int army = r.integer(v, "army", 2001, 2000 + armyCount, 0);
        // The record has the key only if the armies loop accepted that army, so this tests
        // existence as well as the number.
        if (army != 0 && m.block.armies[army - 2001].key == army) armyOfDivision[key] = army;
        else if (army != 0) d.error(r.where + ": unknown army " + std::to_string(army));
        const json& members = r.list(v, "members");
        // The record holds four members; a longer list is dropped whole after the error.
        if (members.size() > 4) {
            d.error(r.where + ": at most four members");
            continue;
        }
        for (size_t i = 0; i < members.size(); ++i) {
            const int id = r.integerOf(members[i], "member", 1, 32767);
            if (set.unitSlotOfId.count(id) == 0) d.error(r.where + ": member " + std::to_string(id) + " is no unit");
            rec.members[i] = static_cast<int16_t>(id);
        }
    }
    // An army lists the units of its divisions after its own, so that the report knows it in
    // play while any of them is.
    for (const auto& [division, army] : armyOfDivision) {
        armyRecord& a = m.block.armies[army - 2001];
        // Looks for the first free place: an army with three units of its own gets a division's
        // four in places 3 to 6. It counts afresh for each division, so several divisions of one
        // army follow one another.
        int n = 0;
        while (n < 40 && a.members[n] != 0) ++n;
        for (int16_t id : m.block.divisions[division - 1001].members) {
            // Divisions may have fewer than four members, and the unused places are 0. Copying a 0
            // would end the army's list early, because the search above stops at the first 0.
            if (id == 0) continue;
            if (n >= 40) {
                d.error("oob.json: army " + std::to_string(army) + ": more than 40 units with its divisions'");
                break;
            }
            a.members[n++] = id;
        }
    }
    // Comes last, as it needs the force of every army and the complete table of divisions by army.
    layOutOrderOfBattle(m, armyOfDivision, d);
}

std::vector<uint8_t> mapFileBytes(const GameModel& m) {
    ByteWriter w;
    // Cells are written backwards, last column first and within it last row first, so cell (0, 0)
    // ends the file. The control bytes in compileScenario use the same order; the two loops have
    // to stay alike.
    for (int x = mapColumns - 1; x >= 0; --x) {
        for (int y = mapRows - 1; y >= 0; --y) w.writeRecord(m.cell(x, y));
    }
    return w.bytes;
}

// A hex given directly or through a place.
bool hexOfItem(const json& item, const MapAndOrderOfBattle& set, Reader& r, int& x, int& y) {
    // A hex given directly wins when an item has both a hex and a place.
    if (item.is_object() && item.contains("hex")) return r.hex(Reader::member(item, "hex"), "hex", x, y);
    if (item.is_object() && item.contains("place")) {
        const auto it = set.placeHexes.find(r.string(item, "place"));
        if (it == set.placeHexes.end()) {
            r.d.error(r.where + ": unknown place " + Reader::member(item, "place").dump());
            return false;
        }
        // Taken without a new check, as compilePlaces stores only hexes that passed the play-area
        // test.
        x = it->second.first;
        y = it->second.second;
        return true;
    }
    // A bare [column, row] is enough for lists that need nothing else, such as fortifiedLine.
    // Items with a required type, direction, phase or value have to be objects, or those members
    // are reported.
    if (item.is_array()) return r.hex(item, "hex", x, y);
    r.d.error(r.where + ": item without hex or place");
    return false;
}

// Fills the record from the front and leaves the other words 0. In the calls here the third word
// is the record type, and the first two are a hex or a force and 0. The caller must not pass more
// words than the record has.
scenarioRecord makeRecord(std::initializer_list<int> words) {
    scenarioRecord rec{};
    int i = 0;
    for (int w : words) rec.r[i++] = static_cast<int16_t>(w);
    return rec;
}

// The general briefing and one per side, written in the mark-up in briefings/; each is
// checked and copied under the name the game looks for. A missing one is only a warning (the
// game then disables its button); a broken one is left out with its errors.
void compileBriefings(const fs::path& dir, const std::string& name, GameFileStore& out, Diagnostics& d) {
    for (const char* suffix : {"", "_allied", "_axis"}) {
        const std::string file = name + suffix + ".txt";
        const fs::path path = dir / "briefings" / file;
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            d.warning("scenario " + name + ": no briefing briefings/" + file);
            continue;
        }
        std::string text;
        if (!readText(path, text, d)) continue;
        // `d` may hold errors from earlier scenarios, so only a change in their number tells
        // whether this text is broken.
        const size_t errorsBefore = d.errors.size();
        checkBriefingText(text, "briefings/" + file, d);
        if (d.errors.size() != errorsBefore) continue;
        out.write(std::string(armyDataFolder) + file, std::vector<uint8_t>(text.begin(), text.end()));
    }
}

// The computer opponent's orders in their readable form (computerScript.h), after the raw records.
template <typename Writer>
void writeComputerScript(const json& s, const MapAndOrderOfBattle& set, int turns, const std::string& where, Writer& w, Diagnostics& d) {
    ComputerScriptContext context;
    context.model = set.model.get();
    context.turns = turns;
    // Place names lead to a hex and the script wants a city index, so the city is found by
    // comparing hexes. 0 means none, which is why the search starts at 1.
    context.cityOfPlace = [&set](const std::string& place) {
        const auto it = set.placeHexes.find(place);
        if (it == set.placeHexes.end()) return 0;
        for (int c = 1; c < cityCount; ++c) {
            const cityRecord& city = set.model->cities[c];
            if (city.used() && city.hexX == it->second.first && city.hexY == it->second.second) return c;
        }
        return 0;
    };
    context.slotOfUnit = [&set](int id) {
        const auto it = set.unitSlotOfId.find(id);
        return it == set.unitSlotOfId.end() ? 0 : it->second;
    };
    std::vector<scenarioRecord> records;
    // A scenario without a "computer" member hands over JSON null here. The records come back in a
    // vector and are then written in the order they were made.
    compileComputerScript(Reader::member(s, "computer"), context, where, records, d);
    for (const scenarioRecord& rec : records) w.writeRecord(rec);
}

// Builds the whole scenario in memory and writes it only if no error was added, so a broken
// scenario leaves no partial file. The records go out one after another in the order of the code
// below, and moving a block changes the file format.
bool compileScenario(const fs::path& dir, const std::string& file, const json& s, const MapAndOrderOfBattle& set,
                     GameFileStore& out, Diagnostics& d, std::string& nameOut) {
    const size_t errorsBefore = d.errors.size();
    Reader r{d, file};
    const std::string name = r.string(s, "name");
    const std::string scenarioWhere = file + ": scenario " + name;
    r.where = scenarioWhere;
    // The size passed on includes the terminating zero. A bad name ends the work at once, because
    // the output files and the briefings are named after it.
    if (name.empty() || name.size() > 8 ||
        !isSafeFileName(reinterpret_cast<const uint8_t*>(name.c_str()), static_cast<int>(name.size() + 1))) {
        d.error(r.where + ": name must be 1-8 letters, digits, '_' or '-'");
        return false;
    }
    ByteWriter w;
    scenarioHeader h{};
    r.text(s, "title", h.title, sizeof(h.title), 18);
    r.text(s, "alliedText", h.alliedText, sizeof(h.alliedText), 24);
    r.text(s, "axisText", h.axisText, sizeof(h.axisText), 22);
    // The fallback of 1 keeps the ranges that end at `turns` valid, so a bad turn count does not
    // make every later turn check meaningless.
    const int turns = r.integer(s, "turns", 1, maxTurns, 1);
    h.turns = static_cast<int16_t>(turns);
    const json& start = r.list(s, "start");
    const json& end = r.list(s, "end");
    if (start.size() != 3 || end.size() != 3) {
        d.error(r.where + ": start and end are [day, month, year]");
    } else {
        h.startDay = static_cast<int16_t>(r.integerOf(start[0], "start day", 1, 31));
        h.startMonth = static_cast<int16_t>(r.integerOf(start[1], "start month", 1, 12));
        h.startYear = static_cast<int16_t>(r.integerOf(start[2], "start year", 1900, 2100));
        h.endDay = static_cast<int16_t>(r.integerOf(end[0], "end day", 1, 31));
        h.endMonth = static_cast<int16_t>(r.integerOf(end[1], "end month", 1, 12));
        h.endYear = static_cast<int16_t>(r.integerOf(end[2], "end year", 1900, 2100));
    }
    w.writeRecord(h);
    const json& bounds = r.list(s, "viewBounds");
    if (bounds.size() != 4) {
        d.error(r.where + ": viewBounds needs four values");
        // Four words are written in either case, so what follows keeps its place in the record
        // stream.
        for (int i = 0; i < 4; ++i) w.writeWord(0);
    } else {
        // The values alternate column and row: two corners, the upper left first. Their order and
        // their place in the play area are tested in checkArmyData after loading.
        for (size_t i = 0; i < 4; ++i) w.writeWord(r.integerOf(bounds[i], "view bound", 0, i % 2 == 0 ? mapColumns - 1 : mapRows - 1));
    }

    // Forces active late count their countdowns from their first active turn.
    int firstActive[4] = {0, 0, 0, 0};
    const json& forceValues = r.object(s, "forceValues");
    static const char* const forceValueNames[3] = {"truckBonus", "releaseTurn", "firstActiveTurn"};
    // Called only for its message: a table of the wrong kind is reported here, while the later
    // reads through member() would pass over it in silence.
    for (const char* table : forceValueNames) r.object(forceValues, table);
    {
        const json& table = Reader::member(forceValues, "firstActiveTurn");
        for (int f = 1; f <= 3; ++f) {
            const json& v = Reader::member(table, std::to_string(f).c_str());
            if (!v.is_null()) firstActive[f] = r.integerOf(v, "firstActiveTurn", 0, 255);
        }
    }

    std::set<int> deployed;
    for (const json& dep : r.objects(s, "deploy")) {
        deployRecord rec{};
        r.where = scenarioWhere + ": deployment";
        const int id = r.integer(dep, "id", 1, 32767);
        r.where = scenarioWhere + ": deployment of unit " + std::to_string(id);
        // The insertion fails for an id seen before, so the test and the bookkeeping are one step.
        if (!deployed.insert(id).second) d.error(r.where + ": deployed twice");
        const auto slot = set.unitSlotOfId.find(id);
        if (slot == set.unitSlotOfId.end()) d.error(r.where + ": no such unit");
        int x = 0;
        int y = 0;
        r.hex(Reader::member(dep, "hex"), "hex", x, y);
        const int arrival = r.integer(dep, "arrival", 0, turns, 0, false);
        // 0 stands for an unknown unit, already reported. It also keeps firstActive from being
        // read for a force that was never found.
        const int force = slot == set.unitSlotOfId.end() ? 0 : static_cast<int>(set.model->unit(slot->second).force());
        int countdown = arrival;
        // Arrival on turn 3 gives a countdown of 3, or 4 if the force has a first active turn
        // above 0. Arrival 0 stays 0 in both cases.
        if (arrival > 0 && force > 0 && firstActive[force] > 0) countdown = arrival + 1;
        rec.id = static_cast<int16_t>(id);
        rec.group = static_cast<uint8_t>(r.integer(dep, "group", 0, 255, 0, false));
        rec.hexX = static_cast<uint8_t>(x);
        rec.hexY = static_cast<uint8_t>(y);
        rec.countdown = static_cast<uint8_t>(countdown);
        const json& allowance = r.list(dep, "allowance");
        if (allowance.size() != 2) {
            d.error(r.where + ": allowance needs two parts");
        } else {
            const int p1 = r.integerOf(allowance[0], "allowance", 0, 26);
            const int p2 = r.integerOf(allowance[1], "allowance", 0, 26);
            rec.allowancePhase = static_cast<uint8_t>(p1);
            // The second value stored is the sum and not the second part: 12 and 4 become 12 and
            // 16. This differs from the unit record in the order of battle, which keeps the two
            // parts separate.
            rec.allowanceTotal = static_cast<uint8_t>(std::min(p1 + p2, 255));
        }
        rec.startStep = static_cast<uint8_t>(r.integer(dep, "step", 1, 3, 1));
        w.writeRecord(rec);
    }
    r.where = scenarioWhere;
    // A zero record closes the list, as its length is not stored anywhere. No real deployment
    // looks like it, because ids start at 1. The script, victory, withdrawal and class-value lists
    // below end the same way.
    w.writeRecord(deployRecord{});

    // A table of fixed size, written whole; unused entries keep force 0, by which checkArmyData
    // skips them.
    entryPoint entries[entryPointCount] = {};
    int n = 0;
    r.where = "entrypoints.json";
    for (const json& e : r.objects(set.entryPoints, "entryPoints")) {
        r.where = "entrypoints.json";
        r.where = "entrypoints.json: " + r.string(e, "name", "?");
        if (n >= entryPointCount) {
            d.error("entrypoints.json: more than 30 entry points");
            break;
        }
        entryPoint& p = entries[n++];
        int x = 0;
        int y = 0;
        if (r.hex(Reader::member(e, "entryHex"), "entryHex", x, y)) {
            p.entryX = static_cast<int16_t>(x);
            p.entryY = static_cast<int16_t>(y);
        }
        if (r.hex(Reader::member(e, "markedHex"), "markedHex", x, y)) {
            p.markX = static_cast<int16_t>(x);
            p.markY = static_cast<int16_t>(y);
        }
        p.force = static_cast<uint8_t>(r.integer(e, "force", 1, 3));
    }
    // The prefix goes back to the scenario, or errors in the schedule would name entrypoints.json.
    r.where = scenarioWhere;
    w.writeRecord(entries);

    // Also a fixed table. Entries stay in source order and the rest is zero; real entries have a
    // turn of at least 1.
    scheduleEntry schedule[scheduleCount] = {};
    n = 0;
    for (const json& e : r.objects(s, "schedule")) {
        if (n >= scheduleCount) {
            d.error(r.where + ": more than 210 schedule entries");
            break;
        }
        scheduleEntry& se = schedule[n++];
        se.setTurn(static_cast<unsigned>(r.integer(e, "turn", 1, turns)));
        se.setForce(static_cast<unsigned>(r.integer(e, "force", 1, 3)));
        se.setArmourSteps(static_cast<unsigned>(r.integer(e, "armour", 0, 15, 0, false)));
        se.setInfantrySteps(static_cast<unsigned>(r.integer(e, "infantry", 0, 255, 0, false)));
        se.setSupportLimit(static_cast<unsigned>(r.integer(e, "support", 0, 15, 0, false)));
        se.setMarkerCount(static_cast<unsigned>(r.integer(e, "markers", 0, 255, 0, false)));
        se.setCombatAircraft(static_cast<unsigned>(r.integer(e, "aircraft", 0, 15, 0, false)));
        se.setSupplyLevel(static_cast<unsigned>(r.integer(e, "supply", 0, 4, 0, false)));
    }
    w.writeRecord(schedule);

    std::vector<std::pair<int, int>> weather;
    for (const json& e : r.objects(s, "weather")) {
        weather.emplace_back(r.integer(e, "turn", 1, maxTurns), r.integer(e, "code", 1, 3, 1));
    }
    // Sorts by turn and then by code, so the source may list the weather in any order, while the
    // table always ascends.
    std::sort(weather.begin(), weather.end());
    if (weather.size() > static_cast<size_t>(maxTurns)) d.error(r.where + ": more than 70 weather entries");
    weatherEntry weatherTable[maxTurns] = {};
    // Bounded by the table as well, since reading goes on after the error about too many entries.
    for (size_t i = 0; i < weather.size() && i < static_cast<size_t>(maxTurns); ++i) {
        weatherTable[i].setTurn(static_cast<unsigned>(weather[i].first));
        weatherTable[i].setCode(static_cast<unsigned>(weather[i].second));
    }
    w.writeRecord(weatherTable);

    // Map and script records, in the order the format gives.
    for (int k = 0; k < 3; ++k) {
        const json& table = Reader::member(forceValues, forceValueNames[k]);
        for (int f = 1; f <= 3; ++f) {
            const json& value = Reader::member(table, std::to_string(f).c_str());
            if (value.is_null()) continue;
            const int v = r.integerOf(value, forceValueNames[k], 0, 255);
            // The type is counted up from recordTruckBonus, so forceValueNames must keep the order
            // of the record types. Force 2 with a releaseTurn of 5 gives the words 2, 0,
            // recordTruckBonus + 1 and 5.
            w.writeRecord(makeRecord({f, 0, recordTruckBonus + k, v}));
        }
    }
    static const std::map<std::string, int> markTypes = {
        {"alliedStrong", recordAlliedStrong}, {"alliedWeak", recordAlliedWeak}, {"axisStrong", recordAxisStrong}, {"axisWeak", recordAxisWeak}};
    for (const json& e : r.list(s, "defendedMarks")) {
        int x = 0;
        int y = 0;
        const auto type = markTypes.find(r.string(e, "type"));
        if (type == markTypes.end()) {
            d.error(r.where + ": unknown defended mark type");
            continue;
        }
        if (hexOfItem(e, set, r, x, y)) w.writeRecord(makeRecord({x, y, type->second}));
    }
    for (const json& e : r.list(s, "blownBridges")) {
        int x = 0;
        int y = 0;
        // Read before the hex so that an item wrong in both gets both messages. -1 keeps it from
        // being written.
        const int direction = r.integer(e, "direction", 0, 5, -1);
        if (hexOfItem(e, set, r, x, y) && direction >= 0) w.writeRecord(makeRecord({x, y, recordBlownBridge, direction}));
    }
    for (const json& e : r.list(s, "resupplyMarkers")) {
        int x = 0;
        int y = 0;
        const int phase = r.integer(e, "phase", 1, 2, 1);
        if (hexOfItem(e, set, r, x, y)) w.writeRecord(makeRecord({x, y, phase == 1 ? recordResupply1 : recordResupply2}));
    }
    for (const json& e : r.list(s, "fortifiedLine")) {
        int x = 0;
        int y = 0;
        if (hexOfItem(e, set, r, x, y)) w.writeRecord(makeRecord({x, y, recordFortifiedLine}));
    }
    for (const json& e : r.list(s, "greifPoints")) {
        int x = 0;
        int y = 0;
        const int value = r.integer(e, "value", 1, 3, 1);
        if (hexOfItem(e, set, r, x, y)) w.writeRecord(makeRecord({x, y, recordGreifPoint, value}));
    }
    // The record is written only if the scenario has this part; an empty object still produces
    // one, with bonuses of 0 and no divisions.
    if (s.contains("heldBack")) {
        const json& hb = r.object(s, "heldBack");
        const json& divisions = r.list(hb, "divisions");
        if (divisions.size() > 5) d.error(r.where + ": more than five held-back divisions");
        scenarioRecord rec = makeRecord({forceAxis, 0, recordHeldBack, r.integer(hb, "armourBonus", 0, 6, 0, false),
                                         r.integer(hb, "infantryBonus", 0, 6, 0, false)});
        for (size_t i = 0; i < divisions.size() && i < 5; ++i) {
            const int key = r.integerOf(divisions[i], "division", 1001, 1000 + divisionCount, 0);
            if (key == 0) continue;
            if (set.model->block.divisions[key - 1001].key != key) d.error(r.where + ": held-back division " + std::to_string(key) + " does not exist");
            // Words 3 and 4 are the bonuses and words 5 to 9 the divisions, which is where the
            // limit of five comes from. An invalid key leaves its word at 0.
            rec.r[5 + i] = static_cast<int16_t>(key);
        }
        w.writeRecord(rec);
    }
    for (const json& e : r.list(s, "script")) {
        if (!e.is_array() || e.size() != 10) {
            d.error(r.where + ": a script record has ten words");
            continue;
        }
        scenarioRecord rec{};
        for (size_t i = 0; i < 10; ++i) rec.r[i] = static_cast<int16_t>(r.integerOf(e[i], "script word", -32768, 32767));
        // Raw script records may only have types of the script range; marks, bridges and the other
        // map records have to come through their own lists, where their values are checked.
        if (rec.type() < recordFirstScript || rec.type() > recordLastScript) d.error(r.where + ": script record of type " + std::to_string(rec.type()));
        if (rec.r[0] < forceUS || rec.r[0] > forceAxis) d.error(r.where + ": script record of force " + std::to_string(rec.r[0]));
        w.writeRecord(rec);
    }
    // The readable orders follow the raw records and must stand before the closing zero record.
    writeComputerScript(s, set, turns, r.where, w, d);
    w.writeRecord(scenarioRecord{});

    for (const json& v : r.objects(s, "victory")) {
        victoryPointRecord rec{};
        rec.word[0] = static_cast<int16_t>(r.integer(v, "index", 1, cityCount - 1, 0));
        if (!set.model->cities[rec.word[0]].used()) d.error(r.where + ": victory record of unused city " + std::to_string(rec.word[0]));
        const char* sides[2] = {"axis", "allied"};
        for (int k = 0; k < 2; ++k) {
            const json& side = r.object(v, sides[k]);
            // Word 0 is the city, words 1-10 belong to the Axis and words 11-20 to the Allies.
            const int base = k == 0 ? 1 : 11;
            rec.word[base] = static_cast<int16_t>(r.integer(side, "group", 0, 255, 0, false));
            const json& windows = r.list(side, "windows");
            if (windows.size() > 3) d.error(r.where + ": more than three scoring windows");
            for (size_t i = 0; i < windows.size() && i < 3; ++i) {
                if (!windows[i].is_array() || windows[i].size() != 3) {
                    d.error(r.where + ": a window is [first turn, last turn, points]");
                    continue;
                }
                // Each side stores three first turns, then three last turns, then three scores,
                // and not window by window. The second Axis window goes to words 3, 6 and 9, the
                // third Allied one to words 14, 17 and 20.
                rec.word[base + 1 + i] = static_cast<int16_t>(r.integerOf(windows[i][0], "first turn", 0, maxTurns));
                rec.word[base + 4 + i] = static_cast<int16_t>(r.integerOf(windows[i][1], "last turn", 0, maxTurns));
                rec.word[base + 7 + i] = static_cast<int16_t>(r.integerOf(windows[i][2], "points", -1000, 1000));
            }
        }
        w.writeRecord(rec);
    }
    w.writeRecord(victoryPointRecord{});

    n = 0;
    for (const json& e : r.objects(s, "withdrawals")) {
        // Counts before reading, so the 21st entry is reported and nothing after the 20th is
        // written.
        if (++n > 20) {
            d.error(r.where + ": more than 20 withdrawals");
            break;
        }
        withdrawalRecord rec{};
        rec.force = static_cast<int16_t>(r.integer(e, "force", 1, 3, 1));
        rec.turn = static_cast<int16_t>(r.integer(e, "turn", 1, turns, 1));
        const json& ids = r.list(e, "units");
        if (ids.size() > 6) d.error(r.where + ": more than six units in a withdrawal");
        for (size_t i = 0; i < ids.size() && i < 6; ++i) {
            const int id = r.integerOf(ids[i], "unit", 1, 32767);
            if (set.unitSlotOfId.count(id) == 0) d.error(r.where + ": withdrawal of unknown unit " + std::to_string(id));
            rec.unitIds[i] = static_cast<int16_t>(id);
        }
        w.writeRecord(rec);
    }
    w.writeRecord(withdrawalRecord{});

    const json& classValues = r.object(s, "classValues");
    // Here the Allies come first and get side 1, the opposite of the order in the victory records
    // above.
    const char* classSides[2] = {"allied", "axis"};
    for (int k = 0; k < 2; ++k) {
        if (!classValues.contains(classSides[k])) continue;
        const json& v = r.object(classValues, classSides[k]);
        classValueRecord rec{};
        rec.side = static_cast<int16_t>(k + 1);
        // The record does not follow the group numbers: its values are groups 3, 1, 2 and 4.
        // Sorting these lines would swap the values of the groups.
        rec.values[0] = static_cast<int16_t>(r.integer(v, "group3", 0, 100, 0, false));
        rec.values[1] = static_cast<int16_t>(r.integer(v, "group1", 0, 100, 0, false));
        rec.values[2] = static_cast<int16_t>(r.integer(v, "group2", 0, 100, 0, false));
        rec.values[3] = static_cast<int16_t>(r.integer(v, "group4", 0, 100, 0, false));
        w.writeRecord(rec);
    }
    w.writeRecord(classValueRecord{});

    // Owner of every hex.
    std::vector<std::string> rows;
    // Starts as 0, no owner, and hexes outside the play area stay that way.
    std::vector<uint8_t> control(static_cast<size_t>(controlFileSize), 0);
    const std::string controlName = r.string(s, "control");
    // Only a plain name is accepted, because it is joined to the scenarios folder below.
    if (controlName.empty() || controlName.find('/') != std::string::npos || controlName.find('\\') != std::string::npos) {
        d.error(r.where + ": control must name a grid file beside the scenario");
    } else if (readGrid(dir / "scenarios" / controlName, rows, d)) {
        size_t i = 0;
        // The same backward order as in mapFileBytes. `i` moves on for every hex, inside the play
        // area or not, which keeps the owners in step with the cells.
        for (int x = mapColumns - 1; x >= 0; --x) {
            for (int y = mapRows - 1; y >= 0; --y) {
                uint8_t owner = 0;
                if (inPlayArea(x, y)) {
                    const char c = rows[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)];
                    if (c == 'A') owner = sideAllied;
                    else if (c == 'X') owner = sideAxis;
                    else if (c != '-') d.error(controlName + ": unknown letter '" + std::string(1, c) + "' at " + hexText(x, y));
                }
                control[i++] = owner;
            }
        }
    }

    // Compares with the count at the start, so errors of another scenario do not hold this one
    // back.
    if (d.errors.size() != errorsBefore) return false;
    out.write(std::string(armyDataFolder) + name + ".scn", w.bytes);
    out.write(std::string(armyDataFolder) + name + ".con", control);
    // Runs after the scenario is written: a broken briefing is reported and left out, but the
    // scenario still counts as compiled.
    compileBriefings(dir, name, out, d);
    nameOut = name;
    return true;
}

// Runs one step of the compiler. The readers check every type they take, so an exception of
// the JSON library here is a reader's oversight: it still becomes an error of that file
// rather than the end of the program.
template <typename Step>
void guarded(const std::string& file, Diagnostics& d, Step&& step) {
    // Only exceptions of the JSON library are caught; others pass through. What the step stored
    // before the throw remains, and the added error is what keeps it from being written.
    try {
        step();
    } catch (const json::exception& e) {
        d.error(file + ": " + e.what());
    }
}

} // namespace

std::vector<std::string> compileArmyData(const fs::path& sourceDir, GameFileStore& out, Diagnostics& d) {
    MapAndOrderOfBattle set;
    // All the steps run even if an earlier one failed, so one run reports the mistakes of every
    // source. They write to separate parts of the set and do not depend on one another; the
    // scenarios further down depend on all of them.
    guarded("terrain.txt", d, [&] { compileTerrain(sourceDir, *set.model, d); });
    guarded("rivers.json", d, [&] { compileRivers(sourceDir, *set.model, d); });
    guarded("roads.json", d, [&] { compileRoads(sourceDir, *set.model, d); });
    guarded("places.json", d, [&] { compilePlaces(sourceDir, set, d); });
    guarded("oob.json", d, [&] { compileOrderOfBattle(sourceDir, set, d); });
    readJson(sourceDir / "entrypoints.json", set.entryPoints, d);
    std::vector<std::string> written;
    // Scenarios check their references against the shared data, so errors there stop the work
    // before a single file is written. The result is then an empty list.
    if (!d.ok()) return written;

    GameModel& m = *set.model;
    out.write(std::string(armyDataFolder) + "tavik.dat", mapFileBytes(m));
    // These four are whole tables copied as they lie in memory, with empty entries included, so
    // the position of a record in the file is its index.
    out.write(std::string(armyDataFolder) + "tavik.nam", bytesOf(m.cities));
    out.write(std::string(armyDataFolder) + "tavik.arm", bytesOf(m.block.armies));
    out.write(std::string(armyDataFolder) + "tavik.div", bytesOf(m.block.divisions));
    out.write(std::string(armyDataFolder) + "tavik.unt", bytesOf(m.block.units));

    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(sourceDir / "scenarios", ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // The directory delivers its entries in no fixed order; sorting keeps messages and the
    // returned names the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        // The front lines the control grids are painted from are helpers, not scenarios.
        if (f.filename().string().rfind("front-", 0) == 0) continue;
        const std::string file = "scenarios/" + f.filename().string();
        json s;
        if (!readJson(f, s, d)) continue;
        if (!s.contains("deploy")) {
            d.error(file + ": no deploy list; every scenarios/*.json but the front-*.json helpers is a scenario");
            continue;
        }
        std::string name;
        // Stays false if the step throws, so such a scenario is not listed as written.
        bool compiled = false;
        guarded(file, d, [&] { compiled = compileScenario(sourceDir, file, s, set, out, d, name); });
        if (compiled) written.push_back(name);
    }
    return written;
}

// ---- briefings ------------------------------------------------------------------------------

namespace {

// "<n>" with n in lo..hi and nothing after it.
bool numberTag(const std::string& rest, int lo, int hi) {
    // The shortest valid form is "<5>", three characters. The size test also keeps front() and
    // back() off an empty text.
    if (rest.size() < 3 || rest.front() != '<' || rest.back() != '>') return false;
    const std::string digits = rest.substr(1, rest.size() - 2);
    // The digits are counted and checked before stoi, which would otherwise throw on letters or on
    // a number too large for an int.
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int n = std::stoi(digits);
    return n >= lo && n <= hi;
}

// "<FILE.EXT><w,h>": a picture name of at most 63 characters with an extension (at most 31
// without it, the longest bitmap name), then its size.
bool pictureTag(const std::string& rest) {
    const size_t close = rest.find('>');
    // The empty test has to come first, since front() needs at least one character.
    if (rest.empty() || rest.front() != '<' || close == std::string::npos) return false;
    const std::string file = rest.substr(1, close - 1);
    // The dot must stand fourth from the end, so the extension has three characters: MAP.BMP has
    // seven, with the dot at position 3. The test for fewer than 5 stands before the subtractions,
    // which would wrap around for a shorter name.
    if (file.size() > 63 || file.size() < 5 || file.size() - 4 > 31 || file[file.size() - 4] != '.') return false;
    const std::string size = rest.substr(close + 1);
    const size_t comma = size.find(',');
    if (size.size() < 5 || size.front() != '<' || size.back() != '>' || comma == std::string::npos) return false;
    const std::string w = size.substr(1, comma - 1);
    // For "<120,80>" this gives 80. Only the first comma separates, so a second one ends up in
    // here and fails the digit test.
    const std::string h = size.substr(comma + 1, size.size() - comma - 2);
    auto number = [](const std::string& t) {
        return !t.empty() && t.size() <= 4 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return number(w) && number(h);
}

// Font and colour tags wait for the next word; these act at once or end the line.
bool isTag(const std::string& word, bool& styleTag) {
    static const std::set<std::string> exact = {"~L~", "~R~", "~C~", "~J~", "~Q~", "~H~", "~B~", "~P~", "~E~", "~PAGE~"};
    // Cleared first, so the caller may rely on it for unknown and malformed words as well.
    styleTag = false;
    if (exact.count(word) != 0) return true;
    // Sets the flag and the result together: a malformed font tag is no tag and does not count as
    // a style tag either.
    if (word.rfind("~F~", 0) == 0) return styleTag = numberTag(word.substr(3), 1, 7);
    if (word.rfind("~COL~", 0) == 0) return styleTag = numberTag(word.substr(5), 0, 255);
    // Returns without touching styleTag, so these tags do not count towards the caller's limit on
    // font and colour tags.
    if (word.rfind("~S~", 0) == 0 || word.rfind("~M~", 0) == 0) return numberTag(word.substr(3), 0, 32767);
    for (const char* picture : {"~GL~", "~GR~", "~GC~", "~TL~", "~TR~", "~TC~"}) {
        if (word.rfind(picture, 0) == 0) return pictureTag(word.substr(4));
    }
    return false;
}

} // namespace

// Reads the text word by word and reports as it goes, never stopping at the first mistake.
// compileBriefings takes any new error as the reason to leave the text out.
void checkBriefingText(const std::string& text, const std::string& what, Diagnostics& d) {
    if (text.size() > maxBriefingBytes) {
        d.error(what + ": " + std::to_string(text.size()) + " bytes; the text page loads at most " + std::to_string(maxBriefingBytes));
    }
    int line = 1;
    // Font and colour tags since the last plain word. Other tags in between do not reset it, so
    // three colours, a line tag and one more font tag are still reported.
    int styleTags = 0;
    size_t words = 0;
    std::string word;
    auto endWord = [&] {
        if (word.empty()) return;
        // A word is taken as a tag by its first character alone, so plain text cannot begin a word
        // with '~'.
        if (word.front() == '~') {
            bool style = false;
            if (!isTag(word, style)) d.error(what + ":" + std::to_string(line) + ": unknown or malformed tag " + word);
            if (style && ++styleTags > 3) d.error(what + ":" + std::to_string(line) + ": more than three font and colour tags before one word");
        } else {
            ++words;
            styleTags = 0;
            if (word.size() > maxBriefingWord) {
                d.error(what + ":" + std::to_string(line) + ": word longer than " + std::to_string(maxBriefingWord) + " characters: " + word);
            }
        }
        word.clear();
    };
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Comes before the line count goes up, so a message about the last word of a line
            // names that line.
            endWord();
            if (c == '\n') ++line;
            continue;
        }
        // A refused byte is left out and the word continues without it. A character of several
        // UTF-8 bytes gives one message for each byte.
        if (u < 0x20 || u > 0x7E) {
            d.error(what + ":" + std::to_string(line) + ": byte " + std::to_string(u) + " is not plain printable ASCII; the text page drops it");
            continue;
        }
        word.push_back(c);
    }
    // The text may end without white space; without this call the last word would be neither
    // checked nor counted.
    endWord();
    // Tags are not counted as words, so a text of nothing but tags is reported too.
    if (words == 0) d.error(what + ": no text");
}

// ---- the checker ----------------------------------------------------------------------------

void checkArmyData(GameFileStore& files, const std::vector<std::string>& scenarios, Diagnostics& d) {
    for (const std::string& name : scenarios) {
        auto model = std::make_unique<GameModel>();
        model->clear();
        ScenarioLoadReport report;
        std::vector<std::string> boxes;
        // The callback gathers the texts the loader would show in boxes, so the check runs without
        // a screen. They are sorted out at the end of the loop.
        const int result = readScenarioIntoStaging(*model, files, name.c_str(), report, [&boxes](const char* text) { boxes.emplace_back(text); });
        const std::string tag = name + ": ";
        if (result != scenarioLoaded) {
            d.error(tag + report.error);
            continue;
        }
        // What the loader merely warns about counts as an error for compiled data.
        for (const std::string& w : report.warnings) d.error(tag + w);
        const GameModel& m = *model;
        checkComputerScript(m, tag, d);

        for (int x = playMinX; x <= playMaxX; ++x) {
            for (int y = playMinY; y <= playMaxY; ++y) {
                const mapCell& c = m.cell(x, y);
                for (int dir = 0; dir < 6; ++dir) {
                    const HexXY n = neighbourOf(x, y, dir);
                    const bool neighbourOnGrid = onGrid(n.x, n.y);
                    // A neighbour off the grid becomes null instead of being read. A road link or
                    // a hexside feature toward it is then an error, as nothing can answer it.
                    const mapCell* other = neighbourOnGrid ? &m.cell(n.x, n.y) : nullptr;
                    const int back = oppositeDirection(dir);
                    if (c.hasRoadToward(dir) && (other == nullptr || !other->hasRoadToward(back))) {
                        d.error(tag + "road link of " + hexText(x, y) + " toward " + std::to_string(dir) + " has no link back");
                    }
                    const unsigned feature = c.hexsideFeature(dir);
                    // Only hexes that have a feature are tested. If both sides have one and they
                    // differ, the pair is reported twice, once from each hex.
                    if (feature != 0 && (other == nullptr || other->hexsideFeature(back) != feature)) {
                        d.error(tag + "hexside feature of " + hexText(x, y) + " toward " + std::to_string(dir) + " differs on the other side");
                    }
                }
            }
        }

        std::map<int, int> firstSlotOfId;
        for (int slot = 0; slot < unitCount; ++slot) {
            const unitRecord& u = m.unit(slot);
            if (u.id == 0) continue;
            // emplace leaves an existing entry alone, so the message names the first slot with
            // this id and the one found now.
            const auto [it, fresh] = firstSlotOfId.emplace(u.id, slot);
            if (!fresh) d.error(tag + "unit id " + std::to_string(u.id) + " in slots " + std::to_string(it->second) + " and " + std::to_string(slot));
            const int key = u.formationKey;
            // The range test must stand before the table access. Comparing the key in the record
            // finds formations that have a place in the table but were never defined.
            const bool division = key >= 1001 && key <= 1000 + divisionCount && m.block.divisions[key - 1001].key == key;
            const bool army = key >= 2001 && key <= 2000 + armyCount && m.block.armies[key - 2001].key == key;
            if (!division && !army) d.error(tag + "unit " + std::to_string(u.id) + " has formation key " + std::to_string(key) + " of no formation");
        }
        for (const divisionRecord& v : m.block.divisions) {
            for (int16_t id : v.members) {
                if (id != 0 && firstSlotOfId.count(id) == 0) d.error(tag + "division " + std::to_string(v.key) + " names unit " + std::to_string(id) + " that does not exist");
            }
        }
        for (const armyRecord& a : m.block.armies) {
            for (int16_t id : a.members) {
                if (id != 0 && firstSlotOfId.count(id) == 0) d.error(tag + "army " + std::to_string(a.key) + " names unit " + std::to_string(id) + " that does not exist");
            }
        }

        for (int i = 0; i < cityCount; ++i) {
            const cityRecord& c = m.cities[i];
            if (!c.used()) continue;
            if (!isOnMap(m, c.hexX, c.hexY)) {
                d.error(tag + "city " + std::to_string(i) + " on hex " + hexText(c.hexX, c.hexY) + " off the map");
                // Has to skip the city, because reading the owner below needs a valid cell.
                continue;
            }
            if (m.cell(c.hexX, c.hexY).owner() == 0) d.error(tag + "city " + std::to_string(i) + " (" + c.name + ") has no owner");
        }
        // Goes by the index, which the victory records and the cities share.
        for (int i = 0; i < cityCount; ++i) {
            const cityVpRecord& v = m.victory.cities[i];
            if (v.initialHolder != 0 && !m.cities[i].used()) d.error(tag + "victory record of unused city " + std::to_string(i));
        }
        for (int i = 0; i < entryPointCount; ++i) {
            const entryPoint& e = m.entryPoints[i];
            if (e.force == 0) continue;
            if (!isOnMap(m, e.entryX, e.entryY) || !isOnMap(m, e.markX, e.markY)) d.error(tag + "entry point " + std::to_string(i) + " off the map");
        }

        std::map<int, int> unitsOnHex;
        for (int slot = 0; slot < unitCount; ++slot) {
            const unitRecord& u = m.unit(slot);
            // Counts units on the map, units still to arrive and withdrawn ones that kept a hex. A
            // withdrawn unit at 0, 0 has no hex to test.
            const bool deployed = u.hasFlag(unitOnMap) || u.arrivalCountdown != 0 || (u.withdrawn() && (u.hexX != 0 || u.hexY != 0));
            if (!deployed) continue;
            if (!isOnMap(m, u.hexX, u.hexY)) {
                d.error(tag + "unit " + std::to_string(u.id) + " placed on " + hexText(u.hexX, u.hexY) + ", which is no map hex");
                continue;
            }
            // Only units standing on the map count towards the stack. Units still to arrive may
            // name a hex that is full now.
            if (u.hasFlag(unitOnMap)) ++unitsOnHex[GameModel::cellIndex(u.hexX, u.hexY)];
        }
        for (const auto& [cell, count] : unitsOnHex) {
            if (count > maxStack) {
                // Turns the cell index back into column and row. It has to remain the inverse of
                // GameModel::cellIndex.
                d.error(tag + std::to_string(count) + " units on hex " + hexText(cell / mapRows, cell % mapRows));
            }
        }
        // The player sees and scrolls only the view bounds: whatever the scenario scores or
        // sets up must lie inside them.
        const int32_t* b = m.state.viewBounds;
        // Equal corners in a direction are allowed and give a strip one hex wide. If the bounds
        // are wrong the tests inside them are skipped, as they would report nearly everything.
        if (!inPlayArea(b[0], b[1]) || !inPlayArea(b[2], b[3]) || b[0] > b[2] || b[1] > b[3]) {
            d.error(tag + "view bounds " + hexText(b[0], b[1]) + " to " + hexText(b[2], b[3]) + " are no rectangle of the play area");
        } else {
            // Both corners belong to the view.
            auto inside = [b](int x, int y) { return x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]; };
            for (int i = 0; i < cityCount; ++i) {
                const cityVpRecord& v = m.victory.cities[i];
                bool scores = false;
                // A place counts as scoring if any of the three windows of either side has points,
                // negative ones included.
                for (int k = 0; k < 3; ++k) scores = scores || v.axisPoints[k] != 0 || v.alliedPoints[k] != 0;
                const cityRecord& c = m.cities[i];
                if (scores && c.used() && !inside(c.hexX, c.hexY)) {
                    // strnlen stops at the end of the field, so a name that fills it without a
                    // closing zero is not read beyond.
                    d.warning(tag + "victory place " + std::string(c.name, strnlen(c.name, sizeof(c.name))) + " on " + hexText(c.hexX, c.hexY) + " lies outside the view bounds");
                }
            }
            for (int slot = 0; slot < unitCount; ++slot) {
                const unitRecord& u = m.unit(slot);
                if ((u.hasFlag(unitOnMap) || u.arrivalCountdown != 0) && !inside(u.hexX, u.hexY)) {
                    d.warning(tag + "unit " + std::to_string(u.id) + " on " + hexText(u.hexX, u.hexY) + " lies outside the view bounds");
                }
            }
        }
        for (const withdrawalEntry& e : m.victory.withdrawals) {
            // The list ends at the first turn of 0, which no compiled withdrawal has, as their
            // turns start at 1.
            if (e.turn == 0) break;
            if (e.turn > m.state.lastTurn) d.error(tag + "withdrawal on turn " + std::to_string(e.turn) + " after the last turn");
        }
        for (const std::string& box : boxes) {
            // Box texts that start with "Cannot find" are left out; the rest become warnings, not
            // errors.
            if (box.rfind("Cannot find", 0) != 0) d.warning(tag + box);
        }
    }
}

// ---- the folder store -----------------------------------------------------------------------

fs::path FolderFileStore::pathOf(const std::string& name) const {
    // Makes the spellings the game may use equal: ".\armydata\x.scn", "armydata/x.scn" and "x.scn"
    // all lead to x.scn in the root folder.
    std::string rest = name;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    // The store's root is the army-data folder itself, named with or without its last '/'.
    if (rest == "armydata") return root_;
    // 9 is the length of "armydata/". The prefix goes because the root already is that folder;
    // otherwise the path would contain it twice.
    if (rest.rfind("armydata/", 0) == 0) rest.erase(0, 9);
    return root_ / rest;
}

GameFileStore::ReadResult FolderFileStore::read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) {
    std::error_code ec;
    // A directory or a special file under that name counts as missing, as does a file that cannot
    // be opened.
    if (!fs::is_regular_file(pathOf(name), ec)) return ReadResult::missing;
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) return ReadResult::missing;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The file is read whole before its size is compared, so after tooLarge `out` holds all its
    // bytes and the caller must go by the result.
    return out.size() > maxBytes ? ReadResult::tooLarge : ReadResult::ok;
}

bool FolderFileStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = pathOf(name);
    std::error_code ec;
    // Its error code is not looked at: if the folder cannot be made, opening the file below fails
    // and the result is false.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(outFile);
}

// Gives bare file names without the folder, in the order the directory delivers them; a caller
// that needs a fixed order has to sort. The extension is given with its dot, and a folder that
// cannot be read yields an empty list.
std::vector<std::string> FolderFileStore::list(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(pathOf(folder), ec)) {
        if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace tavik::armydata
