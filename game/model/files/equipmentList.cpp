/*
 * Builds the equipment list from file names alone, without opening the files.
 * parseEquipmentFileName splits a name into category, row, nation and shown name, and
 * equipmentListOf keeps one entry for each pair of category and row and sorts them.
 * equipmentPictureOf later looks for a picture whose file name matches an entry's name.
 */
#include "game/model/files/equipmentList.h"

#include <algorithm>

#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

constexpr const char* categoryNames[equipmentCategories] = {"arm", "mch", "art", "air"};

// These helpers know ASCII letters and digits only, so the result does not change with the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

const char* equipmentCategoryName(int category) {
    return category >= 0 && category < equipmentCategories ? categoryNames[category] : nullptr;
}

const EquipmentEntry* EquipmentList::find(int category, int row) const {
    for (const EquipmentEntry& e : entries) {
        if (e.category == category && e.row == row) return &e;
    }
    return nullptr;
}

// "arm05_g_panther.txt" gives category 0, row 5, nation 'g' and the name "Panther". out is written
// only after the last check, so a refused name leaves it as it was.
bool parseEquipmentFileName(std::string_view file, EquipmentEntry& out) {
    // <cat><d><d>_<n>_<name>[.<anything>].txt
    if (file.size() < 11 || !equalNoCase(file.substr(file.size() - 4), ".txt")) return false;
    int category = -1;
    for (int c = 0; c < equipmentCategories; ++c) {
        if (equalNoCase(file.substr(0, 3), categoryNames[c])) category = c;
    }
    // The length check above makes the fixed positions up to 7 valid to read.
    if (category < 0 || !isDigit(file[3]) || !isDigit(file[4]) || file[5] != '_' || !isLetter(file[6]) || file[7] != '_') return false;
    const int row = (file[3] - '0') * 10 + (file[4] - '0');
    if (row >= equipmentRows) return false;
    std::string_view name = file.substr(8);
    // The name ends at its first dot, so "panther.old.txt" also yields "panther".
    name = name.substr(0, name.find('.'));
    if (name.empty()) return false;
    name = name.substr(0, maxEquipmentName);
    // Spaces, control characters, non-ASCII bytes and path separators are refused, as the name
    // later forms part of a picture's file name. Only the part left after the cut is looked at.
    for (char c : name) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '\\' || c == '/' || c == ':') return false;
    }
    out.category = category;
    out.row = row;
    out.nation = lower(file[6]);
    out.name.assign(name);
    out.name[0] = upper(out.name[0]);
    out.file.assign(file);
    return true;
}

EquipmentList equipmentListOf(std::vector<std::string> fileNames) {
    // Sorting first makes the winner among files for the same place independent of the order in
    // which the folder was listed.
    std::sort(fileNames.begin(), fileNames.end());
    EquipmentList list;
    for (const std::string& f : fileNames) {
        EquipmentEntry e;
        if (!parseEquipmentFileName(f, e)) continue;
        const auto bit = static_cast<uint8_t>(1u << e.category);
        uint8_t& row = list.rowCategories[static_cast<size_t>(e.row)];
        // Category 2 uses bit value 4; if it is already set in this row, an earlier file holds the
        // place.
        if ((row & bit) != 0) continue;
        row = static_cast<uint8_t>(row | bit);
        list.entries.push_back(std::move(e));
    }
    std::stable_sort(list.entries.begin(), list.entries.end(), [](const EquipmentEntry& a, const EquipmentEntry& b) {
        return a.category != b.category ? a.category < b.category : a.row < b.row;
    });
    return list;
}

EquipmentList listEquipment(GameFileStore& files) { return equipmentListOf(files.list(equipmentFolder, ".txt")); }

std::string equipmentPictureOf(GameFileStore& files, const std::string& name) {
    if (name.empty() || name.size() > maxEquipmentName) return {};
    // A .pcx is preferred over a .bmp. The length must match exactly, so "panther2.pcx" is not
    // taken for "Panther", and the path keeps the file's own spelling.
    for (const char* extension : {".pcx", ".bmp"}) {
        for (const std::string& f : files.list(equipmentPictureFolder, extension)) {
            if (f.size() == name.size() + 4 && equalNoCase(std::string_view(f).substr(0, name.size()), name)) {
                return std::string(equipmentPictureFolder) + "\\" + f;
            }
        }
    }
    return {};
}

} // namespace tavik
