/*
 * Reduces the game state that two machines should share to one 64-bit number. Records that hold
 * display or viewer data are copied, those fields or bits are cleared in the copy, and its bytes
 * go into a running hash; the other records go in as they are, and the model stays unchanged. The
 * feeding order is part of the result, so both machines need the same order and record layouts.
 */
#include "game/model/messages/stateHash.h"

#include <cstring>

#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

// FNV-1a, 64 bits: small, stable across compilers and good enough to tell states apart.
class Hasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001B3ull;
        }
    }
    // Takes the object's raw bytes, any padding included, so a record must have defined contents
    // throughout.
    template <typename T>
    void record(const T& r) { bytes(&r, sizeof(r)); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325ull;
};

constexpr uint16_t cellOccupantLocal = 0x1FFF;                  // shown unit, stack picture
constexpr uint16_t cellDisplayLocal = 0x00FF;                   // path overlay marker
constexpr uint32_t cellFlagsLocal = cellHighlighted | cellSelectedStack | cellShaded | cellFrontLine | cellRedraw |
                                    cellUnderCityLabel;
constexpr uint16_t unitFlagsLocal = unitGroupMarks | unitVisited | unitInSupportRange;
// Clears bits 3 to 12 and keeps the rest: 0x3FFF becomes 0x2007.
constexpr uint16_t unitForceWordLocal = 0x1FF8;                 // stack group, hidden level
constexpr uint16_t historyLevelBits = 0x3000;

// A slot marked chosen counts as available, so a choice shown on one machine alone does not change
// the hash.
int16_t sharedSlotState(int16_t state) { return state == slotChosen ? static_cast<int16_t>(slotAvailable) : state; }

} // namespace

uint64_t sharedStateHash(const GameModel& model) {
    Hasher h;
    for (const mapCell& original : model.map) {
        mapCell c = original;
        c.occupant = static_cast<uint16_t>(c.occupant & ~cellOccupantLocal);
        c.display = static_cast<uint16_t>(c.display & ~cellDisplayLocal);
        c.flags &= ~cellFlagsLocal;
        h.record(c);
    }
    for (const cityRecord& original : model.cities) {
        cityRecord c = original;
        c.labelWidth = 0;
        h.record(c);
    }
    for (const entryPoint& original : model.entryPoints) {
        entryPoint e = original;
        e.traceMark = 0;
        h.record(e);
    }
    h.record(model.block.armies);
    h.record(model.block.divisions);
    for (const unitRecord& original : model.block.units) {
        unitRecord u = original;
        u.flags = static_cast<uint16_t>(u.flags & ~unitFlagsLocal);
        u.forceWord = static_cast<uint16_t>(u.forceWord & ~unitForceWordLocal);
        u.destX = 0;
        u.destY = 0;
        h.record(u);
    }
    h.record(model.block.schedule);
    h.record(model.block.weather);
    h.record(model.block.script);
    h.record(model.block.greifPoints);

    // The whole record is hashed after these resets, so a new field counts as shared unless it is
    // cleared here too.
    gameState s = model.state;
    s.viewingSide = 0;
    s.viewingForce = 0;
    s.emailMarker = 0;
    s.lastSaveSlot = 0;
    s.startMonthCache = 0;
    for (int16_t& slot : s.airSlots) slot = sharedSlotState(slot);
    for (int16_t& slot : s.greifSlots) slot = sharedSlotState(slot);
    h.record(s);

    h.record(model.victory);

    h.record(model.history.recordedSide);
    h.record(model.history.recordedTurn);
    for (const auto& side : model.history.block) {
        for (const auto& turn : side) {
            uint16_t words[historyWordsPerTurn];
            std::memcpy(words, turn, sizeof(words));
            // Only the leading unit words lose bits 12 and 13; the turn's remaining words are
            // hashed in full.
            for (int i = 0; i < historyUnitWords; ++i) words[i] = static_cast<uint16_t>(words[i] & ~historyLevelBits);
            h.record(words);
        }
    }
    return h.value();
}

} // namespace tavik
