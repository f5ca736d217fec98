// Fog of war: the fog table, gradual loss of sight, the two fog settings, and that the
// result does not depend on which side this machine views.
#include <cstring>

#include <gtest/gtest.h>

#include "game/model/rules/fogOfWar.h"
#include "movement_support.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// An Axis unit in slot 2 at (10, 10) and a U.S. observer in slot 1 `distance` hexes north.
std::unique_ptr<GameModel> observed(int distance, unsigned level, int unitClass, int axisFogSetting) {
    auto model = plainMap(20, 20, 1);
    placeFixtureUnit(*model, 2, forceAxis, 10, 10);
    model->unit(2).unitClass = static_cast<uint8_t>(unitClass);
    model->unit(2).setHiddenLevel(level);
    if (distance >= 0) placeFixtureUnit(*model, 1, forceUS, 10, 10 - distance);
    model->state.axis.fogLevel = static_cast<int16_t>(axisFogSetting);
    return model;
}

TEST(FogOfWar, LevelsByDistanceAndSetting) {
    struct Case {
        const char* name;
        int distance;   // -1: no observer at all
        unsigned from;
        int unitClass;
        int setting;
        unsigned expected;
    };
    const Case cases[] = {
        {"unseen within 4 becomes 2", 4, 3, classInfantry, 0, 2},
        {"unseen next to an observer is seen", 1, 3, classInfantry, 0, 0},
        {"unseen on the same hex", 0, 3, classInfantry, 0, 0},
        {"at 3 a level-2 unit stays 2", 3, 2, classInfantry, 0, 2},
        {"at 3 a seen unit is 1", 3, 0, classInfantry, 0, 1},
        {"at 5 level 3 stays 3", 5, 3, classInfantry, 0, 3},
        {"sight is lost two levels at a time", 8, 0, classInfantry, 0, 2},
        {"no observer on the map", -1, 1, classInfantry, 0, 3},
        {"a supply unit at 2 drops to 3", 4, 3, classSupply, 0, 3},
        {"partial fog caps combat units at 2", 8, 2, classInfantry, 1, 2},
        {"partial fog leaves supply units hidden", 8, 3, classSupply, 1, 3},
        {"no fog shows everything", 8, 3, classInfantry, 2, 0},
        {"no fog shows supply units", 8, 3, classSupply, 2, 0},
    };
    for (const Case& c : cases) {
        auto model = observed(c.distance, c.from, c.unitClass, c.setting);
        updateFog(*model, 2);
        EXPECT_EQ(model->unit(2).hiddenLevel(), c.expected) << c.name;
    }
}

TEST(FogOfWar, EverySideIsSeenByTheOtherWhateverThisMachineViews) {
    auto model = plainMap(20, 20, 1);
    placeFixtureUnit(*model, 1, forceUS, 2, 2);
    placeFixtureUnit(*model, 2, forceAxis, 2, 6);        // 4 from the U.S. unit
    placeFixtureUnit(*model, 3, forceBritish, 15, 15);   // far from every Axis unit
    placeFixtureUnit(*model, 4, forceAxis, 2, 3);
    for (int slot = 1; slot <= 4; ++slot) model->unit(slot).setHiddenLevel(3);
    model->state.allied.fogLevel = 0;
    model->state.axis.fogLevel = 1;

    auto other = std::make_unique<GameModel>();
    std::memcpy(static_cast<void*>(other.get()), model.get(), sizeof(GameModel));
    model->state.viewingSide = sideAllied;
    model->state.viewingForce = forceUS;
    other->state.viewingSide = sideAxis;
    other->state.viewingForce = forceAxis;
    updateFog(*model, 0);
    updateFog(*other, 0);
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(model->unit(slot).forceWord, other->unit(slot).forceWord) << slot;
    }
    EXPECT_EQ(model->unit(1).hiddenLevel(), 0u);   // the Axis unit at (2, 3) is next to it
    EXPECT_EQ(model->unit(2).hiddenLevel(), 2u);   // partial fog: capped at 2 anyway
    EXPECT_EQ(model->unit(3).hiddenLevel(), 3u);
    EXPECT_EQ(model->unit(4).hiddenLevel(), 0u);
    // The display asks as its viewer: own units are always seen.
    EXPECT_EQ(hiddenLevelSeenBy(*model, 3, sideAllied), 0);
    EXPECT_EQ(hiddenLevelSeenBy(*model, 3, sideAxis), 3);
}

TEST(Occupancy, TopUnitIgnoresDisplayOptionsAndUnitsTheMoverMisses) {
    auto model = plainMap(20, 20, 1);
    model->state.sideToMove = sideAllied;
    placeFixtureUnit(*model, 5, forceUS, 4, 4);
    model->unit(5).unitClass = classInfantry;
    placeFixtureUnit(*model, 6, forceUS, 4, 4);
    model->unit(6).unitClass = classArmour;
    model->unit(6).setFlag(unitMoved, true);
    placeFixtureUnit(*model, 7, forceAxis, 8, 8);
    model->unit(7).setHiddenLevel(3);
    placeFixtureUnit(*model, 8, forceAxis, 8, 8);
    model->unit(8).setHiddenLevel(3);
    model->unit(8).unitClass = classArtillery;

    rebuildHexOccupancy(*model, false);
    EXPECT_EQ(model->cell(4, 4).topUnit(), 6u);   // armour before infantry
    EXPECT_EQ(model->cell(4, 4).unitsInHex(), 2u);
    EXPECT_EQ(model->cell(8, 8).topUnit(), 0u);   // the mover sees nobody there
    EXPECT_EQ(model->cell(8, 8).unitsInHex(), 2u);
    rebuildHexOccupancy(*model, true);
    EXPECT_EQ(model->cell(8, 8).topUnit(), 7u);   // infantry before artillery
    // The display may prefer units that have not moved; the rules' top stays.
    EXPECT_EQ(displayTopUnit(*model, 4, 4, sideAllied, preferNotMoved), 5);
    EXPECT_EQ(displayTopUnit(*model, 4, 4, sideAllied, preferClassOnly), 6);
    EXPECT_EQ(displayTopUnit(*model, 8, 8, sideAllied, preferClassOnly), 0);
    EXPECT_EQ(displayTopUnit(*model, 8, 8, sideAxis, preferClassOnly), 7);
    // Counts stop at 3.
    for (int slot = 10; slot < 14; ++slot) placeFixtureUnit(*model, slot, forceUS, 2, 2);
    recountHex(*model, 2, 2);
    EXPECT_EQ(model->cell(2, 2).unitsInHex(), 3u);
}

} // namespace
