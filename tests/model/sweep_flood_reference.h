#pragma once
// The movement flood as it was first built, kept as the reference the shortest-path flood is
// held against: it sweeps growing boxes around the start until a sweep expands nothing (or
// five sweeps after the target was expanded), and continues a cached flood with the same
// start, key and step limit. It reads the model's movement tables and keeps its distances and
// cache to itself, so both floods can run over one model and be compared hex by hex.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"

namespace tavik::test {

class SweepFlood {
public:
    // `settleFully`: a flood toward a target runs until nothing changes instead of stopping
    // five sweeps after the target, so that its distances are final.
    explicit SweepFlood(const GameModel& model, bool settleFully = false) : model_(model), settleFully_(settleFully) {
        invalidate();
    }

    void invalidate();

    // The same floods as the model's, with the same parameters.
    void fromHex(int x, int y, int budget, int moveClass);
    void fromUnit(int unit, int budget, bool unlimited);
    void fromSupplyUnit(int unit, int range);
    void fromEntryPoints(int budget, int moveClass);
    bool extractPath(int tx, int ty, uint8_t path[maxPathSteps], int16_t& length);
    bool planStackPath(moveOrder& order, bool limited);

    int distanceAt(int x, int y) const;
    const int16_t* distances() const { return distance_; }
    int startX() const { return startX_; }
    int startY() const { return startY_; }

private:
    void oneStart(int x, int y, int budget, int table, int stepLimit, int key);
    void run(const HexXY* starts, int startCount, int key, int firstSweep);
    int sweep(int n, bool& targetExpanded);
    int stepCost(int x, int y, int slot) const;

    const GameModel& model_;
    bool settleFully_;
    int16_t distance_[mapCells] = {};
    int startX_ = 0, startY_ = 0;
    int targetX_ = -1, targetY_ = -1;
    int stepLimit_ = noStepLimit;
    int budget_ = 0;
    int table_ = 0;
    bool targetReached_ = false;
    int cacheX_ = -1, cacheY_ = -1, cacheKey_ = -1, cacheLimit_ = noStepLimit;
    int lastSweep_ = 0;
    int startSpread_ = 0;
};

} // namespace tavik::test
