#include "engine/core/xDice.h"

#include "platform/os/clock.h"

namespace vorn {

void Dice::setSeed(uint32_t seed) {
    seed_ = seed;
    unseeded_ = false;
}

uint16_t Dice::nextValue() {
    seed_ = (seed_ * 25173u + 13849u) & 0xFFFFu;
    return static_cast<uint16_t>(seed_);
}

int16_t Dice::roll(int count, int sides, int bonus, uint32_t calendarSeconds) {
    if (unseeded_) {
        setSeed(calendarSeconds);
    }
    uint16_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t r = nextValue();
        int64_t die = static_cast<int64_t>(sides) * r / 65535 + 1;
        if (die < 1) die = 1;
        if (die > sides) die = sides;
        sum = static_cast<uint16_t>(sum + die);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(bonus) + sum);
}

Dice& globalDice() {
    static Dice dice;
    return dice;
}

} // namespace vorn

int16_t xRollDice(int count, int sides, int bonus) {
    return vorn::globalDice().roll(count, sides, bonus, static_cast<uint32_t>(vorn::os::calendarSeconds()));
}
