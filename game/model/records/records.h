/*
 * Holds the plain data that the game's rules, its files and its messages have in common: codes,
 * table sizes, and structs whose layout is pinned by compile-time assertions. Packed words are
 * reached through accessors that hand a BitField constant to getBits or setBits, so shifts and
 * masks are written in one place. Stored codes are turned into meaning by small helpers such as
 * sideOfForce, setupOf and tallyOf, which expect either a force or a side and not the other. The
 * larger blocks are arrays of the smaller records, so a change to one record's size or to a table
 * count moves everything stored after it.
 */
#pragma once
// The game's records, laid out byte for byte as the map, order-of-battle, scenario and save
// files store them: little-endian, packed, 16-bit words. The structs use only naturally
// aligned members, so the offsets asserted below hold without any packing pragma, and a
// record can be copied to or from a file buffer whole. Packed bit fields are 16-bit words
// read and written through masks: C++ bitfields have no defined layout.
#include <bit>
#include <cstddef>
#include <cstdint>

// Records are copied to and from buffers without converting single fields. On a big-endian machine
// each 16-bit word would come out with its two bytes swapped, so the build stops here instead.
static_assert(std::endian::native == std::endian::little,
              "records are kept in memory in their little-endian file layout");

namespace tavik {

// ---- enumerations -------------------------------------------------------------------------

enum gameForce : int16_t { forceNone = 0, forceUS = 1, forceBritish = 2, forceAxis = 3 };
// Sides and forces are numbered differently: 2 is the Axis as a side but the British as a force,
// and the Axis force is 3. Convert with sideOfForce before comparing the two.
enum gameSide : int16_t { sideNone = 0, sideAllied = 1, sideAxis = 2, sideContested = 3 };
// The code is kept as a plain int16_t in sideSetup::controller, so the compiler does not stop
// other numbers from being stored there.
enum controllerCode : int16_t { controllerHuman = 0, controllerComputer = 1, controllerHelp1 = 2, controllerHelp2 = 3 };
// The numbers are stored in records and listed in armouredClasses and footClasses, so they can't
// be renumbered. Classes 13 to 16 (artillery, rocket, supply, garrison marker) are in neither of
// those lists.
enum unitClass : uint8_t {
    classArmour = 0, classTankDestroyer = 1, classMechanised = 2, classMotorised = 3,
    classAntiTank = 4, classRecon = 5, classEngineer = 6, classAssaultEngineer = 7,
    classInfantry = 8, classMountain = 9, classAirborne = 10, classGlider = 11,
    classLuftwaffe = 12, classArtillery = 13, classRocket = 14, classSupply = 15,
    classGarrisonMarker = 16
};
// In a weatherEntry the code sits in the top four bits. Overcast on turn 5 is stored as 0x2005:
// code 2, turn 5.
enum weatherCode : uint8_t { weatherNone = 0, weatherClear = 1, weatherOvercast = 2, weatherBleak = 3 };
// Directions run clockwise from north, so the opposite of d is (d + 3) % 6: NE (1) gives SW (4),
// and NW (5) gives SE (2). Road link bits and hexside fields use this numbering.
enum hexDirection : int { dirN = 0, dirNE = 1, dirSE = 2, dirS = 3, dirSW = 4, dirNW = 5 };
// hexsideFeature: 0 none; 1-3 crossings a road may bridge (2, 3 the two river classes);
// 4 and 5 are features 2 and 3 with the bridge blown.
enum hexsideFeature : uint8_t { hexsideNone = 0, hexsideCrossing = 1, hexsideRiver = 2, hexsideMajorRiver = 3,
                                // The blown form of a river is its standing form plus 2: 2 becomes
                                // 4 and 3 becomes 5. Feature 1 has no blown form. All values fit
                                // the three bits that a hexside has in the mapCell.
                                hexsideRiverBlown = 4, hexsideMajorRiverBlown = 5 };
// A river of either size, its bridge standing or blown.
constexpr bool isRiverFeature(unsigned f) { return f >= hexsideRiver && f <= hexsideMajorRiverBlown; }

// Forces move Axis, U.S., British in every turn.
inline constexpr int16_t forceOrder[3] = {forceAxis, forceUS, forceBritish};
// Side of a force, indexed by force.
inline constexpr int16_t sideOfForceTable[4] = {sideNone, sideAllied, sideAllied, sideAxis};
// The range check matters because the force field of a unit is three bits wide and can hold 4 to
// 7, which would index past the four-entry table. Such values, and negative ones, give sideNone.
inline constexpr int16_t sideOfForce(int force) { return force >= 0 && force <= 3 ? sideOfForceTable[force] : static_cast<int16_t>(sideNone); }
// Classes that take armour and infantry replacements, each ended by -1 as stored.
inline constexpr int16_t armouredClasses[] = {0, 1, 2, 3, 5, -1};
// The list ends with -1 because 0 is itself a class (armour). A loop over either list has to stop
// at the -1 and not treat it as a class.
inline constexpr int16_t footClasses[] = {4, 6, 7, 8, 9, 10, 11, 12, -1};

// ---- table sizes ---------------------------------------------------------------------------

inline constexpr int mapColumns = 65;       // x 0-64
// The highest row and column fit in six bits as far as rows go (54), but column 64 does not.
// Packed six-bit coordinates can therefore hold any column up to 63, which covers the play area.
inline constexpr int mapRows = 55;          // y 0-54
// 65 x 55 gives 3,575 cells; at 16 bytes for each mapCell the whole map takes 57,200 bytes.
inline constexpr int mapCells = mapColumns * mapRows;
// The play area is smaller than the array and starts at 1, which leaves a border of cells on every
// side. A step of one from any playable hex therefore still lands inside the array, and coordinate
// 0 is free to mean "no hex".
inline constexpr int playMinX = 1, playMaxX = 61, playMinY = 1, playMaxY = 49;
// This count also sizes the city table at the start of victoryBlock, so changing it shifts every
// later member of that block.
inline constexpr int cityCount = 100;
inline constexpr int entryPointCount = 30;
inline constexpr int armyCount = 30;
inline constexpr int divisionCount = 100;
// Units are held in slots 0-399. The highest slot number needs nine bits, the width of the
// top-unit field of a mapCell.
inline constexpr int unitCount = 400;
inline constexpr int scheduleCount = 210;
// Sizes the weather table of the saved block, both score histories and the turn history. Another
// value changes the layout of all of them.
inline constexpr int maxTurns = 70;
inline constexpr int scriptElementCount = 400;
inline constexpr int greifPointCount = 40;
inline constexpr int airMarkerSlots = 4;
inline constexpr int greifMarkerSlots = 3;
// The unit count of a mapCell has two bits and so can hold 3 at most. The three-entry unit arrays
// in moveOrder and bridgeOrder are written with a literal 3 and do not follow this constant.
inline constexpr int maxStack = 3;

// ---- bit fields of 16-bit words ------------------------------------------------------------

struct BitField {
    // Counted from the least significant bit. The sum of shift and width has to stay within the
    // word the field belongs to, since setBits drops whatever lies above it.
    uint8_t shift;
    uint8_t width;
    // The mask covers the field in its place in the word. For shift 6 and width 2 it is 3 << 6, or
    // 0xC0. The width must stay below 32, because shifting a 32-bit 1 by 32 is undefined.
    constexpr uint32_t mask() const { return ((1u << width) - 1u) << shift; }
    // Largest value the field can hold, which is also the mask of the field once it has been
    // shifted down to bit 0: width 4 gives 15.
    constexpr uint32_t maxValue() const { return (1u << width) - 1u; }
};

// Shifts the field down to bit 0 and cuts off what lies above. With the word 0x3045, the field {0,
// 12} gives 0x045 (69) and the field {12, 4} gives 3.
template <typename Word>
constexpr unsigned getBits(Word word, BitField f) {
    // Widening first makes the shift work on an unsigned value. If Word is signed and negative,
    // the copies of the sign bit land above the field and the mask removes them.
    return (static_cast<uint32_t>(word) >> f.shift) & f.maxValue();
}
// Replaces one field and leaves the other bits of the word as they were. A value too large for the
// field is cut to its low bits without notice: 5 written to a two-bit field is stored as 1, so
// callers have to check ranges themselves.
template <typename Word>
constexpr void setBits(Word& word, BitField f, unsigned value) {
    // The old field is cleared before the new value is merged in; without that, old and new bits
    // would mix. Masking the value before the shift keeps an oversized one out of the neighbouring
    // fields.
    word = static_cast<Word>((static_cast<uint32_t>(word) & ~f.mask()) | ((value & f.maxValue()) << f.shift));
}

// ---- mapCell -------------------------------------------------------------------------------

namespace cellBits {
inline constexpr BitField terrainTile{0, 12};    // word 0
inline constexpr BitField terrainClass{12, 4};
inline constexpr BitField roadLinks{0, 6};       // word 2
inline constexpr BitField roadClass{6, 2};
inline constexpr BitField fortifiedLine{8, 1};
inline constexpr BitField zoneOfControl{9, 4};
// Five hexsides of three bits fill 15 of the 16 bits of word 4, so the sixth does not fit there.
// Direction 0 is therefore kept in the top three bits of the roads word.
inline constexpr BitField hexside0{13, 3};
// Covers all five hexsides at once. Single directions are read through hexsideFeature, which
// builds a three-bit field at 3(d-1); direction 4, for example, lies at bit 9.
inline constexpr BitField hexsides1to5{0, 15};   // word 4: direction d at 3(d-1)
// Nine bits hold 0 to 511, enough for any of the 400 unit slots.
inline constexpr BitField topUnit{0, 9};         // word 6
inline constexpr BitField stackPicture{9, 4};
inline constexpr BitField owner{13, 3};
inline constexpr BitField overlayMarker{0, 8};   // word 8
inline constexpr BitField unitsInHex{8, 2};
inline constexpr BitField hastyDefence{10, 3};
inline constexpr BitField plainTile{0, 9};       // word 10
} // namespace cellBits

// Flags of the mapCell (offset 12).
enum cellFlag : uint32_t {
    // Bits 1, 9, 10, 11 and 13 have no name here. setFlag changes only the bits it is given, so
    // these keep whatever value the record was loaded with.
    cellAlliedArrival = 1u << 0,
    cellAxisArrival = 1u << 2,
    cellHighlighted = 1u << 3,
    cellSelectedStack = 1u << 4,
    cellAssaultTarget = 1u << 5,
    cellShaded = 1u << 6,
    cellEntryHex = 1u << 7,
    cellFrontLine = 1u << 8,
    cellRedraw = 1u << 12,
    cellLightCombat = 1u << 14,
    cellHeavyCombat = 1u << 15,
    cellAlliedWeakDefended = 1u << 16,
    cellAlliedStrongDefended = 1u << 17,
    cellAxisWeakDefended = 1u << 18,
    cellAxisStrongDefended = 1u << 19,
    // For both the resupply and the penalty marks, phase 2 has the lower bit and phase 1 the
    // higher one, so the bit can't be found by adding the phase number to a base.
    cellResupplyPhase2 = 1u << 20,
    cellResupplyPhase1 = 1u << 21,
    cellPenaltyPhase2 = 1u << 22,
    cellPenaltyPhase1 = 1u << 23,
    cellBlownBridgeEnd = 1u << 24,
    // The bit for force f is 24 + f: 25 for U.S., 26 for British, 27 for Axis.
    cellSupplyRangeForce1 = 1u << 25,
    cellSupplyRangeForce2 = 1u << 26,
    cellSupplyRangeForce3 = 1u << 27,
    cellGreifMarker = 1u << 28,
    cellAirMarker = 1u << 29,
    cellEncircled = 1u << 30,
    // This value needs the unsigned 32-bit underlying type of the enumeration, as it does not fit
    // a signed 32-bit integer.
    cellUnderCityLabel = 1u << 31,
};

// Any of the four defended marks of either side.
inline constexpr uint32_t anyDefendedMark =
    cellAlliedWeakDefended | cellAlliedStrongDefended | cellAxisWeakDefended | cellAxisStrongDefended;

// One hex of the map in 16 bytes. The setters change this cell only; they do not keep related
// values in step, such as the top unit and the unit count, so code that moves a unit has to write
// each of them.
struct mapCell {
    uint16_t terrain;      // 0: tile, terrain class
    uint16_t roads;        // 2: road links and class, fortified line, zone of control, hexside 0
    uint16_t hexsides;     // 4: hexside features of directions 1-5
    uint16_t occupant;     // 6: top unit, stack picture, owner
    uint16_t display;      // 8: overlay marker, unit count, hasty defence
    uint16_t plain;        // 10: plain terrain tile
    uint32_t flags;        // 12

    unsigned terrainTile() const { return getBits(terrain, cellBits::terrainTile); }
    void setTerrainTile(unsigned v) { setBits(terrain, cellBits::terrainTile, v); }
    unsigned terrainClass() const { return getBits(terrain, cellBits::terrainClass); }
    void setTerrainClass(unsigned v) { setBits(terrain, cellBits::terrainClass, v); }
    unsigned roadLinks() const { return getBits(roads, cellBits::roadLinks); }
    void setRoadLinks(unsigned v) { setBits(roads, cellBits::roadLinks, v); }
    // The shift binds more tightly than the &, so this tests bit d of the six link bits. Links of
    // 9 (binary 001001) mean roads to the north (0) and south (3). The range check comes first, so
    // a bad direction gives false and not an invalid shift.
    bool hasRoadToward(int d) const { return d >= 0 && d < 6 && (roadLinks() >> d & 1u); }
    unsigned roadClass() const { return getBits(roads, cellBits::roadClass); }
    void setRoadClass(unsigned v) { setBits(roads, cellBits::roadClass, v); }
    bool fortifiedLine() const { return getBits(roads, cellBits::fortifiedLine) != 0; }
    void setFortifiedLine(bool v) { setBits(roads, cellBits::fortifiedLine, v ? 1u : 0u); }
    unsigned zoneOfControl() const { return getBits(roads, cellBits::zoneOfControl); }
    void setZoneOfControl(unsigned v) { setBits(roads, cellBits::zoneOfControl, v); }
    // Chooses the word by direction: 0 comes from the roads word, 1 to 5 from the hexsides word. A
    // direction outside 0-5 reads as 0, the same as a hexside without a feature.
    unsigned hexsideFeature(int d) const {
        if (d == 0) return getBits(roads, cellBits::hexside0);
        if (d < 1 || d > 5) return 0;
        return getBits(hexsides, BitField{static_cast<uint8_t>(3 * (d - 1)), 3});
    }
    // Mirrors hexsideFeature; a direction outside 0-5 changes nothing. The same hexside is also an
    // edge of the neighbouring cell, under the opposite direction, and that cell is not touched
    // here.
    void setHexsideFeature(int d, unsigned v) {
        if (d == 0) setBits(roads, cellBits::hexside0, v);
        else if (d >= 1 && d <= 5) setBits(hexsides, BitField{static_cast<uint8_t>(3 * (d - 1)), 3}, v);
    }
    unsigned topUnit() const { return getBits(occupant, cellBits::topUnit); }
    void setTopUnit(unsigned v) { setBits(occupant, cellBits::topUnit, v); }
    unsigned stackPicture() const { return getBits(occupant, cellBits::stackPicture); }
    void setStackPicture(unsigned v) { setBits(occupant, cellBits::stackPicture, v); }
    unsigned owner() const { return getBits(occupant, cellBits::owner); }
    void setOwner(unsigned v) { setBits(occupant, cellBits::owner, v); }
    unsigned overlayMarker() const { return getBits(display, cellBits::overlayMarker); }
    void setOverlayMarker(unsigned v) { setBits(display, cellBits::overlayMarker, v); }
    // Holds 0 to 3, which is exactly the range up to maxStack; a count of 4 would be stored as 0.
    unsigned unitsInHex() const { return getBits(display, cellBits::unitsInHex); }
    void setUnitsInHex(unsigned v) { setBits(display, cellBits::unitsInHex, v); }
    unsigned hastyDefence() const { return getBits(display, cellBits::hastyDefence); }
    void setHastyDefence(unsigned v) { setBits(display, cellBits::hastyDefence, v); }
    unsigned plainTile() const { return getBits(plain, cellBits::plainTile); }
    void setPlainTile(unsigned v) { setBits(plain, cellBits::plainTile, v); }
    // True when at least one of the given bits is set, not when all are. That is why
    // anyDefendedMark can be passed to ask for any of the four marks in one call.
    bool hasFlag(uint32_t f) const { return (flags & f) != 0; }
    // With a combined mask, all of its bits are set or cleared together. Clearing anyDefendedMark
    // thus removes the marks of both sides.
    void setFlag(uint32_t f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
};
// Six 16-bit words take 12 bytes, which puts the 32-bit flags on a multiple of four, so no padding
// is added. The accessors are not virtual and add nothing to the size.
static_assert(sizeof(mapCell) == 16);
static_assert(offsetof(mapCell, roads) == 2 && offsetof(mapCell, hexsides) == 4 && offsetof(mapCell, occupant) == 6);
static_assert(offsetof(mapCell, display) == 8 && offsetof(mapCell, plain) == 10 && offsetof(mapCell, flags) == 12);

// ---- unitRecord ----------------------------------------------------------------------------

enum unitFlag : uint16_t {
    unitOnMap = 0x0001,
    // Two bits under one name: hasFlag is true if either is set, and setFlag writes both. To tell
    // the two marks apart, mask the flags word directly.
    unitGroupMarks = 0x0006,
    unitVisited = 0x0008,
    unitFullSupply = 0x0010,
    unitInSupply = 0x0020,
    unitBritishHold = 0x0040,
    unitReady = 0x0080,
    unitUnused = 0x0100,
    unitInSupportRange = 0x0200,
    unitFullDefence = 0x0400,
    unitEntrenching = 0x0800,
    unitEntrenched = 0x1000,
    unitMoved = 0x2000,
    unitTruckSupplied = 0x4000,
    unitDefended = 0x8000,
};

namespace unitBits {
// The six fields use all 16 bits of the word (3 + 8 + 2 + 1 + 1 + 1), so there is no room for
// another.
inline constexpr BitField force{0, 3};           // force word
// Eight bits hold 0 to 255, fewer values than there are unit slots, so a slot number can't be kept
// here without loss.
inline constexpr BitField stackGroup{3, 8};
inline constexpr BitField hiddenLevel{11, 2};
inline constexpr BitField withdrawn{13, 1};
inline constexpr BitField eliminated{14, 1};
inline constexpr BitField arrived{15, 1};
} // namespace unitBits

// One unit in 42 bytes. Runs of single bytes are arranged so that each 16-bit member starts at an
// even offset; the reserved bytes are part of that arrangement and must stay when fields are
// renamed or added.
struct unitRecord {
    int16_t id;                   // 0
    uint8_t moveClass;            // 2
    uint8_t unitClass;            // 3
    uint8_t counterColour;        // 4
    uint8_t reserved5;            // 5
    uint8_t partlySpottedPicture; // 6
    uint8_t reserved7[3];         // 7
    // Division keys start at 1001 and army keys at 2001, so the size of the number shows which of
    // the two tables it refers to.
    int16_t formationKey;         // 10
    uint8_t symbol;               // 12
    uint8_t secondSymbol;         // 13
    // Indexed by the current step through attackAtStep. With values 6, 4 and 2, a unit at step 1
    // attacks with 4; at step 3 it attacks with 0, and the check there keeps the read out of the
    // defence bytes that follow.
    uint8_t attack[3];            // 14
    uint8_t defence[3];           // 17
    uint8_t artilleryRange;       // 20
    uint8_t bankedRefit;          // 21
    // operationPoints adds this to the reserve as an int, so two bytes of 200 give 400 and do not
    // wrap at 256.
    uint8_t phasePoints;          // 22
    uint8_t reservePoints;        // 23
    uint8_t allowancePhase;       // 24
    uint8_t allowanceReserve;     // 25
    uint8_t reserveDeficit;       // 26
    uint8_t reserved27;           // 27
    uint16_t flags;               // 28
    uint8_t supplyPathCost;       // 30
    // Coordinates are single bytes here but 16-bit or 32-bit integers in other records. A negative
    // value can't be stored; -1 would become 255.
    uint8_t hexX;                 // 31
    uint8_t hexY;                 // 32
    uint8_t destX;                // 33
    uint8_t destY;                // 34
    uint8_t arrivalCountdown;     // 35
    uint8_t step;                 // 36
    uint8_t highestStep;          // 37
    // Packs the force with the stack group, the hidden level and three state bits. Assigning the
    // whole word overwrites all of them, so single values should go through the setters.
    uint16_t forceWord;           // 38
    uint8_t aiGroup;              // 40
    uint8_t aiObjective;          // 41

    bool hasFlag(uint16_t f) const { return (flags & f) != 0; }
    // The operands are promoted to int, so ~f has its upper bits set. The cast brings the result
    // back to the 16 bits that are stored.
    void setFlag(uint16_t f, bool on) { flags = static_cast<uint16_t>(on ? (flags | f) : (flags & ~f)); }
    unsigned force() const { return getBits(forceWord, unitBits::force); }
    void setForce(unsigned v) { setBits(forceWord, unitBits::force, v); }
    unsigned stackGroup() const { return getBits(forceWord, unitBits::stackGroup); }
    void setStackGroup(unsigned v) { setBits(forceWord, unitBits::stackGroup, v); }
    unsigned hiddenLevel() const { return getBits(forceWord, unitBits::hiddenLevel); }
    void setHiddenLevel(unsigned v) { setBits(forceWord, unitBits::hiddenLevel, v); }
    bool withdrawn() const { return getBits(forceWord, unitBits::withdrawn) != 0; }
    void setWithdrawn(bool v) { setBits(forceWord, unitBits::withdrawn, v ? 1u : 0u); }
    bool eliminated() const { return getBits(forceWord, unitBits::eliminated) != 0; }
    void setEliminated(bool v) { setBits(forceWord, unitBits::eliminated, v ? 1u : 0u); }
    bool arrived() const { return getBits(forceWord, unitBits::arrived) != 0; }
    void setArrived(bool v) { setBits(forceWord, unitBits::arrived, v ? 1u : 0u); }
    // The side is worked out from the force on each call and is not stored, so the two can't
    // disagree. Force 3 gives side 2; a force field of 0 or 4 to 7 gives sideNone.
    int side() const { return sideOfForce(static_cast<int>(force())); }
    // What a move costs is paid from both pools: phase points first, then the reserve.
    int operationPoints() const { return phasePoints + reservePoints; }
    // Strength is read at the current step; a step beyond the table reads as 0.
    int attackAtStep() const { return step < 3 ? attack[step] : 0; }
    int defenceAtStep() const { return step < 3 ? defence[step] : 0; }
};
// The widest member has two bytes, so the struct is aligned to two, and an even 42 bytes lets
// units follow each other in an array without gaps.
static_assert(sizeof(unitRecord) == 42);
static_assert(offsetof(unitRecord, formationKey) == 10 && offsetof(unitRecord, symbol) == 12);
static_assert(offsetof(unitRecord, attack) == 14 && offsetof(unitRecord, defence) == 17);
static_assert(offsetof(unitRecord, artilleryRange) == 20 && offsetof(unitRecord, reserved27) == 27);
static_assert(offsetof(unitRecord, flags) == 28 && offsetof(unitRecord, supplyPathCost) == 30);
static_assert(offsetof(unitRecord, hexX) == 31 && offsetof(unitRecord, arrivalCountdown) == 35);
static_assert(offsetof(unitRecord, highestStep) == 37 && offsetof(unitRecord, forceWord) == 38);
static_assert(offsetof(unitRecord, aiGroup) == 40 && offsetof(unitRecord, aiObjective) == 41);

// ---- divisionRecord, armyRecord ------------------------------------------------------------

struct divisionRecord {
    // The key identifies the division; it is not its index in the division table.
    int16_t key;            // 0: 1001 and up
    int16_t iconX;          // 2
    int16_t iconY;          // 4
    uint8_t attackBonusAll; // 6: every member attacks together
    uint8_t defenceBonus;   // 7: every member within 2 hexes of another
    uint8_t attackBonusOnMap; // 8: all members on the map attack together
    // Starts at an odd offset, which is fine for characters. The two names fill 61 bytes from 9 to
    // 69, so the 16-bit member list begins at 70 without padding.
    char shortName[20];     // 9
    char longName[41];      // 29
    int16_t members[4];     // 70: unit ids
};
static_assert(sizeof(divisionRecord) == 78);
static_assert(offsetof(divisionRecord, attackBonusAll) == 6 && offsetof(divisionRecord, shortName) == 9);
static_assert(offsetof(divisionRecord, longName) == 29 && offsetof(divisionRecord, members) == 70);

struct armyRecord {
    uint8_t force;          // 0
    // Keeps the 16-bit key at an even offset. Without a named byte the compiler would insert one
    // anyway, but its content would then not be a member that can be read or kept.
    uint8_t reserved1;      // 1
    int16_t key;            // 2: 2001 + army number
    uint8_t icon;           // 4
    uint8_t reserved5;      // 5
    int16_t iconX;          // 6
    int16_t iconY;          // 8
    uint8_t reserved10[20]; // 10
    char shortName[30];     // 30
    char longName[50];      // 60
    // Forty 16-bit entries from offset 110 bring the record to 190 bytes.
    int16_t members[40];    // 110: unit ids
};
static_assert(sizeof(armyRecord) == 190);
static_assert(offsetof(armyRecord, key) == 2 && offsetof(armyRecord, iconX) == 6 && offsetof(armyRecord, reserved10) == 10);
static_assert(offsetof(armyRecord, shortName) == 30 && offsetof(armyRecord, longName) == 60 && offsetof(armyRecord, members) == 110);

// The order-of-battle picture in which the icon positions of armies and divisions lie: 24 x 24
// icons, each within a 30 x 30 frame, below a title strip 26 pixels high.
inline constexpr int orderOfBattleWidth = 584, orderOfBattleHeight = 226, orderOfBattleTitleHeight = 26;

// ---- cityRecord, entryPoint ----------------------------------------------------------------

enum cityFlag : uint16_t { citySupplies = 0x0001, cityHeldByAllies = 0x0004 };

// Label and hex are tested separately: labelX of 0 marks an unused slot, while used() looks at
// hexX. The hex test works because playable columns start at 1, so 0 can't be a real position.
struct cityRecord {
    int16_t reserved0;      // 0
    int16_t labelX;         // 2: 0 = unused slot
    int16_t labelY;         // 4
    uint16_t flags;         // 6
    int16_t hexX;           // 8
    int16_t hexY;           // 10
    char name[20];          // 12
    int16_t labelWidth;     // 32: measured by the map view, 0 = not yet
    uint8_t turnsHeld;      // 34: 0-15
    uint8_t reserved35;     // 35

    // A place takes part in the rules only when it stands on a hex.
    bool used() const { return hexX != 0; }
    bool hasFlag(uint16_t f) const { return (flags & f) != 0; }
    void setFlag(uint16_t f, bool on) { flags = static_cast<uint16_t>(on ? (flags | f) : (flags & ~f)); }
};
static_assert(sizeof(cityRecord) == 36);
static_assert(offsetof(cityRecord, flags) == 6 && offsetof(cityRecord, hexX) == 8 && offsetof(cityRecord, name) == 12);
static_assert(offsetof(cityRecord, labelWidth) == 32 && offsetof(cityRecord, turnsHeld) == 34);

// Keeps two positions: the hex that is marked and the hex through which units and supply pass.
// They may differ, so code must not use one for the other.
struct entryPoint {
    int16_t markX;          // 0: hex that gets flag bit 7 for its force
    int16_t markY;          // 2
    int16_t entryX;         // 4: reinforcements arrive and supply traces end here
    int16_t entryY;         // 6
    uint8_t force;          // 8: 0 = unused
    uint8_t reserved9[2];   // 9
    // Although it is only working data, it lies inside the 12 bytes and is copied with the record.
    // A trace should set it before relying on it.
    uint8_t traceMark;      // 11: scratch of the supply trace
};
static_assert(sizeof(entryPoint) == 12);
static_assert(offsetof(entryPoint, entryX) == 4 && offsetof(entryPoint, force) == 8 && offsetof(entryPoint, traceMark) == 11);

// ---- schedules, weather, script, Greif points ----------------------------------------------

namespace scheduleBits {
// Bits 8-11 of word 1 and bits 12-15 of word 2 belong to no field; the setters leave them alone.
inline constexpr BitField turn{0, 8};            // word 0
inline constexpr BitField force{8, 4};
// Armour steps have four bits and end at 15, while infantry steps have eight and reach 255.
// Setting 16 armour steps would store 0.
inline constexpr BitField armourSteps{12, 4};
inline constexpr BitField infantrySteps{0, 8};   // word 1
inline constexpr BitField supportLimit{12, 4};
inline constexpr BitField markerCount{0, 8};     // word 2
inline constexpr BitField combatAircraft{8, 4};
} // namespace scheduleBits

// What one force receives on one turn, packed into four words. Turn 12, force 3 and 2 armour steps
// make word 0 equal to 0x230C: 2 in the top four bits, then 3, then 12 in the low byte.
struct scheduleEntry {
    uint16_t word[4];       // word 3 is the supply level

    unsigned turn() const { return getBits(word[0], scheduleBits::turn); }
    void setTurn(unsigned v) { setBits(word[0], scheduleBits::turn, v); }
    unsigned force() const { return getBits(word[0], scheduleBits::force); }
    void setForce(unsigned v) { setBits(word[0], scheduleBits::force, v); }
    unsigned armourSteps() const { return getBits(word[0], scheduleBits::armourSteps); }
    void setArmourSteps(unsigned v) { setBits(word[0], scheduleBits::armourSteps, v); }
    unsigned infantrySteps() const { return getBits(word[1], scheduleBits::infantrySteps); }
    void setInfantrySteps(unsigned v) { setBits(word[1], scheduleBits::infantrySteps, v); }
    unsigned supportLimit() const { return getBits(word[1], scheduleBits::supportLimit); }
    void setSupportLimit(unsigned v) { setBits(word[1], scheduleBits::supportLimit, v); }
    unsigned markerCount() const { return getBits(word[2], scheduleBits::markerCount); }
    void setMarkerCount(unsigned v) { setBits(word[2], scheduleBits::markerCount, v); }
    unsigned combatAircraft() const { return getBits(word[2], scheduleBits::combatAircraft); }
    void setCombatAircraft(unsigned v) { setBits(word[2], scheduleBits::combatAircraft, v); }
    // Supply level takes the whole of word 3, so it needs no BitField; the setter keeps the low 16
    // bits of what it is given.
    unsigned supplyLevel() const { return word[3]; }
    void setSupplyLevel(unsigned v) { word[3] = static_cast<uint16_t>(v); }
};
static_assert(sizeof(scheduleEntry) == 8);

namespace weatherBits {
inline constexpr BitField turn{0, 8};
inline constexpr BitField code{12, 4};
} // namespace weatherBits

// The code starts at bit 12 and 1 << 12 is 4096, so hasWeather asks in effect whether the code is
// above 0. The word 0x1003 is clear weather on turn 3; 0x0003 has a turn but no weather.
struct weatherEntry {
    uint16_t word;

    unsigned turn() const { return getBits(word, weatherBits::turn); }
    void setTurn(unsigned v) { setBits(word, weatherBits::turn, v); }
    unsigned code() const { return getBits(word, weatherBits::code); }
    void setCode(unsigned v) { setBits(word, weatherBits::code, v); }
    // An entry below 4096 carries no weather.
    bool hasWeather() const { return word >= 4096; }
};
static_assert(sizeof(weatherEntry) == 2);

// Twelve words whose last ten change meaning with the type. A slot with force 0 is free whatever
// its other words hold, so test the force before reading the rest.
struct scriptElement {
    int16_t type;           // e0: 13-26
    int16_t force;          // e1: 0 = free slot
    int16_t value[10];      // e2-e11, by type
    // Maps element numbers to members: e(0) is the type, e(1) the force, and e(5) is value[3]. An
    // index outside 0-11 gives 0, which can't be told from a stored 0.
    int16_t e(int n) const { return n == 0 ? type : n == 1 ? force : (n >= 2 && n <= 11 ? value[n - 2] : 0); }
};
static_assert(sizeof(scriptElement) == 24);

namespace greifBits {
// The three fields fill the word. Six bits reach 63, enough for the highest playable column (61)
// and row (49).
inline constexpr BitField x{0, 6};
inline constexpr BitField y{6, 6};
inline constexpr BitField value{12, 4};
} // namespace greifBits

// A map position and a value in one word: x 20, y 30 and value 3 give 3 x 4096 + 30 x 64 + 20 =
// 14,228. Only a word that is zero as a whole counts as free, so freeing a point means clearing x,
// y and value together.
struct greifPoint {
    uint16_t word;          // 0 = free

    unsigned x() const { return getBits(word, greifBits::x); }
    void setX(unsigned v) { setBits(word, greifBits::x, v); }
    unsigned y() const { return getBits(word, greifBits::y); }
    void setY(unsigned v) { setBits(word, greifBits::y, v); }
    unsigned value() const { return getBits(word, greifBits::value); }
    void setValue(unsigned v) { setBits(word, greifBits::value, v); }
    bool isFree() const { return word == 0; }
};
static_assert(sizeof(greifPoint) == 2);

// ---- gameState -----------------------------------------------------------------------------

struct sideSetup {
    // The first of five words that exist once for each side; gameState holds the Allied set and
    // then the Axis set, and setupOf picks between them.
    int16_t controller;     // controllerCode
    int16_t fogLevel;       // how this side's units are seen by the other: 0 full fog, 1 partial, 2 none
    int16_t supplyBonus;    // 0-2
    int16_t replacementBonus;
    int16_t combatBonus;
};
static_assert(sizeof(sideSetup) == 10);

// The 32-bit members need offsets that are multiples of four, which governs where arrays of this
// type can stand in gameState.
struct hexPoint32 {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(hexPoint32) == 8);

// Slot states of the air and Greif markers.
enum markerSlotState : int16_t { slotUnavailable = 0, slotAvailable = 1, slotChosen = 2, slotPlaced = 3 };

// The state of the running game in 392 bytes. It contains 32-bit members, so its alignment is
// four, unlike the records built from 16-bit words; the reserved members hold the places that
// padding or unused bytes would take.
struct gameState {
    int16_t turn;                    // 0
    int16_t lastTurn;                // 2
    // A side number, whereas the next member is a force number. During the Axis phases the first
    // is 2 and the second 3.
    int16_t sideToMove;              // 4
    int16_t forceToMove;             // 6
    int16_t viewingSide;             // 8
    int16_t viewingForce;            // 10
    int16_t openingSide;             // 12
    // Names of 9 and 19 bytes run from offset 14 to 41, so the next 16-bit member starts at 42
    // without a gap. Changing either length breaks the asserted offsets.
    char scenarioName[9];            // 14
    char scenarioTitle[19];          // 23
    int16_t phaseFogLevel;           // 42
    sideSetup allied;                // 44
    sideSetup axis;                  // 54
    int16_t variableWeather;         // 64
    // With the sides numbered 1 and 2, the marker is 101 for the Allied and 102 for the Axis
    // player.
    int16_t emailMarker;             // 66: 0, or 100 + the side played from this copy
    int16_t weatherCode;             // 68
    // Brings viewBounds to offset 72, a multiple of four as its 32-bit values require.
    int16_t reserved70;              // 70
    int32_t viewBounds[4];           // 72: min column, min row, max column, max row
    int16_t airSlots[4];             // 88
    hexPoint32 airHexes[4];          // 96
    int16_t greifSlots[3];           // 128
    // Three slot words end at 134, which is not a multiple of four; this word moves the hexes that
    // follow to 136.
    int16_t reserved134;             // 134
    hexPoint32 greifHexes[3];        // 136
    int16_t lastSaveSlot;            // 160
    int16_t timeLimit;               // 162: minutes 0-15
    int16_t variableReinforcements;  // 164
    int16_t axisHeadStart;           // 166
    int16_t alliedHeadStart;         // 168
    uint8_t reserved170[8];          // 170
    // Four entries because the force number is the index: entry 0 belongs to forceNone and the
    // Axis entry is 3. Using the side number 2 for the Axis would read the British entry.
    int16_t combatAircraft[4];       // 178: by force
    int16_t supplyActions[4];        // 186
    int16_t infantryReplacements[4]; // 194
    int16_t armourReplacements[4];   // 202
    int16_t supportLimit[4];         // 210
    int16_t truckBonus[4];           // 218
    int16_t supplyLevel[4];          // 226
    int16_t releaseTurn[4];          // 234
    int16_t firstActiveTurn[4];      // 242
    int16_t airStrike[4];            // 250
    uint8_t alliedTextLock;          // 258
    uint8_t reserved259[9];          // 259
    uint8_t endOfGameShown;          // 268
    uint8_t startMonthCache;         // 269
    uint8_t reserved270[23];         // 270
    char alliedSideText[25];         // 293
    uint8_t axisTextLock;            // 318
    uint8_t reserved319[34];         // 319
    char axisSideText[23];           // 353
    int16_t reserved376;             // 376
    char gameFileName[14];           // 378

    // Every value except sideAxis selects the Allied setup, including sideNone and sideContested.
    // Pass a side, not a force: forceAxis is 3 and would return the Allied settings.
    sideSetup& setupOf(int side) { return side == sideAxis ? axis : allied; }
    const sideSetup& setupOf(int side) const { return side == sideAxis ? axis : allied; }
};
// The size and offsets below are what lets the block be copied whole. If one of these assertions
// fails after an edit, the edit has moved stored data.
static_assert(sizeof(gameState) == 392);
static_assert(offsetof(gameState, openingSide) == 12 && offsetof(gameState, scenarioName) == 14);
static_assert(offsetof(gameState, scenarioTitle) == 23 && offsetof(gameState, phaseFogLevel) == 42);
static_assert(offsetof(gameState, allied) == 44 && offsetof(gameState, axis) == 54);
static_assert(offsetof(gameState, variableWeather) == 64 && offsetof(gameState, weatherCode) == 68);
static_assert(offsetof(gameState, viewBounds) == 72 && offsetof(gameState, airSlots) == 88);
static_assert(offsetof(gameState, airHexes) == 96 && offsetof(gameState, greifSlots) == 128);
static_assert(offsetof(gameState, greifHexes) == 136 && offsetof(gameState, lastSaveSlot) == 160);
static_assert(offsetof(gameState, timeLimit) == 162 && offsetof(gameState, alliedHeadStart) == 168);
static_assert(offsetof(gameState, combatAircraft) == 178 && offsetof(gameState, supplyActions) == 186);
static_assert(offsetof(gameState, infantryReplacements) == 194 && offsetof(gameState, armourReplacements) == 202);
static_assert(offsetof(gameState, supportLimit) == 210 && offsetof(gameState, truckBonus) == 218);
static_assert(offsetof(gameState, supplyLevel) == 226 && offsetof(gameState, releaseTurn) == 234);
static_assert(offsetof(gameState, firstActiveTurn) == 242 && offsetof(gameState, airStrike) == 250);
static_assert(offsetof(gameState, alliedTextLock) == 258 && offsetof(gameState, endOfGameShown) == 268);
static_assert(offsetof(gameState, startMonthCache) == 269 && offsetof(gameState, alliedSideText) == 293);
static_assert(offsetof(gameState, axisTextLock) == 318 && offsetof(gameState, axisSideText) == 353);
static_assert(offsetof(gameState, reserved376) == 376 && offsetof(gameState, gameFileName) == 378);

// ---- victoryBlock, turnHistory -------------------------------------------------------------

struct cityVpRecord {
    // The numbers beside these members count 16-bit words, not bytes as in the records above. Word
    // 11, alliedGroup, is therefore asserted at byte 22.
    int16_t initialHolder;   // 0
    int16_t axisGroup;       // 1
    int16_t axisFirst[3];    // 2-4
    int16_t axisLast[3];     // 5-7
    int16_t axisPoints[3];   // 8-10
    int16_t alliedGroup;     // 11
    int16_t alliedFirst[3];  // 12-14
    int16_t alliedLast[3];   // 15-17
    int16_t alliedPoints[3]; // 18-20
    int16_t reserved21;      // 21
    int16_t axisAccumulated; // 22
    int16_t alliedAccumulated; // 23
    int16_t axisTurnsHeld;   // 24
    int16_t alliedTurnsHeld; // 25

    // The computer opponent's group of the city for a force (the Axis column for force 3).
    int16_t groupFor(int force) const { return force == forceAxis ? axisGroup : alliedGroup; }
};
static_assert(sizeof(cityVpRecord) == 52);
static_assert(offsetof(cityVpRecord, alliedGroup) == 22 && offsetof(cityVpRecord, axisAccumulated) == 44);

// A list of these ends at the first entry with turn 0. The table has 20 places and may be full, in
// which case there is no such entry, so a loop must also stop at the count.
struct withdrawalEntry {
    int16_t force;
    int16_t turn;            // 0 ends the list
    // These are positions in the unit table, whereas the member lists of divisions and armies hold
    // unit ids.
    int16_t units[6];        // unit slots
};
static_assert(sizeof(withdrawalEntry) == 16);

// The groups are stored in the order 3, 1, 2, 4. Choose the member by name; treating the entry as
// an array indexed by group number would pick the wrong value.
struct classVpEntry {
    int16_t group3;
    int16_t group1;
    int16_t group2;
    int16_t group4;
    int16_t reserved;
};
static_assert(sizeof(classVpEntry) == 10);

struct sideTally {
    int16_t word[20];
};
static_assert(sizeof(sideTally) == 40);

// Scores and the tables they come from, in 5,950 bytes. All members are built from 16-bit words or
// bytes, and the byte array has an even length, so nothing is padded.
struct victoryBlock {
    cityVpRecord cities[cityCount];       // 0
    withdrawalEntry withdrawals[20];      // 5,200
    int16_t reserved5520;                 // 5,520
    // Indexed directly by side, so Allied is 1, Axis is 2 and entry 0 stays empty. The tallies
    // below start at 0 for the Allies instead and are reached through tallyOf.
    classVpEntry classValues[3];          // 5,522: by side index, 0 unused
    uint8_t reserved5552[38];             // 5,552
    sideTally tallies[2];                 // 5,590: Allied, Axis
    int16_t alliedHistory[maxTurns];      // 5,670
    int16_t axisHistory[maxTurns];        // 5,810

    // Any side other than sideAxis gives the Allied tally. As with setupOf, a force number must be
    // converted first, because forceAxis (3) would select the Allies.
    sideTally& tallyOf(int side) { return tallies[side == sideAxis ? 1 : 0]; }
    const sideTally& tallyOf(int side) const { return tallies[side == sideAxis ? 1 : 0]; }
};
static_assert(sizeof(victoryBlock) == 5950);
static_assert(offsetof(victoryBlock, withdrawals) == 5200 && offsetof(victoryBlock, classValues) == 5522);
static_assert(offsetof(victoryBlock, tallies) == 5590 && offsetof(victoryBlock, alliedHistory) == 5670);
static_assert(offsetof(victoryBlock, axisHistory) == 5810);

// The words of one turn are 400 for units, 30 for defended hexes and 30 for combats. The three
// counts below have to add up to this number.
inline constexpr int historyWordsPerTurn = 460;
inline constexpr int historyUnitWords = 400;
inline constexpr int historyDefendedWords = 30;   // words 400-429
inline constexpr int historyCombatWords = 30;     // words 430-459

namespace historyBits {
// Bits 14 and 15 are not used by an entry.
inline constexpr BitField x{0, 6};
inline constexpr BitField y{6, 6};
inline constexpr BitField level{12, 2};
} // namespace historyBits

// A unit's entry of one turn: hex x, hex y and how well it was seen (0 = no entry).
constexpr unsigned historyX(uint16_t word) { return getBits(word, historyBits::x); }
constexpr unsigned historyY(uint16_t word) { return getBits(word, historyBits::y); }
constexpr unsigned historyLevel(uint16_t word) { return getBits(word, historyBits::level); }
// Packs a position and a level: x 20, y 30 and level 2 give 8,192 + 1,920 + 20 = 10,132.
// Coordinates above 63 and levels above 3 lose their upper bits. Level 0 means no entry, so a real
// sighting needs a level from 1 to 3.
constexpr uint16_t historyEntry(unsigned x, unsigned y, unsigned level) {
    // Starting from zero leaves the two unused top bits clear, so equal arguments give equal
    // words.
    uint16_t word = 0;
    setBits(word, historyBits::x, x);
    setBits(word, historyBits::y, y);
    setBits(word, historyBits::level, level);
    return word;
}

// The index for the Axis is 1 here, matching the first dimension of block, while gameSide has the
// Axis as 2. A side must be converted before it is used as recordedSide or as an index.
struct turnHistory {
    int16_t recordedSide;    // 1 Axis, 0 otherwise
    int16_t recordedTurn;
    int16_t viewedSide;      // what the history screen shows
    int16_t viewedTurn;
    // 2 x 70 x 460 words take 128,800 bytes, nearly the whole of the struct.
    uint16_t block[2][maxTurns][historyWordsPerTurn];   // 0: U.S. phases, 1: Axis phases
};
static_assert(sizeof(turnHistory) == 8 + 2 * 70 * 460 * 2);

// ---- message payload records ---------------------------------------------------------------

inline constexpr int maxPathSteps = 100;

// Describes a selected stack and the move planned for it in 148 bytes. The arrays units and moving
// share their index, so entry i of both concerns the same place in the stack and neither may be
// reordered alone.
struct moveOrder {
    int16_t units[3];         // 0: the stack in panel order
    int16_t moving[3];        // 6: moving units in the same slots
    int16_t hexX;             // 12
    int16_t hexY;             // 14
    int16_t force;            // 16
    int16_t reserved18;       // 18
    int16_t stepLimit;        // 20
    int16_t movementLeft;     // 22
    int16_t attackSum;        // 24
    int16_t defenceSum;       // 26
    int16_t moveClass;        // 28
    int16_t moveClassUnitClass; // 30
    int16_t clickKind;        // 32
    int16_t destX;            // 34
    int16_t destY;            // 36
    // Identifies what the stored path was planned for. If the destination or the moveClass differs
    // from this key, the path belongs to another plan.
    int16_t pathKey[3];       // 38: destination x, y and moveClass of the planned path
    int16_t pathLength;       // 44
    // Steps are numbered 1 to 6 because 0 ends the path, so they are not hexDirection values,
    // where 0 is north. With all 100 bytes used there is no room for the closing 0, and a reader
    // has to stop at the array size as well.
    uint8_t path[maxPathSteps]; // 46: directions 1-6, ended by 0
    uint8_t selectionActive;  // 146
    uint8_t reserved147;      // 147
};
static_assert(sizeof(moveOrder) == 148);
static_assert(offsetof(moveOrder, hexX) == 12 && offsetof(moveOrder, stepLimit) == 20);
static_assert(offsetof(moveOrder, destX) == 34 && offsetof(moveOrder, pathKey) == 38);
static_assert(offsetof(moveOrder, pathLength) == 44 && offsetof(moveOrder, path) == 46);
static_assert(offsetof(moveOrder, selectionActive) == 146);

inline constexpr int maxDefenders = 3;
// Equals six neighbouring hexes with maxStack units in each.
inline constexpr int maxAttackers = 18;
inline constexpr int maxSupporters = 18;

// Built from 16-bit words only, 126 in all, and the numbers beside the members count words. The
// arrays for defenders, attackers and supporters are parallel: entry i of the losses or of the
// part taken belongs to entry i of the matching unit list.
struct combatResult {
    int16_t attackerLosses;       // 0
    int16_t defenderLosses;       // 1
    int16_t defenderRetreats;     // 2
    int16_t targetX;              // 3
    int16_t targetY;              // 4
    int16_t column;               // 5
    int16_t firstDie;             // 6
    int16_t secondDie;            // 7
    int16_t defence;              // 8
    int16_t defenceDivisionBonus; // 9
    int16_t defenceEntrenchment;  // 10
    int16_t defenceNotFull;       // 11
    int16_t attackBase;           // 12
    int16_t attackDivisionBonus;  // 13
    int16_t attackRiverLoss;      // 14
    // Stored with 4 added, so a stored 4 means no shift, 6 means +2 and 1 means -3. Subtract 4
    // before adding it to another shift.
    int16_t directionShift;       // 15 (+4)
    int16_t supportCount;         // 16
    int16_t remainingShift;       // 17
    int16_t artilleryInRange;     // 18
    int16_t rolls;                // 19
    int16_t defenders[maxDefenders];        // 20-22
    int16_t defenderSteps[maxDefenders];    // 23-25
    int16_t defenderLossShare[maxDefenders]; // 26-28
    int16_t reserved29[3];        // 29-31
    int16_t noReadyDefender;      // 32
    int16_t aircraftSupport;      // 33
    int16_t airStrike;            // 34
    int16_t garrisonLost;         // 35
    int16_t attackers[maxAttackers];        // 36-53
    int16_t attackerLossShare[maxAttackers]; // 54-71
    int16_t attackerTakesPart[maxAttackers]; // 72-89
    int16_t supporters[maxSupporters];      // 90-107
    int16_t supporterTakesPart[maxSupporters]; // 108-125
};
static_assert(sizeof(combatResult) == 252);
// The asserted offsets are in bytes, twice the word numbers given above: defenders at word 20 are
// at byte 40, attackers at word 36 at byte 72.
static_assert(offsetof(combatResult, defenders) == 40 && offsetof(combatResult, defenderSteps) == 46);
static_assert(offsetof(combatResult, defenderLossShare) == 52 && offsetof(combatResult, noReadyDefender) == 64);
static_assert(offsetof(combatResult, attackers) == 72 && offsetof(combatResult, attackerLossShare) == 108);
static_assert(offsetof(combatResult, attackerTakesPart) == 144 && offsetof(combatResult, supporters) == 180);
static_assert(offsetof(combatResult, supporterTakesPart) == 216);

// The values are stored in phaseAction::kind and are not consecutive, so they do not suit a table
// indexed by kind without gaps.
enum phaseActionKind : uint8_t {
    actionAirMarker = 2,
    actionArmourReplacement = 3,
    actionGreifMarker = 9,
    actionInfantryReplacement = 10,
    actionSupply = 11,
};

// One action of a phase. The kind is kept as a plain byte, so code that reads it must be ready for
// a number that is not in phaseActionKind.
struct phaseAction {
    int16_t hexX;             // 0
    int16_t hexY;             // 2
    int16_t unit;             // 4
    uint8_t reserved6[4];     // 6
    uint8_t kind;             // 10: phaseActionKind
    uint8_t markerSlot;       // 11
    uint8_t fromComputer;     // 12
    uint8_t reserved13;       // 13
};
static_assert(sizeof(phaseAction) == 14);
static_assert(offsetof(phaseAction, kind) == 10 && offsetof(phaseAction, fromComputer) == 12);

// Gives the position of the stack and its target, with up to three units. The rolls are part of
// the order and share the slot index with units, so whoever applies it can use the stored numbers
// without rolling again.
struct bridgeOrder {
    int16_t stackX;           // 0
    int16_t stackY;           // 2
    int16_t targetX;          // 4
    int16_t targetY;          // 6
    int16_t fromComputer;     // 8
    int16_t units[3];         // 10
    int16_t rolls[3];         // 16: blowing: one roll 1-100 per unit slot; building: 0
};
static_assert(sizeof(bridgeOrder) == 22);
static_assert(offsetof(bridgeOrder, units) == 10 && offsetof(bridgeOrder, rolls) == 16);

// ---- gameOptions (options.dat) -------------------------------------------------------------

struct gameOptions {
    int16_t reducedGraphics;  // 0
    int16_t grid;             // 2
    int16_t labels;           // 4
    int16_t computerBritish;  // 6
    // One-hot means that exactly one of the three is 1. Choosing another entry includes clearing
    // the old one.
    int16_t counterChoice[3]; // 8: one-hot
    int16_t musicVolume;      // 14: 0-15
    int16_t effectsVolume;    // 16
    int16_t effectsOn;        // 18
    int16_t musicOn;          // 20
};
static_assert(sizeof(gameOptions) == 22);
static_assert(offsetof(gameOptions, counterChoice) == 8 && offsetof(gameOptions, musicOn) == 20);

// Values are given in member order, so a new member in the middle would shift their meaning. The
// defaults turn on the first counter choice, both volumes at 7, effects and music; the first four
// options are off.
inline constexpr gameOptions defaultGameOptions{0, 0, 0, 0, {1, 0, 0}, 7, 7, 1, 1};

// ---- the 41,800-byte saved block -----------------------------------------------------------

struct savedBlock {
    // The tables follow each other without gaps, because each record has an even size and needs at
    // most two-byte alignment. For example, 30 armies of 190 bytes end at 5,700, and 100 divisions
    // of 78 bytes bring the units to 13,500.
    armyRecord armies[armyCount];                    // 0
    divisionRecord divisions[divisionCount];         // 5,700
    unitRecord units[unitCount];                     // 13,500
    scheduleEntry schedule[scheduleCount];           // 30,300
    weatherEntry weather[maxTurns];                  // 31,980
    scriptElement script[scriptElementCount];        // 32,120
    greifPoint greifPoints[greifPointCount];         // 41,720
};
// The last table, 40 points of two bytes from 41,720, ends at 41,800. Any change to a record size
// or table count above shows up here as a failed build.
static_assert(sizeof(savedBlock) == 41800);
static_assert(offsetof(savedBlock, divisions) == 5700 && offsetof(savedBlock, units) == 13500);
static_assert(offsetof(savedBlock, schedule) == 30300 && offsetof(savedBlock, weather) == 31980);
static_assert(offsetof(savedBlock, script) == 32120 && offsetof(savedBlock, greifPoints) == 41720);

} // namespace tavik
