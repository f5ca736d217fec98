// The equipment reference's shipped texts: read back by the game's own equipment list, an entry
// for every unit type's equipment, each text whole on one page of the reference's text area and
// its picture drawn by the build; the
// compiler refuses a file the list would leave out and a unit type without its entry list.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/text/xRichText.h"
#include "game/model/files/equipmentList.h"
#include "tests/data/richTextMetrics.h"
#include "tools/armydata/lib/equipmentTexts.h"

namespace {

namespace fs = std::filesystem;
using tavik::EquipmentList;
using tavik::MemoryFileStore;
using tavik::armydata::Diagnostics;
using tavik::datatest::MetricSink;
using tavik::datatest::plainWords;

void writeAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool mentions(const std::vector<std::string>& errors, const std::string& what) {
    for (const std::string& e : errors) {
        if (e.find(what) != std::string::npos) return true;
    }
    return false;
}

} // namespace

TEST(EquipmentTexts, ShippedSetIsListedWholeAndCoversEveryUnitType) {
    const fs::path source = fs::path(VORN_SOURCE_DIR) / "data";
    MemoryFileStore built;
    Diagnostics d;
    const std::vector<std::string> written =
        tavik::armydata::compileEquipmentTexts(source / "equipment", source / "armydata" / "oob.json", built, d);
    for (const std::string& e : d.errors) ADD_FAILURE() << e;

    const EquipmentList list = tavik::listEquipment(built);
    ASSERT_EQ(list.entries.size(), written.size());
    int perCategory[tavik::equipmentCategories] = {};
    for (const auto& e : list.entries) ++perCategory[e.category];
    for (int c = 0; c < tavik::equipmentCategories; ++c) EXPECT_GE(perCategory[c], 4) << tavik::equipmentCategoryName(c);

    // Every entry a unit type names is in the list the game reads.
    std::ifstream in(source / "equipment" / "uses.json");
    const nlohmann::json uses = nlohmann::json::parse(in);
    for (const auto& [type, stems] : uses["types"].items()) {
        for (const auto& stem : stems) {
            bool listed = false;
            for (const auto& e : list.entries) listed = listed || tavik::lowerAscii(e.file) == tavik::lowerAscii(stem.get<std::string>() + ".txt");
            EXPECT_TRUE(listed) << type << ": " << stem;
        }
    }

    std::set<std::string> pictures;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(fs::path(VORN_BINARY_DIR) / "gamedata" / "EQUIPMENT", ec)) {
        pictures.insert(tavik::lowerAscii(f.path().filename().string()));
    }
    for (const auto& e : list.entries) {
        const std::vector<uint8_t>* bytes = built.find(std::string("EQUIPMENT\\") + e.file);
        ASSERT_NE(bytes, nullptr) << e.file;
        const std::string text(bytes->begin(), bytes->end());
        // The reference's text area beside the lists, under the 240 x 80 picture.
        xcRichText layout;
        const xcRichStyle defaults{5, 16, 0, 0, 0};
        layout.xSetup(text.c_str(), text.size(), 300, 100, 320, 280, defaults);
        MetricSink sink;
        const int32_t pages = layout.xCountPages(sink);
        EXPECT_EQ(pages, 1) << e.file << " needs " << pages << " pages";
        for (int32_t p = 0; p < pages; ++p) layout.xShowPage(p, sink);
        std::vector<std::string> shown;
        for (const auto& w : sink.drawn) shown.push_back(w.text);
        EXPECT_EQ(shown, plainWords(text)) << e.file;

        // The build draws its picture under the name the reference looks for (names match without case).
        EXPECT_EQ(pictures.count(tavik::lowerAscii(e.name + ".bmp")), 1u) << e.name;
    }
}

TEST(EquipmentTexts, FilesTheListWouldDropAndUnitTypesWithoutEntriesAreRefused) {
    const fs::path dir = fs::temp_directory_path() / ("tavik_equipment_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    writeAll(dir / "oob.json", R"({"units": [{"type": "pz_regt"}, {"type": "vg_regt"}, {"type": "td_bn"}]})");
    writeAll(dir / "equipment" / "uses.json", R"({"types": {"pz_regt": ["arm00_g_Panther"], "vg_regt": ["art00_g_Missing"]}})");
    writeAll(dir / "equipment" / "arm00_g_Panther.txt", "~F~<4> A tank. ~P~\n");
    writeAll(dir / "equipment" / "arm00_u_Sherman.txt", "Same row.\n");
    writeAll(dir / "equipment" / "arm99_g_Maus.txt", "Past the table.\n");
    writeAll(dir / "equipment" / ("air01_g_" + std::string(40, 'x') + ".txt"), "Too long a name.\n");

    MemoryFileStore out;
    Diagnostics d;
    const std::vector<std::string> written = tavik::armydata::compileEquipmentTexts(dir / "equipment", dir / "oob.json", out, d);
    EXPECT_EQ(written, std::vector<std::string>{"arm00_g_Panther.txt"});
    EXPECT_TRUE(mentions(d.errors, "arm00_u_Sherman.txt: row 0 of arm is taken"));
    EXPECT_TRUE(mentions(d.errors, "arm99_g_Maus.txt: not <arm"));
    EXPECT_TRUE(mentions(d.errors, "air01_g_xxx"));
    EXPECT_TRUE(mentions(d.errors, "no entry list for the unit type td_bn"));
    EXPECT_TRUE(mentions(d.errors, "vg_regt: no sound entry \"art00_g_Missing\""));
    EXPECT_EQ(d.errors.size(), 5u);
    fs::remove_all(dir);
}
