// Saved games and turn files from outside. A file is either refused, leaving the game
// untouched, or loaded into a model that passes the range check and saves again to a file
// that loads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/keptModel.h"
#include "game/model/files/saveFiles.h"

namespace {

// The same bytes as a network file, which may carry the message log after the game.
void networkFile(const uint8_t* data, size_t size) {
    tavik::MemoryFileStore files;
    if (!files.write(".\\network\\f.net", std::vector<uint8_t>(data, data + size))) return;
    tavik::KeptLoadModels& kept = tavik::keptLoadModels();
    tavik::GameModel& model = kept.live.fixture();
    kept.before.copyOf(model);
    tavik::SaveFileInfo info;
    if (tavik::loadNetworkFile(model, files, "f", info) != tavik::saveLoaded) {
        if (!kept.before.same(model)) std::abort();
        return;
    }
    const tavik::saveViewState view{info.header.mapDetail, info.header.viewX, info.header.viewY};
    const std::string description(info.header.description, strnlen(info.header.description, sizeof(info.header.description)));
    const std::vector<uint8_t> first = tavik::buildNetworkFile(model, description, view, &info.log);
    if (!files.write(".\\network\\g.net", first)) return;
    tavik::GameModel& copy = kept.copy.cleared();
    tavik::SaveFileInfo again;
    if (tavik::loadNetworkFile(copy, files, "g", again) != tavik::saveLoaded) std::abort();
    if (tavik::buildNetworkFile(copy, again.header.description, view, &again.log) != first) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    networkFile(data, size);
    tavik::KeptLoadModels& kept = tavik::keptLoadModels();
    tavik::GameModel& model = kept.live.fixture();
    kept.before.copyOf(model);
    tavik::SaveFileInfo info;
    const int result = tavik::loadSaveBytes(model, data, size, info);
    if (result != tavik::saveLoaded) {
        if (!kept.before.same(model)) std::abort();
        return 0;
    }
    if (!tavik::checkModelRanges(model, nullptr, 0)) std::abort();
    const tavik::saveViewState view{info.header.mapDetail, info.header.viewX, info.header.viewY};
    const std::string description(info.header.description, strnlen(info.header.description, sizeof(info.header.description)));
    const std::vector<uint8_t> first = tavik::buildSaveFile(model, description, view, &info.log);
    tavik::GameModel& copy = kept.copy.cleared();
    tavik::SaveFileInfo again;
    if (tavik::loadSaveBytes(copy, first, again) != tavik::saveLoaded) std::abort();
    if (tavik::buildSaveFile(copy, again.header.description, view, &again.log) != first) std::abort();
    return 0;
}
