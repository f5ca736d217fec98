#pragma once
// The engine's one random generator: every die of the game comes from here, so the
// sequence of rolls on a machine is fixed by the seed and the order of calls.
#include <cstdint>

namespace vorn {

class Dice {
public:
    // Seeds the generator; later rolls no longer seed from the calendar clock.
    void setSeed(uint32_t seed);
    bool isSeeded() const { return !unseeded_; }
    uint32_t seed() const { return seed_; }

    // Next value 0..65535 of the linear congruential sequence.
    uint16_t nextValue();

    // Sum of `count` dice of `sides` sides plus `bonus`, 16-bit as the game stores it.
    // On the first call of an unseeded generator the seed comes from `calendarSeconds`.
    int16_t roll(int count, int sides, int bonus, uint32_t calendarSeconds);

private:
    uint32_t seed_ = 0;
    bool unseeded_ = true;
};

// The program's one generator.
Dice& globalDice();

} // namespace vorn

// Rolls on the global generator; seeds it from the calendar time on the first call.
int16_t xRollDice(int count, int sides, int bonus);
