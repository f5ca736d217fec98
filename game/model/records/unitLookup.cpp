#include "game/model/records/unitLookup.h"

#include "game/model/records/deterministic.h"

namespace tavik {

int unitSlotOfId(const GameModel& model, int id) {
    if (id == 0) return 0;
    for (int i = 1; i < unitCount; ++i) {
        if (model.unit(i).id == id) return i;
    }
    return 0;
}

} // namespace tavik
