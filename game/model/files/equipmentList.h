#pragma once
// The equipment reference's list: the files of the EQUIPMENT folder, one per vehicle, gun or
// aircraft, named <category><row>_<nation>_<name>.txt: the category "arm" (armour), "mch"
// (mechanised), "art" (artillery) or "air" (aircraft), a two-digit row 00-27 of that category's
// column, a nationality letter ("b", "g", "u") and the name shown. The entry's picture is
// equipment\<name> as a .pcx or a .bmp file (240 x 80).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/records/fileBytes.h"

namespace tavik {

inline constexpr int equipmentCategories = 4;
inline constexpr int equipmentRows = 28;
// Names are kept to the longest bitmap name, so the picture of any listed name can be loaded.
inline constexpr size_t maxEquipmentName = 31;
inline constexpr const char* equipmentFolder = "EQUIPMENT";
inline constexpr const char* equipmentPictureFolder = "equipment";

// "arm", "mch", "art", "air" for categories 0-3; nullptr outside.
const char* equipmentCategoryName(int category);

struct EquipmentEntry {
    int category = -1;  // 0-3
    int row = -1;       // 0-27
    char nation = '?';  // lower case
    std::string name;   // first letter upper case, at most maxEquipmentName characters
    std::string file;   // the file's own name, to load its text
};

struct EquipmentList {
    // Bit c of rowCategories[r] is set when category c has an entry in row r.
    std::array<uint8_t, equipmentRows> rowCategories{};
    std::vector<EquipmentEntry> entries;  // by category, then row

    const EquipmentEntry* find(int category, int row) const;
};

// Reads one file name; false (and `out` untouched) when it is not an equipment file or its row is
// outside 0-27. A name longer than maxEquipmentName is cut.
bool parseEquipmentFileName(std::string_view file, EquipmentEntry& out);

// The entries of these file names; names that do not parse are left out, and of two files for
// the same category and row the one first in name order counts.
EquipmentList equipmentListOf(std::vector<std::string> fileNames);

// The list of the EQUIPMENT folder of `files`.
EquipmentList listEquipment(GameFileStore& files);

// "equipment\<name>.pcx" or "equipment\<name>.bmp", whichever exists (either case); empty when
// the entry has no picture.
std::string equipmentPictureOf(GameFileStore& files, const std::string& name);

} // namespace tavik
