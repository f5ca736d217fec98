// The fixed order-of-battle tables.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/model/records/lookupTables.h"

using namespace tavik;

// Spot values pin the unit name, unit class, class icon and general portrait lookups, including
// ids just outside the tables and ids that have no entry of their own. Names out of range are
// expected to be an empty string, not null.
TEST(LookupTables, UnitDesignations) {
    EXPECT_STREQ(unitNameOf(2), "341 StuG Bde");
    EXPECT_STREQ(unitNameOf(148), "6 Armee Supply (A)");
    EXPECT_STREQ(unitNameOf(381), "line #381");
    EXPECT_STREQ(unitNameOf(406), "502 SS VAK");
    EXPECT_STREQ(unitNameOf(0), "#0");
    EXPECT_STREQ(unitNameOf(396), "#396");
    EXPECT_STREQ(unitNameOf(407), "");
    EXPECT_STREQ(unitNameOf(-1), "");
    // Counts the ids whose name is just # and their own number, such as #396; "line #381" has text
    // before the # and is not counted.
    int numbered = 0;
    for (int id = 0; id < unitDesignationCount; ++id) {
        ASSERT_NE(unitNameOf(id)[0], '\0') << id;
        if (std::string(unitNameOf(id)) == "#" + std::to_string(id)) ++numbered;
    }
    EXPECT_EQ(numbered, 76);
}

TEST(LookupTables, ClassesIconsPortraits) {
    EXPECT_STREQ(unitClassNameOf(0), "Armour");
    EXPECT_STREQ(unitClassNameOf(7), "Assault Engineer");
    EXPECT_STREQ(unitClassNameOf(15), "Supply");
    EXPECT_STREQ(unitClassNameOf(16), "");
    EXPECT_EQ(unitClassIcon(0), 71) << "a stored 0 is the no-symbol icon";
    EXPECT_EQ(unitClassIcon(1), 0);
    EXPECT_EQ(unitClassIcon(2), 2);
    EXPECT_EQ(unitClassIcon(15), 19);
    // A class far out of range gets the same icon as the stored 0.
    EXPECT_EQ(unitClassIcon(200), 71);
    EXPECT_EQ(generalPortraitOf(2002), 1);
    EXPECT_EQ(generalPortraitOf(2039), 25);
    EXPECT_EQ(generalPortraitOf(2003), 0);
    EXPECT_EQ(generalPortraitOf(1001), 26);
    EXPECT_EQ(generalPortraitOf(1034), 55);
    EXPECT_EQ(generalPortraitOf(1045), 61);
    EXPECT_EQ(generalPortraitOf(1079), 65);
    EXPECT_EQ(generalPortraitOf(1036), 30);
    EXPECT_EQ(generalPortraitOf(1035), 0);
    EXPECT_EQ(generalPortraitOf(1044), 0);
    EXPECT_EQ(generalPortraitOf(0), 0);
}
