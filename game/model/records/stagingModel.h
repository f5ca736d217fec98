#pragma once
// The copy of a live model that a load builds in and checks before it replaces the live one.
// Each thread keeps one such model for its whole run and hands it out again, rewritten whole
// from the live model, since a fresh 300 KB model for every load costs the sanitizer builds
// more than the load itself; a load inside a load gets a fresh one. Between loads the kept
// model is poisoned for AddressSanitizer, so a pointer kept into it past its load is caught.
#include <memory>

#include "game/model/records/GameModel.h"

namespace tavik {

class StagingModel {
public:
    explicit StagingModel(const GameModel& live);
    ~StagingModel();
    StagingModel(const StagingModel&) = delete;
    StagingModel& operator=(const StagingModel&) = delete;

    GameModel& operator*() { return *model_; }
    GameModel* operator->() { return model_; }

private:
    std::unique_ptr<GameModel> fresh_;   // only for a load inside a load
    GameModel* model_;
    bool kept_ = false;
};

} // namespace tavik
