/*
 * Hands out one reused model, rewritten in full by each call that returns it, so a reference from
 * an earlier call sees the new contents.
 */
#include "game/harness/keptModel.h"

#include <cstring>

#include "game/harness/fixtureModel.h"

namespace tavik {

KeptModel::KeptModel() : model_(std::make_unique<GameModel>()) {}

GameModel& KeptModel::cleared() {
    model_->clear();
    return *model_;
}

GameModel& KeptModel::fixture() {
    buildFixtureModel(*model_);
    return *model_;
}

GameModel& KeptModel::copyOf(const GameModel& other) {
    // Copies raw bytes, padding included, so that same() holds right afterwards.
    std::memcpy(static_cast<void*>(model_.get()), static_cast<const void*>(&other), sizeof(GameModel));
    return *model_;
}

bool KeptModel::same(const GameModel& other) const {
    return std::memcmp(static_cast<const void*>(model_.get()), static_cast<const void*>(&other), sizeof(GameModel)) == 0;
}

KeptLoadModels& keptLoadModels() {
    static KeptLoadModels models;
    return models;
}

} // namespace tavik
