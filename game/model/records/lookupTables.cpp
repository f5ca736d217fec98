/*
 * Turns the numeric ids of the game's records into display texts and picture numbers. Unit
 * designations come from a table built once on first use, which starts with a numbered text for
 * each id and then lays the known names over it; class names, class icons and portraits are read
 * from constant arrays. The functions after the unnamed namespace check the id before they index,
 * and answer a fallback value for one they do not know. The arrays are tied to each other and to
 * the id ranges by position alone, so moving an entry changes what an id shows.
 */
#include "game/model/records/lookupTables.h"

#include <array>
#include <cstdio>

#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// One known designation. The id is its place in DesignationTable, so the list may have gaps.
struct NamedUnit {
    int16_t id;
    const char* text;
};

// Each id must be at least 0 and below unitDesignationCount, since the table constructor uses it
// as an index without a check. Texts are not unique: "331 Inf Regt" stands under both 182 and 260,
// and "39 Inf Regt" under 116 and 229. Code must therefore tell units apart by id and not by name.
constexpr NamedUnit namedUnits[] = {
    {2, "341 StuG Bde"},
    {4, "33 Pz Regt"},
    {5, "10 PzG Regt"},
    {6, "11 PzG Regt"},
    {8, "115 Pz Bn"},
    {9, "104 PzG Regt"},
    {10, "115 PzG Regt"},
    {12, "352 Inf Regt"},
    {13, "404 Inf Regt"},
    {14, "689 Inf Regt"},
    {16, "694 Inf Regt"},
    {17, "695 Inf Regt"},
    {18, "696 Inf Regt"},
    {19, "Com PzJgr"},
    {20, "11 StuG Bde"},
    {23, "519 PzJgr Bn"},
    {24, "506 Pz Bn"},
    {25, "655 Bridge"},
    {26, "2 Flak Regt"},
    {27, "3 Flak Regt"},
    {28, "4 Flak Regt"},
    {29, "17 VW Bde"},
    {30, "405 VAK"},
    {31, "902 StuG Bde"},
    {33, "980 Inf Regt"},
    {34, "981 Inf Regt"},
    {35, "982 Inf Regt"},
    {37, "751 Inf Regt"},
    {38, "752 Inf Regt"},
    {39, "753 Inf Regt"},
    {40, "4 VW Bde"},
    {41, "9 VW Bde"},
    {42, "388 VAK"},
    {43, "402 VAK"},
    {44, "SS VAK"},
    {45, "150 Pz Bde"},
    {47, "1SS Pz Regt"},
    {48, "1SS PzG Regt"},
    {49, "2SS PzG Regt"},
    {51, "12SS Pz Regt"},
    {52, "25SS PzG Regt"},
    {53, "26SS PzG Regt"},
    {55, "5 FJ Regt"},
    {56, "8 FJ Regt"},
    {57, "9 FJ Regt"},
    {59, "27 Inf Regt"},
    {60, "48 Inf Regt"},
    {61, "89 Inf Regt"},
    {63, "989 Inf Regt"},
    {64, "990 Inf Regt"},
    {65, "991 Inf Regt"},
    {67, "2SS Pz Regt"},
    {68, "3SS PzG Regt"},
    {69, "4SS PzG Regt"},
    {71, "9SS Pz Regt"},
    {72, "19SS PzG Regt"},
    {73, "20SS PzG Regt"},
    {74, "125 Pz Bn"},
    {75, "35 PzG Regt"},
    {76, "119 PzG Regt"},
    {78, "410 VAK"},
    {79, "999 Eng Bn"},
    {80, "16 VW Bde"},
    {81, "244 StuG Bde"},
    {82, "803 Eng Bn"},
    {84, "293 Inf Regt"},
    {85, "294 Inf Regt"},
    {86, "295 Inf Regt"},
    {88, "164 Inf Regt"},
    {89, "183 Inf Regt"},
    {90, "190 Inf Regt"},
    {91, "7 VW Bde"},
    {92, "401 VAK"},
    {93, "1 Flak Regt"},
    {94, "207 CAE Bn"},
    {96, "116 Pz Regt"},
    {97, "60 PzG Regt"},
    {98, "156 PzG Regt"},
    {100, "1128 Inf Regt"},
    {101, "1129 Inf Regt"},
    {102, "1130 Inf Regt"},
    {103, "15 VW Bde"},
    {104, "766 VAK"},
    {105, "182 Flak Regt"},
    {106, "600 Eng Bn"},
    {108, "3 Pz Regt"},
    {109, "2 PzG Regt"},
    {110, "304 PzG Regt"},
    {112, "130 Pz Regt"},
    {113, "901 PzG Regt"},
    {114, "902 PzG Regt"},
    {116, "39 Inf Regt"},
    {117, "77 Inf Regt"},
    {118, "78 Inf Regt"},
    {119, "80 Eng Bn"},
    {122, "660 VAK"},
    {123, "605 Eng Bn"},
    {124, "18 VW Bde"},
    {125, "406 VAK"},
    {126, "15 Flak Regt"},
    {128, "13 FJ Regt"},
    {129, "14 FJ Regt"},
    {130, "15 FJ Regt"},
    {132, "914 Inf Regt"},
    {133, "915 Inf Regt"},
    {134, "916 Inf Regt"},
    {135, "8 VW Bde"},
    {136, "408 VAK"},
    {138, "306 Inf Regt"},
    {139, "320 Inf Regt"},
    {140, "323 Inf Regt"},
    {142, "986 Inf Regt"},
    {143, "987 Inf Regt"},
    {144, "988 Inf Regt"},
    {145, "44 MG Bn"},
    {146, "999 Fes Bn"},
    {147, "15 Armee Supply"},
    {148, "6 Armee Supply (A)"},
    {149, "6 Armee Supply (B)"},
    {150, "5 Armee Supply (A)"},
    {151, "5 Armee Supply (B)"},
    {152, "7 Armee Supply"},
    {153, "German Garrison (1)"},
    {154, "German Garrison (2)"},
    {155, "FB Bde"},
    {156, "FG Bde"},
    {158, "10SS Pz Regt"},
    {159, "21SS PzG Regt"},
    {160, "22SS PzG Regt"},
    {162, "15 Pz Regt"},
    {163, "110 PzG Regt"},
    {164, "111 PzG Regt"},
    {166, "103 Pz Bn"},
    {167, "8 PzG Regt"},
    {168, "29 PzG Regt"},
    {170, "11SS Mtn Regt"},
    {171, "12SS Mtn Regt"},
    {173, "36 Inf Regt"},
    {174, "57 Inf Regt"},
    {175, "116 Inf Regt"},
    {177, "208 Inf Regt"},
    {178, "212 Inf Regt"},
    {179, "226 Inf Regt"},
    {181, "315 Inf Regt"},
    {182, "331 Inf Regt"},
    {183, "339 Inf Regt"},
    {185, "457 Inf Regt"},
    {186, "466 Inf Regt"},
    {187, "477 Inf Regt"},
    {188, "102 Recon"},
    {189, "357 Inf Regt"},
    {190, "358 Inf Regt"},
    {191, "359 Inf Regt"},
    {192, "2 Inf(F)"},
    {193, "354 Eng Bn"},
    {194, "1/12 Art"},
    {195, "17SS Pz Bn"},
    {196, "8SS PzG Regt"},
    {197, "29SS PzG Regt"},
    {201, "CCA/5"},
    {202, "CCB/5"},
    {203, "CCR/5"},
    {205, "526 Mech Bn"},
    {206, "825 TD Bn"},
    {207, "99 Nor Bn"},
    {208, "158 Eng Bn"},
    {209, "299 Eng Bn"},
    {210, "1278 Eng Bn"},
    {211, "51 Eng Bn"},
    {212, "202 Eng Bn"},
    {213, "254 Eng Bn"},
    {214, "296 Eng Bn"},
    {215, "1/5 Art"},
    {216, "2/5 Art"},
    {217, "3/5 Art"},
    {218, "4/5 Art"},
    {219, "5/5 Art"},
    {221, "16 Inf Regt"},
    {222, "18 Inf Regt"},
    {223, "26 Inf Regt"},
    {225, "9 Inf Regt"},
    {226, "23 Inf Regt"},
    {227, "38 Inf Regt"},
    {229, "39 Inf Regt"},
    {230, "47 Inf Regt"},
    {231, "60 Inf Regt"},
    {233, "393 Inf Regt"},
    {234, "394 Inf Regt"},
    {235, "395 Inf Regt"},
    {236, "740 Arm Bn"},
    {237, "750 Arm Bn"},
    {238, "774 Arm Bn"},
    {239, "4 Rec Bn"},
    {240, "24 Rec Bn"},
    {241, "29 Inf Regt"},
    {242, "509 Abn Bn"},
    {243, "1/7 Art"},
    {244, "2/7 Art"},
    {246, "CCA/2"},
    {247, "CCB/2"},
    {248, "CCR/2"},
    {250, "CCA/3"},
    {251, "CCB/3"},
    {252, "CCR/3"},
    {254, "289 Inf Regt"},
    {255, "290 Inf Regt"},
    {256, "291 Inf Regt"},
    {258, "329 Inf Regt"},
    {259, "330 Inf Regt"},
    {260, "331 Inf Regt"},
    {262, "333 Inf Regt"},
    {263, "334 Inf Regt"},
    {264, "335 Inf Regt"},
    {265, "517 Abn Regt"},
    {267, "CCA/7"},
    {268, "CCB/7"},
    {269, "CCR/7"},
    {271, "117 Inf Regt"},
    {272, "119 Inf Regt"},
    {273, "120 Inf Regt"},
    {275, "504 Abn Regt"},
    {276, "505 Abn Regt"},
    {277, "508 Abn Regt"},
    {278, "325 Gdr Regt"},
    {279, "V Corps Supply"},
    {280, "VII Corps Supply"},
    {281, "XVIII Corps Supply"},
    {282, "III Corps Supply"},
    {283, "VIII Corps Supply"},
    {284, "XII Corps Supply"},
    {285, "Allied Garrison (1)"},
    {286, "Allied Garrison (2)"},
    {287, "654 TD Bn"},
    {288, "249 Eng Bn"},
    {289, "737 Arm Bn"},
    {290, "6 Rec Bn"},
    {291, "28 Rec Bn"},
    {292, "602 TD Bn"},
    {293, "1/3 Art"},
    {295, "CCA/4"},
    {296, "CCB/4"},
    {297, "CCR/4"},
    {299, "CCA/6"},
    {300, "CCB/6"},
    {301, "CCR/6"},
    {303, "101 Inf Regt"},
    {304, "104 Inf Regt"},
    {305, "328 Inf Regt"},
    {307, "134 Inf Regt"},
    {308, "137 Inf Regt"},
    {309, "320 Inf Regt"},
    {310, "18 Rec Bn"},
    {311, "32 Rec Bn"},
    {312, "33 Eng Bn"},
    {313, "44 Eng Bn"},
    {314, "159 Eng Bn"},
    {315, "168 Eng Bn"},
    {316, "1/8 Art"},
    {317, "2/8 Art"},
    {318, "3/8 Art"},
    {320, "CCA/9"},
    {321, "CCB/9"},
    {322, "CCR/9"},
    {324, "CCA/11"},
    {325, "CCB/11"},
    {326, "CCR/11"},
    {328, "8 Inf Regt"},
    {329, "12 Inf Regt"},
    {330, "22 Inf Regt"},
    {332, "507 Abn Regt"},
    {333, "513 Abn Regt"},
    {334, "193 Gdr Regt"},
    {335, "194 Gdr Regt"},
    {337, "109 Inf Regt"},
    {338, "110 Inf Regt"},
    {339, "112 Inf Regt"},
    {341, "345 Inf Regt"},
    {342, "346 Inf Regt"},
    {343, "347 Inf Regt"},
    {345, "501 Abn Regt"},
    {346, "502 Abn Regt"},
    {347, "506 Abn Regt"},
    {348, "327 Gdr Regt"},
    {350, "422 Inf Regt"},
    {351, "423 Inf Regt"},
    {352, "424 Inf Regt"},
    {354, "CCA/10"},
    {355, "CCB/10"},
    {356, "CCR/10"},
    {358, "2 Inf Regt"},
    {359, "10 Inf Regt"},
    {360, "11 Inf Regt"},
    {362, "317 Inf Regt"},
    {363, "318 Inf Regt"},
    {364, "319 Inf Regt"},
    {365, "309 Inf Regt"},
    {366, "310 Inf Regt"},
    {367, "311 Inf Regt"},
    {368, "XXX Corps Supply"},
    {369, "160 Inf Bde"},
    {371, "53 Recon"},
    {372, "29 Arm Bde"},
    {373, "33 Arm Bde"},
    {374, "34 Arm Bde"},
    {375, "1/30 Art"},
    {376, "2/30 Art"},
    {377, "3/30 Art"},
    {379, "5 Arm Bde"},
    {380, "32 Arm Inf"},
    {381, "line #381"},
    {382, "3 Para Bde"},
    {383, "5 Para Bde"},
    {384, "6 AL Bde"},
    {386, "21 Inf Bde"},
    {387, "129 Inf Bde"},
    {388, "130 Inf Bde"},
    {390, "152 Inf Bde"},
    {391, "153 Inf Bde"},
    {392, "154 Inf Bde"},
    {394, "71 Inf Bde"},
    {395, "158 Inf Bde"},
    {397, "1055 Inf Regt"},
    {398, "1056 Inf Regt"},
    {399, "709 Arm Bn"},
    {400, "893 TD Bn"},
    {401, "741 Arm Bn"},
    {402, "644 TD Bn"},
    {403, "612 TD Bn"},
    {404, "803 TD Bn"},
    {405, "701 TD Bn"},
    {406, "502 SS VAK"},
};

// Every id of the table has a text; those without a unit read "#<id>".
struct DesignationTable {
    // Entries point either to literals in namedUnits or into numbered of this same object. A
    // copied table would still point into the old one's buffers, so the object has to stay where
    // it was built.
    std::array<const char*, unitDesignationCount> text{};
    // Eight characters hold '#', up to six digits and the closing zero, which leaves room for ids
    // up to 999999.
    char numbered[unitDesignationCount][8]{};
    DesignationTable() {
        // The numbered texts come first, so that every entry is set before the names are laid over
        // them. Id 3, which has no name, keeps "#3", while id 4 ends as "33 Pz Regt".
        for (int id = 0; id < unitDesignationCount; ++id) {
            std::snprintf(numbered[id], sizeof(numbered[id]), "#%d", id);
            text[static_cast<size_t>(id)] = numbered[id];
        }
        // This must follow the loop above, which would otherwise overwrite the names. If an id
        // stood in the list twice, the later text would win.
        for (const NamedUnit& n : namedUnits) text[static_cast<size_t>(n.id)] = n.text;
    }
};

const DesignationTable& designations() {
    // Built at the first call and kept until the program ends, so the pointers handed out by
    // unitNameOf stay valid and callers do not free them.
    static const DesignationTable table;
    return table;
}

// Indexed by class number, eight to a row: 0 is "Armour", 8 is "Infantry" and 15 is "Supply". The
// order is part of the data and must match the class numbers used by the callers.
constexpr const char* classNames[16] = {
    "Armour", "Tank Destroyer", "Mechanised", "Motorised", "Anti-Tank", "Recon", "Engineer", "Assault Engineer",
    "Infantry", "Mountain", "Airborne", "Glider", "Luftwaffe", "Artillery", "Rocket", "Supply",
};

// Stored one higher than the icon number, so that 0 can mean that the class has no symbol of its
// own. Class 1 holds 1 and gives icon 0; class 2 holds 3 and gives icon 2; class 15 holds 20 and
// gives icon 19.
constexpr uint8_t classIcons[16] = {0, 1, 3, 5, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr int iconOfNoSymbol = 71;

// Formation keys less 2000, in portrait order: the position, counted from 1, is the portrait
// number. Inserting or sorting entries would shift the portraits of all that follow, and the
// search loop in generalPortraitOf has the length 25 written out.
constexpr int16_t armyPortraitNumbers[25] = {2, 6, 14, 15, 16, 8, 17, 18, 19, 11, 20, 21, 22,
                                             13, 25, 27, 28, 29, 30, 32, 33, 34, 35, 37, 39};

// Indexed by divisionPortraitIndex. The values are the numbers 26 to 95, each used once, so they
// do not overlap the 1 to 25 that army keys give. Key 1001 has index 0 and portrait 26, key 1045
// has index 34 and portrait 61, and key 1036 has the last index, 69, and portrait 30.
constexpr uint8_t divisionPortraits[70] = {
    26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 50, 51,
    52, 53, 54, 56, 57, 58, 59, 60, 49, 55, 61, 62, 63, 64, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75,
    76, 77, 78, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 79, 65, 30};

// Division keys in the order of the portrait list: 1001-1034, 1045-1079, then 1036.
int divisionPortraitIndex(int key) {
    if (key >= 1001 && key <= 1034) return key - 1001;
    // The first range fills indexes 0 to 33, so this one starts at 34 and ends at 68 for key 1079.
    // Changing either range moves the entries behind it in divisionPortraits.
    if (key >= 1045 && key <= 1079) return 34 + (key - 1045);
    if (key == 1036) return 69;
    // Keys in the gap, such as 1035 or 1040, have no portrait. The caller must test for -1 before
    // indexing.
    return -1;
}

} // namespace

const char* unitNameOf(int id) {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index. An id outside the table gets a literal as well, so the result is never null.
    if (id < 0 || id >= unitDesignationCount) return "";
    return designations().text[static_cast<size_t>(id)];
}

const char* unitClassNameOf(int unitClass) {
    if (unitClass < 0 || unitClass >= 16) return "";
    return classNames[unitClass];
}

int unitClassIcon(int symbolClass) {
    // A class outside the array is treated like one without a symbol, so the caller gets a usable
    // icon number in both cases.
    if (symbolClass < 0 || symbolClass >= 16) return iconOfNoSymbol;
    const int stored = classIcons[symbolClass];
    // Undoes the offset of one in classIcons; 0 is caught first, or class 0 would give -1.
    return stored == 0 ? iconOfNoSymbol : stored - 1;
}

// Army keys lie above 2000 and are found by search; other keys go through the division ranges. In
// both branches 0 means that there is no portrait, which is why real numbers start at 1. Key 2000
// itself takes the division branch and ends as 0.
int generalPortraitOf(int formationKey) {
    if (formationKey > 2000) {
        for (int i = 0; i < 25; ++i) {
            // Key 2014 matches the third entry, 14, and gives portrait 3; key 2039 matches the
            // last and gives 25. A key not in the list, such as 2003, runs through the loop and
            // gets 0.
            if (2000 + armyPortraitNumbers[i] == formationKey) return i + 1;
        }
        return 0;
    }
    const int index = divisionPortraitIndex(formationKey);
    return index >= 0 ? divisionPortraits[index] : 0;
}

} // namespace tavik
