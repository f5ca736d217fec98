// The army-data compiler builds the fixture from its text sources, and the checker passes it
// but rejects copies broken in the ways hand-edited data goes wrong.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "tests/model/scenario_fixture.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Cells are 16 bytes each and stored backwards, from x 64 and y 54 down to 0, with 55 cells for
// each x. Cell (3, 6) is number 61 * 55 + 48 = 3403 and so starts at byte 54448.
size_t cellOffset(int x, int y) { return static_cast<size_t>((64 - x) * 55 + (54 - y)) * 16; }
// The control file has the same order as the map but one byte for each hex, so (12, 4) is byte 52
// * 55 + 50 = 2910.
size_t controlOffset(int x, int y) { return static_cast<size_t>((64 - x) * 55 + (54 - y)); }
// The deployment records start at byte 140 of the scenario file. The tests below rely on records
// of 14 bytes, with the unit id at the start, the hex column at byte 4 and the row at byte 6.
constexpr size_t deployRecords = 132 + 8;

// Each call uses fresh diagnostics, so the errors returned belong to this one set of files. The
// files need not come straight from the compiler, which lets a test damage them first.
std::vector<std::string> check(MemoryFileStore& files) {
    armydata::Diagnostics d;
    armydata::checkArmyData(files, {"fixture"}, d);
    return d.errors;
}

// Looks for a fragment anywhere in a line, so the tests depend on the telling part of a message
// and not on its full wording.
bool anyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

} // namespace

TEST(CompilerCheck, FixtureCompilesAndPasses) {
    MemoryFileStore files = fixtureFiles();
    for (const char* name : {"tavik.dat", "tavik.nam", "tavik.arm", "tavik.div", "tavik.unt", "fixture.scn", "fixture.con"}) {
        EXPECT_NE(files.find(std::string(".\\armydata\\") + name), nullptr) << name;
    }
    // 65 columns of 55 hexes at 16 bytes make 57200. The control file below has one byte for each
    // of the same 3575 hexes.
    EXPECT_EQ(fileIn(files, "tavik.dat").size(), 57200u);
    EXPECT_EQ(fileIn(files, "fixture.con").size(), 3575u);
    const auto errors = check(files);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(CompilerCheck, BrokenCopiesAreRejected) {
    // breakIt damages one set of compiled files, and expected is a fragment of the error the
    // checker must then report.
    struct Breakage {
        const char* what;
        std::function<void(MemoryFileStore&)> breakIt;
        const char* expected;
    };
    // The edits overwrite bytes in place and leave file lengths as they were, so the checker has
    // to find the fault in the values. Columns 63 and 65 test two different rules: 63 still fits
    // the stored grid of 0-64 but is no hex of the map, while 65 is outside the grid.
    const std::vector<Breakage> breakages = {
        {"one-way road",
         [](MemoryFileStore& f) { fileIn(f, "tavik.dat")[cellOffset(3, 6) + 2] &= static_cast<uint8_t>(~(1u << dirSE)); },
         "has no link back"},
        {"river on one side only",
         [](MemoryFileStore& f) { fileIn(f, "tavik.dat")[cellOffset(9, 3) + 4 + 1] &= 0x0F; },   // its north-west side, toward (8, 2)
         "differs on the other side"},
        {"duplicate unit id",
         [](MemoryFileStore& f) {
             // Unit records are 42 bytes long. Copying the first two bytes of record 1 over those
             // of record 2 gives both the same id, and the rest of record 2 stays its own.
             auto& unt = fileIn(f, "tavik.unt");
             unt[2 * 42] = unt[1 * 42];
             unt[2 * 42 + 1] = unt[1 * 42 + 1];
         },
         "in slots 1 and 2"},
        {"unit beyond the play area",
         [](MemoryFileStore& f) { fileIn(f, "fixture.scn")[deployRecords + 4] = 63; },
         "which is no map hex"},
        {"hex beyond the map",
         [](MemoryFileStore& f) { fileIn(f, "fixture.scn")[deployRecords + 4] = 65; },
         "hex out of range"},
        {"four units on a hex",
         [](MemoryFileStore& f) {
             auto& scn = fileIn(f, "fixture.scn");
             for (int k = 2; k <= 3; ++k) {   // records 2 and 3 join records 0 and 1 on (11, 6)
                 // Record 2 starts at 140 + 28 = 168, so its column is byte 172 and its row byte
                 // 174.
                 scn[deployRecords + 14 * k + 4] = 11;
                 scn[deployRecords + 14 * k + 6] = 6;
             }
         },
         "4 units on hex [11, 6]"},
        {"city without an owner",
         [](MemoryFileStore& f) { fileIn(f, "fixture.con")[controlOffset(12, 4)] = 0; },
         "has no owner"},
        {"division member that does not exist",
         [](MemoryFileStore& f) { fileIn(f, "tavik.div")[70] = 99; },
         "names unit 99"},
        {"unknown unit in a deployment",
         [](MemoryFileStore& f) { fileIn(f, "fixture.scn")[deployRecords] = 99; },
         "Cannot find scenario unit id 99"},
    };
    for (const Breakage& b : breakages) {
        // Each breakage starts from an undamaged set. Otherwise the faults would add up and an
        // earlier one could hide a later one that goes unreported.
        MemoryFileStore files = fixtureFiles();
        b.breakIt(files);
        const auto errors = check(files);
        // A failure prints the first error that did appear, or says that the damaged files passed;
        // the empty() test guards front().
        EXPECT_TRUE(anyContains(errors, b.expected)) << b.what << (errors.empty() ? std::string(": passed") : ": " + errors.front());
    }
}

TEST(CompilerCheck, BrokenSourcesAreReported) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(VORN_SOURCE_DIR) / "tests/fixtures/armydata";
    const fs::path copy = fs::temp_directory_path() / ("tavik-armydata-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder left by an earlier run has to go first, because a plain copy fails on files that
    // already exist.
    fs::remove_all(copy);
    fs::copy(source, copy, fs::copy_options::recursive);
    // A road that jumps a hex, and a scenario deploying a unit twice.
    {
        // The inner block closes the stream, and so writes the file out, before the compiler reads
        // it. The road goes from column 1 to column 3 and skips column 2.
        std::ofstream roads(copy / "roads.json", std::ios::trunc);
        roads << R"({"roads": [{"name": "gap", "class": "main", "hexes": [[1, 6], [3, 6]]}]})";
    }
    MemoryFileStore out;
    armydata::Diagnostics d;
    const auto written = armydata::compileArmyData(copy, out, d);
    EXPECT_TRUE(anyContains(d.errors, "are not neighbours"));
    EXPECT_TRUE(written.empty());
    // Puts the good roads back, so that the second compile can fail only on the scenario.
    fs::copy_file(source / "roads.json", copy / "roads.json", fs::copy_options::overwrite_existing);
    {
        std::ifstream in(copy / "scenarios/fixture.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t deploy = text.find("\"deploy\": [");
        // Without this stop, npos + 11 would wrap round to 10 and the text would be inserted in
        // the wrong place.
        ASSERT_NE(deploy, std::string::npos);
        // 11 is the length of the searched text, so the new entry lands just after the bracket.
        // Its trailing comma joins it to the entries that follow, one of which already deploys
        // unit 1.
        text.insert(deploy + 11, R"({"id": 1, "hex": [2, 2], "arrival": 0, "allowance": [8, 4], "step": 1}, )");
        // Opening with trunc empties the file, so the whole text must have been read before this
        // line.
        std::ofstream outFile(copy / "scenarios/fixture.json", std::ios::trunc);
        outFile << text;
    }
    armydata::Diagnostics again;
    MemoryFileStore out2;
    // The returned list is empty although the map reaches the store, as checked below. An empty
    // list therefore does not mean that nothing was written.
    EXPECT_TRUE(armydata::compileArmyData(copy, out2, again).empty());
    EXPECT_TRUE(anyContains(again.errors, "deployed twice"));
    // The map and order of battle still go out; only the broken scenario is left out.
    EXPECT_NE(out2.find(".\\armydata\\tavik.dat"), nullptr);
    EXPECT_EQ(out2.find(".\\armydata\\fixture.scn"), nullptr);
    fs::remove_all(copy);
}

// Hand-edited sources go wrong in their types as well: each mistake is an error naming its
// file and place, the scenario is left out, and nothing is thrown past the compiler.
TEST(CompilerCheck, SourcesOfTheWrongShapeAreErrorsWithTheirPlace) {
    namespace fs = std::filesystem;
    using nlohmann::json;
    const fs::path source = fs::path(VORN_SOURCE_DIR) / "tests/fixtures/armydata";
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path copy = fs::temp_directory_path() / ("tavik-armyshape-" + std::to_string(::getpid()));
    auto load = [&](const char* file) { return json::parse(std::ifstream(copy / file)); };
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the compiler opens it.
    auto save = [&](const char* file, const json& j) { std::ofstream(copy / file, std::ios::trunc) << j.dump(1); };
    struct Mistake {
        const char* what;
        // Takes no argument: the edits work through load and save on the shared copy, which must
        // hold fresh sources before each call.
        std::function<void()> make;
        const char* expected;
    };
    // The hex value 4294967301 is 2^32 + 5. Cut to 32 bits it would pass as column 5, so the error
    // has to show the whole number. Where title and turns are both null, only the message about
    // the title is looked for.
    const std::vector<Mistake> mistakes = {
        {"unit id as a text", [&] { json j = load("oob.json"); j["units"][0]["id"] = "1"; save("oob.json", j); },
         "oob.json: unit \"1\": id is not an integer"},
        {"units as an object", [&] { json j = load("oob.json"); j["units"] = json::object({{"a", 1}}); save("oob.json", j); },
         "oob.json: units is not a list"},
        {"a unit that is a number", [&] { json j = load("oob.json"); j["units"][2] = 7; save("oob.json", j); },
         "oob.json: units[2] is not an object"},
        {"rivers file that is a list", [&] { save("rivers.json", json::array({1, 2})); }, "rivers.json: not a JSON object"},
        {"null title and turns",
         [&] { json j = load("scenarios/fixture.json"); j["title"] = nullptr; j["turns"] = nullptr; save("scenarios/fixture.json", j); },
         "scenarios/fixture.json: scenario fixture: missing text title"},
        {"hex of 4294967301",
         [&] { json j = load("scenarios/fixture.json"); j["deploy"][0]["hex"][0] = 4294967301ull; save("scenarios/fixture.json", j); },
         "scenarios/fixture.json: scenario fixture: deployment of unit 1: hex column 4294967301 outside"},
        {"name as a number", [&] { json j = load("scenarios/fixture.json"); j["name"] = 5; save("scenarios/fixture.json", j); },
         "scenarios/fixture.json: name is not a text"},
        {"first active turns as a list",
         [&] { json j = load("scenarios/fixture.json"); j["forceValues"]["firstActiveTurn"] = json::array({1}); save("scenarios/fixture.json", j); },
         "scenarios/fixture.json: scenario fixture: firstActiveTurn is not an object"},
        {"a scenario that is a list", [&] { save("scenarios/fixture.json", json::array({"deploy"})); },
         "scenarios/fixture.json: not a JSON object"},
        {"a scenario without deployments",
         [&] { json j = load("scenarios/fixture.json"); j.erase("deploy"); save("scenarios/fixture.json", j); },
         "scenarios/fixture.json: no deploy list"},
    };
    for (const Mistake& m : mistakes) {
        // The copy is rebuilt for each mistake, so that none of them meets the damage of the one
        // before.
        fs::remove_all(copy);
        fs::copy(source, copy, fs::copy_options::recursive);
        m.make();
        MemoryFileStore out;
        armydata::Diagnostics d;
        // Declared outside the macro so that the result can still be checked after the call; it
        // stays empty if the call throws.
        std::vector<std::string> written;
        EXPECT_NO_THROW(written = armydata::compileArmyData(copy, out, d)) << m.what;
        EXPECT_TRUE(written.empty()) << m.what;
        EXPECT_TRUE(anyContains(d.errors, m.expected)) << m.what << (d.errors.empty() ? std::string(": no error") : ": " + d.errors.front());
    }
    fs::remove_all(copy);
}
