// The equipment reference's list read from the EQUIPMENT folder: rows within the 28-row table,
// names read within their width, pictures found as .pcx or .bmp.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/files/equipmentList.h"

namespace {

using tavik::EquipmentEntry;
using tavik::EquipmentList;
using tavik::MemoryFileStore;

// Each case pairs a file name with the fields it must yield. The category is the prefix's place in
// the order arm, mch, art, air, so MCH05_U_M3-Halftrack.TXT gives category 1, row 5 and nation
// 'u': prefix, nation and extension are read in either case, and the nation comes out in lower
// case.
TEST(EquipmentList, FileNamesParseWithinBounds) {
    const struct {
        const char* file;
        bool parsed;
        int category;
        int row;
        char nation;
        const char* name;
    } cases[] = {
        {"arm00_g_panther.txt", true, 0, 0, 'g', "Panther"},
        {"MCH05_U_M3-Halftrack.TXT", true, 1, 5, 'u', "M3-Halftrack"},
        {"art27_b_25-pounder.txt", true, 2, 27, 'b', "25-pounder"},
        {"air03_u_P-47.Thunderbolt.txt", true, 3, 3, 'u', "P-47"},  // cut at the first dot
        {"arm28_g_Maus.txt", false, 0, 0, '?', ""},                  // past the table
        {"arm99_g_Maus.txt", false, 0, 0, '?', ""},
        {"arm7_g_Maus.txt", false, 0, 0, '?', ""},                   // one digit
        {"inf01_u_Rifle.txt", false, 0, 0, '?', ""},                 // no such category
        {"arm01_g_.txt", false, 0, 0, '?', ""},                      // no name
        {"arm01_g_.hidden.txt", false, 0, 0, '?', ""},
        {"arm01g_Panther.txt", false, 0, 0, '?', ""},
        {"arm01_g_Pan ther.txt", false, 0, 0, '?', ""},
        {"arm01_g_Panther.bmp", false, 0, 0, '?', ""},
        {"arm01", false, 0, 0, '?', ""},
        {"", false, 0, 0, '?', ""},
    };
    for (const auto& c : cases) {
        // A fresh entry for each case, so no field can carry over from the name before.
        EquipmentEntry e;
        ASSERT_EQ(tavik::parseEquipmentFileName(c.file, e), c.parsed) << c.file;
        if (!c.parsed) {
            // For a refused name only the category is checked; the other columns of such a case
            // are fillers.
            EXPECT_EQ(e.category, -1) << c.file;
            continue;
        }
        EXPECT_EQ(e.category, c.category) << c.file;
        EXPECT_EQ(e.row, c.row) << c.file;
        EXPECT_EQ(e.nation, c.nation) << c.file;
        EXPECT_EQ(e.name, c.name) << c.file;
        // The file name is kept as given, capitals included, unlike the nation letter.
        EXPECT_EQ(e.file, c.file) << c.file;
    }
}

// Six files go in and three entries come out: arm99 lies past the table, readme.txt doesn't have
// the name form, and the second file for armour row 0 gives way to the first.
TEST(EquipmentList, FixtureFolderListsRowsZeroAndTwentySevenOnly) {
    const std::string longName(60, 'x');
    MemoryFileStore files;
    for (const std::string& f : {std::string("arm00_g_Panther.txt"), std::string("arm27_u_Sherman.txt"),
                                 std::string("arm99_g_Maus.txt"), "air05_b_" + longName + ".txt", std::string("readme.txt"),
                                 std::string("arm00_u_Second-In-Row-Zero.txt")}) {
        // The folder is in capitals here and in small letters for the pictures below, so both
        // spellings must reach the same folder.
        files.put(std::string("EQUIPMENT\\") + f, {'x'});
    }
    files.put("equipment\\PANTHER.PCX", {1});
    files.put("equipment\\sherman.bmp", {1});

    const EquipmentList list = tavik::listEquipment(files);
    ASSERT_EQ(list.entries.size(), 3u);
    // One bit for each category, 1 shifted left by its number: armour is 0 and gives 0x01,
    // aircraft is 3 and gives 0x08.
    EXPECT_EQ(list.rowCategories[0], 0x01);   // armour
    EXPECT_EQ(list.rowCategories[5], 0x08);   // aircraft
    EXPECT_EQ(list.rowCategories[27], 0x01);
    for (size_t r = 0; r < list.rowCategories.size(); ++r) {
        if (r != 0 && r != 5 && r != 27) {
            EXPECT_EQ(list.rowCategories[r], 0) << r;
        }
    }

    const EquipmentEntry* first = list.find(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nation, 'g') << "of two files for one row the first in name order counts";
    const EquipmentEntry* last = list.find(0, 27);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name, "Sherman");
    const EquipmentEntry* cut = list.find(3, 5);
    ASSERT_NE(cut, nullptr);
    // The listed name starts with a capital, and the width counts that letter too.
    EXPECT_EQ(cut->name, "X" + std::string(tavik::maxEquipmentName - 1, 'x'));
    // A row or category outside the table must answer null.
    EXPECT_EQ(list.find(0, 99), nullptr);
    EXPECT_EQ(list.find(4, 0), nullptr);

    // The path comes back in lower case although the picture was stored as PANTHER.PCX.
    EXPECT_EQ(tavik::equipmentPictureOf(files, first->name), "equipment\\panther.pcx");
    EXPECT_EQ(tavik::equipmentPictureOf(files, last->name), "equipment\\sherman.bmp");
    // No picture was stored under this name, and the answer is then an empty path.
    EXPECT_EQ(tavik::equipmentPictureOf(files, cut->name), "");
    EXPECT_EQ(tavik::equipmentPictureOf(files, longName), "");
}

} // namespace
