#include "game/model/records/stagingModel.h"

#include <sanitizer/asan_interface.h>

namespace tavik {

namespace {

// This thread's kept staging model, allocated at its first load.
struct KeptStaging {
    std::unique_ptr<GameModel> model;
    bool held = false;
    ~KeptStaging() {
        if (model) ASAN_UNPOISON_MEMORY_REGION(model.get(), sizeof(GameModel));
    }
};

KeptStaging& keptStaging() {
    thread_local KeptStaging kept;
    return kept;
}

} // namespace

StagingModel::StagingModel(const GameModel& live) {
    KeptStaging& kept = keptStaging();
    if (kept.held) {
        fresh_ = std::make_unique<GameModel>(live);
        model_ = fresh_.get();
        return;
    }
    if (!kept.model) kept.model = std::make_unique<GameModel>();
    ASAN_UNPOISON_MEMORY_REGION(kept.model.get(), sizeof(GameModel));
    *kept.model = live;
    kept.held = true;
    kept_ = true;
    model_ = kept.model.get();
}

StagingModel::~StagingModel() {
    if (!kept_) return;
    KeptStaging& kept = keptStaging();
    ASAN_POISON_MEMORY_REGION(kept.model.get(), sizeof(GameModel));
    kept.held = false;
}

} // namespace tavik
