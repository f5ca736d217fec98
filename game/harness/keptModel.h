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

} // namespace tavik
