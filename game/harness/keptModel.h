#pragma once
// A model allocated once and kept for many short cases, for fuzzers that run thousands of
// inputs: a fresh 300 KB model per input costs the sanitizers far more than the load it is
// for. The model is reached only through calls that rewrite every byte of it (cleared, the
// fixture built over it, or a copy of another model), so nothing one input left in it can
// reach the next. It lives on the heap, where an overrun still meets the sanitizer's red zone.
#include <memory>

#include "game/model/records/GameModel.h"

namespace tavik {

class KeptModel {
public:
    KeptModel();

    // Everything zero, as GameModel::clear leaves it.
    GameModel& cleared();
    // The fixture game of fixtureModel.h.
    GameModel& fixture();
    // The same bytes as `other`.
    GameModel& copyOf(const GameModel& other);
    // Whether `other` holds the same bytes as this model's last rewrite left here.
    bool same(const GameModel& other) const;

private:
    std::unique_ptr<GameModel> model_;
};

// What a load fuzzer keeps for the whole run: the model an input is loaded into, the same model
// as it stood before (a refused load must leave it so), and a copy for a round trip.
struct KeptLoadModels {
    KeptModel live;
    KeptModel before;
    KeptModel copy;
};

// The one set of a fuzzer process.
KeptLoadModels& keptLoadModels();

} // namespace tavik
