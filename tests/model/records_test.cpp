// Bit fields of the records: each field reads back what was written and touches no other bit.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/records.h"
#include "game/model/records/stagingModel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace tavik;

namespace {

// One row of the field table. The accessors hide behind std::function so that cells, schedule
// entries, weather entries and Greif points, which differ in type and size, can all go through one
// loop that sees only a 64-bit raw image and two masks.
struct FieldCase {
    std::string name;
    unsigned width;
    // Writes v into a record whose raw words start as `fill`, answers the value read back
    // and the raw words after the write.
    std::function<unsigned(uint64_t fill, unsigned v, uint64_t& rawAfter)> roundTrip;
    // Compared with the raw image in the low-to-high order that w() in allFields() uses: word n of
    // the record sits at bits 16n and up, which holds for a memcpy on a little-endian machine.
    uint64_t fieldMask;   // the raw bits the field owns
    uint64_t recordMask;  // the raw bits the record has (records under eight bytes)
};

// Record is named by the caller, while Get and Set are deduced from the lambdas passed in. Both
// are captured by value, because the finished case outlives this call.
template <typename Record, typename Get, typename Set>
FieldCase field(const char* name, unsigned width, uint64_t mask, Get get, Set set) {
    FieldCase c;
    c.name = name;
    c.width = width;
    c.fieldMask = mask;
    // Shifting a 64-bit value by 64 is undefined, so records of eight bytes or more take all ones
    // directly. A two-byte record gives (1 << 16) - 1 = 0xFFFF, so the part of the fill that never
    // reached the record is not expected back.
    c.recordMask = sizeof(Record) >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * sizeof(Record))) - 1;
    c.roundTrip = [get, set](uint64_t fill, unsigned v, uint64_t& rawAfter) {
        Record r{};
        // Copies at most eight bytes, so a short record is not overrun; whatever a longer record
        // holds beyond them stays zero from the initialisation above.
        std::memcpy(&r, &fill, sizeof(r) < 8 ? sizeof(r) : 8);
        set(r, v);
        const unsigned read = get(r);
        // A short record fills only the low bytes of rawAfter. Without this reset the upper bytes
        // would keep the caller's old value and fail the comparison against recordMask.
        rawAfter = 0;
        std::memcpy(&rawAfter, &r, sizeof(r) < 8 ? sizeof(r) : 8);
        return read;
    };
    return c;
}

// Cells are 16 bytes; the first eight hold every packed word but the flags.
std::vector<FieldCase> allFields() {
    std::vector<FieldCase> f;
    // Builds the mask of a field from its 16-bit word, its shift inside that word and its width.
    // For w(1, 6, 2): (1 << 2) - 1 = 3, shifted by 6 gives 0xC0, and moved up one word gives
    // 0xC00000.
    auto w = [](int word, unsigned shift, unsigned width) {
        return (((uint64_t{1} << width) - 1) << shift) << (16 * word);
    };
    f.push_back(field<mapCell>("terrainTile", 12, w(0, 0, 12), [](const mapCell& c) { return c.terrainTile(); }, [](mapCell& c, unsigned v) { c.setTerrainTile(v); }));
    f.push_back(field<mapCell>("terrainClass", 4, w(0, 12, 4), [](const mapCell& c) { return c.terrainClass(); }, [](mapCell& c, unsigned v) { c.setTerrainClass(v); }));
    f.push_back(field<mapCell>("roadLinks", 6, w(1, 0, 6), [](const mapCell& c) { return c.roadLinks(); }, [](mapCell& c, unsigned v) { c.setRoadLinks(v); }));
    f.push_back(field<mapCell>("roadClass", 2, w(1, 6, 2), [](const mapCell& c) { return c.roadClass(); }, [](mapCell& c, unsigned v) { c.setRoadClass(v); }));
    // The setter takes a bool, so the lambda passes only the low bit. With v != 0 instead, the
    // oversized value 2 would store 1, while the test expects 2 & 1 = 0.
    f.push_back(field<mapCell>("fortifiedLine", 1, w(1, 8, 1), [](const mapCell& c) { return unsigned(c.fortifiedLine()); }, [](mapCell& c, unsigned v) { c.setFortifiedLine((v & 1u) != 0); }));
    f.push_back(field<mapCell>("zoneOfControl", 4, w(1, 9, 4), [](const mapCell& c) { return c.zoneOfControl(); }, [](mapCell& c, unsigned v) { c.setZoneOfControl(v); }));
    // Side 0 is stored apart from the other five: it takes the top three bits of word 1, while
    // sides 1 to 5 share word 2.
    f.push_back(field<mapCell>("hexside 0", 3, w(1, 13, 3), [](const mapCell& c) { return c.hexsideFeature(0); }, [](mapCell& c, unsigned v) { c.setHexsideFeature(0, v); }));
    // Side d starts at bit 3 * (d - 1), so side 5 covers bits 12-14 and bit 15 of the word belongs
    // to no row here. d is captured by value because the lambdas run after the loop has ended.
    for (int d = 1; d <= 5; ++d) {
        f.push_back(field<mapCell>("hexside 1-5", 3, w(2, 3 * (d - 1), 3), [d](const mapCell& c) { return c.hexsideFeature(d); }, [d](mapCell& c, unsigned v) { c.setHexsideFeature(d, v); }));
    }
    // Nine bits can hold up to 511, more than the model accepts as a unit slot; the range test
    // further down stores 400 and 511 here to show that they are refused.
    f.push_back(field<mapCell>("topUnit", 9, w(3, 0, 9), [](const mapCell& c) { return c.topUnit(); }, [](mapCell& c, unsigned v) { c.setTopUnit(v); }));
    f.push_back(field<mapCell>("stackPicture", 4, w(3, 9, 4), [](const mapCell& c) { return c.stackPicture(); }, [](mapCell& c, unsigned v) { c.setStackPicture(v); }));
    // Completes word 3: 9 + 4 + 3 = 16 bits, so a spill from any of its three fields lands in a
    // neighbour or in another word and shows up in the raw comparison.
    f.push_back(field<mapCell>("owner", 3, w(3, 13, 3), [](const mapCell& c) { return c.owner(); }, [](mapCell& c, unsigned v) { c.setOwner(v); }));
    // scheduleEntry: four words, all within eight bytes.
    f.push_back(field<scheduleEntry>("schedule turn", 8, w(0, 0, 8), [](const scheduleEntry& s) { return s.turn(); }, [](scheduleEntry& s, unsigned v) { s.setTurn(v); }));
    f.push_back(field<scheduleEntry>("schedule force", 4, w(0, 8, 4), [](const scheduleEntry& s) { return s.force(); }, [](scheduleEntry& s, unsigned v) { s.setForce(v); }));
    f.push_back(field<scheduleEntry>("armourSteps", 4, w(0, 12, 4), [](const scheduleEntry& s) { return s.armourSteps(); }, [](scheduleEntry& s, unsigned v) { s.setArmourSteps(v); }));
    f.push_back(field<scheduleEntry>("infantrySteps", 8, w(1, 0, 8), [](const scheduleEntry& s) { return s.infantrySteps(); }, [](scheduleEntry& s, unsigned v) { s.setInfantrySteps(v); }));
    f.push_back(field<scheduleEntry>("supportLimit", 4, w(1, 12, 4), [](const scheduleEntry& s) { return s.supportLimit(); }, [](scheduleEntry& s, unsigned v) { s.setSupportLimit(v); }));
    f.push_back(field<scheduleEntry>("markerCount", 8, w(2, 0, 8), [](const scheduleEntry& s) { return s.markerCount(); }, [](scheduleEntry& s, unsigned v) { s.setMarkerCount(v); }));
    f.push_back(field<scheduleEntry>("combatAircraft", 4, w(2, 8, 4), [](const scheduleEntry& s) { return s.combatAircraft(); }, [](scheduleEntry& s, unsigned v) { s.setCombatAircraft(v); }));
    // This field is the whole word, so the oversized value 65536 must read back as 0 and leave the
    // three words below it alone.
    f.push_back(field<scheduleEntry>("supplyLevel", 16, w(3, 0, 16), [](const scheduleEntry& s) { return s.supplyLevel(); }, [](scheduleEntry& s, unsigned v) { s.setSupplyLevel(v); }));
    f.push_back(field<weatherEntry>("weather turn", 8, w(0, 0, 8), [](const weatherEntry& e) { return e.turn(); }, [](weatherEntry& e, unsigned v) { e.setTurn(v); }));
    // Bits 8-11 lie between the turn and the code and belong to neither row. They still count as
    // bits outside the field, so both setters must preserve them.
    f.push_back(field<weatherEntry>("weather code", 4, w(0, 12, 4), [](const weatherEntry& e) { return e.code(); }, [](weatherEntry& e, unsigned v) { e.setCode(v); }));
    f.push_back(field<greifPoint>("greif x", 6, w(0, 0, 6), [](const greifPoint& g) { return g.x(); }, [](greifPoint& g, unsigned v) { g.setX(v); }));
    f.push_back(field<greifPoint>("greif y", 6, w(0, 6, 6), [](const greifPoint& g) { return g.y(); }, [](greifPoint& g, unsigned v) { g.setY(v); }));
    f.push_back(field<greifPoint>("greif value", 4, w(0, 12, 4), [](const greifPoint& g) { return g.value(); }, [](greifPoint& g, unsigned v) { g.setValue(v); }));
    return f;
}

} // namespace

// Runs each field through three fills and five values. Every round trip starts from a new record,
// so no result depends on an earlier write.
TEST(RecordBits, EveryFieldReadsBackWithinItsOwnBits) {
    for (const FieldCase& c : allFields()) {
        SCOPED_TRACE(c.name);
        // A shift by 32 would be undefined for a 32-bit unsigned, hence the separate branch. A
        // width of 3 gives 8 - 1 = 7.
        const unsigned maxValue = c.width >= 32 ? 0xFFFFFFFFu : (1u << c.width) - 1u;
        // The zero fill exposes bits that a setter sets by mistake, the all-ones fill exposes bits
        // it clears by mistake, and the mixed pattern does some of both in one record.
        for (uint64_t fill : {uint64_t{0}, ~uint64_t{0}, uint64_t{0x5A5A5A5A5A5A5A5A}}) {
            // For a width of 4 the values are 0, 1, 15, 7 and 16. The last one is a single bit too
            // wide: it must be cut off to 0 and must not carry into the next field.
            for (unsigned v : {0u, 1u, maxValue, maxValue / 2, maxValue + 1}) {
                uint64_t after = 0;
                const unsigned read = c.roundTrip(fill, v, after);
                EXPECT_EQ(read, v & maxValue) << "value " << v;
                // Bits outside the field keep their old value.
                EXPECT_EQ(after & ~c.fieldMask, fill & ~c.fieldMask & c.recordMask) << "value " << v;
            }
        }
    }
}

// The words beyond the first eight bytes of a cell and the unit's bytes and force word.
TEST(RecordBits, CellDisplayWordsAndFlags) {
    mapCell c{};
    // Starting from all ones means that each setter has to clear its old bits before writing; a
    // setter that only ORs would read back its maximum.
    c.display = 0xFFFF;
    c.setOverlayMarker(31);
    c.setUnitsInHex(2);
    c.setHastyDefence(5);
    EXPECT_EQ(c.overlayMarker(), 31u);
    EXPECT_EQ(c.unitsInHex(), 2u);
    EXPECT_EQ(c.hastyDefence(), 5u);
    EXPECT_EQ(c.display & 0xE000, 0xE000) << "the reserved bits 13-15 stay";
    // The tile takes the low nine bits and 0xFE00 is the seven bits above them. Writing 0x1FF
    // therefore fills the word to 0xFFFF, and writing 0 must return exactly 0xFE00.
    c.plain = 0xFE00;
    c.setPlainTile(0x1FF);
    EXPECT_EQ(c.plain, 0xFFFF);
    c.setPlainTile(0);
    EXPECT_EQ(c.plain, 0xFE00);
    c.flags = 0;
    c.setFlag(cellUnderCityLabel, true);
    c.setFlag(cellAlliedArrival, true);
    // One flag is the highest bit of the 32-bit word and the other the lowest, so a setter working
    // in a narrower type would lose the first. Clearing the high one below must leave the low one
    // set.
    EXPECT_EQ(c.flags, 0x80000001u);
    c.setFlag(cellUnderCityLabel, false);
    EXPECT_EQ(c.flags, 1u);
}

TEST(RecordBits, UnitForceWordAndFlags) {
    // Pairs a bit field definition with the accessors that should use it. The masks come from
    // unitBits and not from literals as in allFields(), so this checks that accessors and
    // definitions agree, not at which bit a field sits.
    struct Case {
        const char* name;
        BitField bits;
        std::function<unsigned(const unitRecord&)> get;
        std::function<void(unitRecord&, unsigned)> set;
    };
    const Case cases[] = {
        {"force", unitBits::force, [](const unitRecord& u) { return u.force(); }, [](unitRecord& u, unsigned v) { u.setForce(v); }},
        {"stackGroup", unitBits::stackGroup, [](const unitRecord& u) { return u.stackGroup(); }, [](unitRecord& u, unsigned v) { u.setStackGroup(v); }},
        {"hiddenLevel", unitBits::hiddenLevel, [](const unitRecord& u) { return u.hiddenLevel(); }, [](unitRecord& u, unsigned v) { u.setHiddenLevel(v); }},
        {"withdrawn", unitBits::withdrawn, [](const unitRecord& u) { return unsigned(u.withdrawn()); }, [](unitRecord& u, unsigned v) { u.setWithdrawn(v != 0); }},
        {"eliminated", unitBits::eliminated, [](const unitRecord& u) { return unsigned(u.eliminated()); }, [](unitRecord& u, unsigned v) { u.setEliminated(v != 0); }},
        {"arrived", unitBits::arrived, [](const unitRecord& u) { return unsigned(u.arrived()); }, [](unitRecord& u, unsigned v) { u.setArrived(v != 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both extremes are needed: over 0 a stray set bit shows, over 0xFFFF a stray cleared one.
        for (uint16_t fill : {uint16_t{0}, uint16_t{0xFFFF}}) {
            unitRecord u{};
            u.forceWord = fill;
            c.set(u, c.bits.maxValue());
            EXPECT_EQ(c.get(u), c.bits.maxValue());
            EXPECT_EQ(u.forceWord & ~c.bits.mask(), fill & ~c.bits.mask());
            // Writing zero over the maximum proves that the setter clears the field first. With
            // the fill of 0xFFFF it also shows that the old bits do not survive.
            c.set(u, 0);
            EXPECT_EQ(c.get(u), 0u);
            EXPECT_EQ(u.forceWord & c.bits.mask(), 0u);
        }
    }
    unitRecord u{};
    u.setFlag(unitTruckSupplied, true);
    u.setFlag(unitOnMap, true);
    // Setting the second flag must keep the first, so both bits appear together in the word.
    EXPECT_EQ(u.flags, 0x4001);
    u.setForce(forceAxis);
    // The side is not set here; it follows from the force just written, and the next assignment
    // flips it.
    EXPECT_EQ(u.side(), sideAxis);
    u.setForce(forceBritish);
    EXPECT_EQ(u.side(), sideAllied);
    u.phasePoints = 5;
    u.reservePoints = 7;
    EXPECT_EQ(u.operationPoints(), 12);
    u.step = 7;   // a step beyond the table reads no strength instead of a neighbouring field
    EXPECT_EQ(u.attackAtStep(), 0);
}

TEST(RecordBits, SideOfForceAndDefaults) {
    EXPECT_EQ(sideOfForce(forceNone), sideNone);
    EXPECT_EQ(sideOfForce(forceUS), sideAllied);
    EXPECT_EQ(sideOfForce(forceBritish), sideAllied);
    EXPECT_EQ(sideOfForce(forceAxis), sideAxis);
    // A number that is no force answers sideNone, so callers get a defined side even for a value
    // that the bit field can hold but the game does not use.
    EXPECT_EQ(sideOfForce(7), sideNone);
    EXPECT_EQ(defaultGameOptions.counterChoice[0], 1);
    EXPECT_EQ(defaultGameOptions.musicVolume, 7);
    EXPECT_EQ(defaultGameOptions.musicOn, 1);
    weatherEntry w{};
    // 4095 is 0x0FFF: every bit below the weather code is set, but the code in bits 12-15 is 0, so
    // there is no weather. 4096 is code 1 with all else clear, which is enough.
    w.word = 4095;
    EXPECT_FALSE(w.hasWeather());
    w.word = 4096;
    EXPECT_TRUE(w.hasWeather());
}

// Fields wider than the tables they index are refused where a file supplies them.
TEST(ModelRanges, FixtureIsValidAndEachOversizedFieldIsRefused) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    char why[80];
    // The unspoiled fixture has to pass first; otherwise the refusals below could come from the
    // fixture itself and would prove nothing about the spoiled field.
    ASSERT_TRUE(checkModelRanges(*model, why, sizeof(why))) << why;

    // Each case makes its change on a copy of the valid model, so a refusal can be put down to
    // that change alone.
    struct Case {
        const char* name;
        std::function<void(GameModel&)> spoil;
    };
    // The values fit their storage but not their meaning: three bits can hold owner 5, and a Greif
    // y of 60 fits six bits although the last row is 54. Several rows sit just past an edge, such
    // as hex x 65 after the last column 64, or y 55.
    const Case cases[] = {
        {"top unit 400", [](GameModel& m) { m.cell(3, 3).setTopUnit(400); }},
        {"top unit 511", [](GameModel& m) { m.cell(64, 54).setTopUnit(511); }},
        {"owner 5", [](GameModel& m) { m.cell(2, 2).setOwner(5); }},
        {"hexside 7", [](GameModel& m) { m.cell(2, 2).setHexsideFeature(4, 7); }},
        {"unit hex x 65", [](GameModel& m) { m.unit(1).hexX = 65; }},
        {"unit hex y 200", [](GameModel& m) { m.unit(1).hexY = 200; }},
        {"unit destination", [](GameModel& m) { m.unit(2).destX = 99; }},
        {"unit force 5", [](GameModel& m) { m.unit(3).setForce(5); }},
        {"movement class 5", [](GameModel& m) { m.unit(3).moveClass = 5; }},
        {"unit class 17", [](GameModel& m) { m.unit(4).unitClass = 17; }},
        {"city hex x -1", [](GameModel& m) { m.cities[1].hexX = -1; }},
        {"city hex y 55", [](GameModel& m) { m.cities[2].hexY = 55; }},
        {"city label", [](GameModel& m) { m.cities[2].labelX = 300; }},
        {"entry point", [](GameModel& m) { m.entryPoints[0].entryY = 70; }},
        {"weather code 4", [](GameModel& m) { m.block.weather[3].setCode(4); }},
        {"weather code 15", [](GameModel& m) { m.block.weather[69].setCode(15); }},
        {"Greif y 60", [](GameModel& m) { m.block.greifPoints[0].setX(3); m.block.greifPoints[0].setY(60); }},
        {"schedule force 9", [](GameModel& m) { m.block.schedule[0].setForce(9); }},
        {"script force", [](GameModel& m) { m.block.script[0].force = 4; }},
        {"army force", [](GameModel& m) { m.block.armies[0].force = 4; }},
        {"turn 71", [](GameModel& m) { m.state.turn = 71; }},
        {"force to move 4", [](GameModel& m) { m.state.forceToMove = 4; }},
        {"air slot state", [](GameModel& m) { m.state.airSlots[1] = 4; }},
        {"Greif hex", [](GameModel& m) { m.state.greifHexes[2].x = 65; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps the changes from piling up; on a shared model every case
        // after the first would be refused for the first one's reason.
        auto spoiled = std::make_unique<GameModel>(*model);
        c.spoil(*spoiled);
        EXPECT_FALSE(checkModelRanges(*spoiled, why, sizeof(why)));
        EXPECT_NE(why[0], '\0');
    }
    // A Greif point at the grid's last hex is still valid.
    model->block.greifPoints[5].setX(64);
    model->block.greifPoints[5].setY(54);
    // The reason buffer is optional: a null pointer with size 0 is accepted when only the verdict
    // matters.
    EXPECT_TRUE(checkModelRanges(*model, nullptr, 0));
}

// A hex counts as on the map only when it has terrain and lies inside the play area. The test
// breaks one condition at a time: (5, 5) loses its terrain, and (62, 5) gets terrain outside the
// area.
TEST(ModelRanges, TileZeroIsOffTheMapEvenInsideThePlayArea) {
    auto model = std::make_unique<GameModel>();
    buildFixtureModel(*model);
    EXPECT_TRUE(isOnMap(*model, 5, 5));
    model->cell(5, 5).setTerrainTile(0);
    EXPECT_FALSE(isOnMap(*model, 5, 5));
    EXPECT_FALSE(isOnMap(*model, 30, 30)) << "a play-area hex without terrain";
    model->cell(62, 5).setTerrainTile(3);
    EXPECT_FALSE(isOnMap(*model, 62, 5)) << "terrain outside the play area";
}

TEST(RecordBits, HistoryEntriesAndContestedOwners) {
    // 61 and 49 need six bits each and 3 needs two, so this entry uses 14 bits, with values near
    // the top of each part to show any overlap.
    const uint16_t word = historyEntry(61, 49, 3);
    EXPECT_EQ(historyX(word), 61u);
    EXPECT_EQ(historyY(word), 49u);
    EXPECT_EQ(historyLevel(word), 3u);
    EXPECT_EQ(word & 0xC000, 0) << "bits 14-15 stay clear";

    auto model = std::make_unique<GameModel>();
    model->clear();
    // The answer for a contested hex depends on whose move it is, so the side to move must be set
    // before asking. Changing it below gives the same hex to the other side.
    model->state.sideToMove = sideAxis;
    EXPECT_TRUE(model->ownerIsSide(sideContested, sideAxis)) << "contested counts as held by the mover";
    EXPECT_FALSE(model->ownerIsSide(sideContested, sideAllied));
    EXPECT_TRUE(model->ownerIsSide(sideAllied, sideAllied));
    EXPECT_FALSE(model->ownerIsSide(sideNone, sideAllied));
    model->state.sideToMove = sideAllied;
    EXPECT_TRUE(model->ownerIsSide(sideContested, sideAllied));
}

// The copy a load builds in: the thread's kept model is handed out again, each time holding
// exactly the live model it was taken from (nothing an earlier load wrote into it), a copy
// taken while another is held is a separate model, and between loads the kept model is
// poisoned, so a pointer kept past its load still fails under AddressSanitizer.
TEST(StagingModel, HoldsItsLiveModelWholeAndOneInsideAnotherIsSeparate) {
    auto first = std::make_unique<GameModel>();
    buildFixtureModel(*first);
    auto second = std::make_unique<GameModel>();
    second->clear();
    second->state.turn = 5;
    // Declared outside the block because the address is compared again after the staging object
    // that handed it out is gone.
    const GameModel* kept = nullptr;
    {
        StagingModel staging(*first);
        kept = &*staging;
        // Compares every byte, padding included, so a copy that only matches member by member
        // could still fail here.
        EXPECT_EQ(std::memcmp(static_cast<const void*>(kept), static_cast<const void*>(first.get()), sizeof(GameModel)), 0);
        // What a load read and then refused.
        staging->state.turn = 9;
        // These two writes leave the kept model different from both live models. If a later
        // staging copy reused it without refilling it, they would show.
        staging->unit(3).hexX = 40;
        {
            // Taken while the outer copy is still held, so it must not be given the same storage;
            // its write of turn 7 would otherwise replace the outer turn 9 checked after this
            // block.
            StagingModel inner(*second);
            EXPECT_NE(&*inner, kept);
            EXPECT_EQ(std::memcmp(static_cast<const void*>(&*inner), static_cast<const void*>(second.get()), sizeof(GameModel)), 0);
            inner->state.turn = 7;
        }
        EXPECT_EQ(staging->state.turn, 9);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Only the address is formed and asked about. Reading the value through kept at this point
    // would itself be reported.
    EXPECT_TRUE(__asan_address_is_poisoned(&kept->state.turn));
#endif
    StagingModel again(*second);
    EXPECT_EQ(&*again, kept);
    // Compared with the second model although the storage last held a copy of the first, so the
    // turn 9 and hex 40 written above must be gone.
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&*again), static_cast<const void*>(second.get()), sizeof(GameModel)), 0);
}
