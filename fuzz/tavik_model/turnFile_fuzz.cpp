// E-mail turn files and network files from outside, with their message logs. The bytes are
// loaded as an e-mail player and as the guest of a network game would load them: a file is
// refused with the game untouched, or loaded; a loaded log is taken only when sound, a chat
// line then still fits, and the game's name the file brought names a file only when clean,
// and then one that loads back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/model/records/GameModel.h"
#include "game/model/files/chatLog.h"
#include "game/model/records/fileBytes.h"
#include "game/harness/keptModel.h"
#include "game/model/files/saveFiles.h"
#include "game/model/files/turnFiles.h"

namespace {

void checkLog(const tavik::ChatLog& log) {
    const tavik::msgLog* r = log.record();
    if (r == nullptr) return;
    if (r->linesUsed < 0 || r->linesUsed > tavik::chatLogLines) std::abort();
    for (int i = 0; i < tavik::chatLogLines; ++i) {
        if (r->codes[i] < 0 || r->codes[i] > tavik::forceAxis) std::abort();
        if (std::memchr(r->lines[i], '\0', tavik::chatLogTextSize) == nullptr) std::abort();
    }
}

void loadAs(bool network, const uint8_t* data, size_t size) {
    tavik::KeptLoadModels& kept = tavik::keptLoadModels();
    tavik::GameModel& model = kept.live.fixture();
    model.machine.networkGame = network;
    model.machine.localPlayer = network ? 1 : 0;
    kept.before.copyOf(model);
    tavik::SaveFileInfo info;
    if (tavik::loadSaveBytes(model, data, size, info) != tavik::saveLoaded) {
        if (!kept.before.same(model)) std::abort();
        return;
    }
    tavik::ChatLog log;
    log.append(tavik::forceUS, "before");
    const tavik::ChatLog::ReadResult read = log.readFromFile(info.log);
    if (read == tavik::ChatLog::ReadResult::taken && !tavik::ChatLog::sound(info.log)) std::abort();
    checkLog(log);
    // A line from the peer made of the file's last bytes, however they end.
    gameMsg msg{};
    msg.type = tavik::gmChatLine;
    const size_t n = size < static_cast<size_t>(tavik::chatLineSize) ? size : static_cast<size_t>(tavik::chatLineSize);
    std::memcpy(msg.payload, data + size - n, n);
    msg.payload[tavik::chatTextSize] = static_cast<uint8_t>(1 + data[0] % 3);
    log.onLogMsg(msg, model.state.turn);
    checkLog(log);

    tavik::MemoryFileStore files;
    const bool clean = tavik::checkedGameFileName(model.state, network).has_value();
    std::string name;
    const bool written = network ? tavik::saveNetworkTurn(model, files, tavik::saveViewState{}, &name, &log)
                                 : tavik::finishEmailTurn(model, files, log, tavik::saveViewState{}, &name);
    if (written != clean && !(clean && model.state.turn > 99)) std::abort();
    if (!written) {
        if (!files.files.empty()) std::abort();
        return;
    }
    if (files.files.size() != 1) std::abort();
    const std::vector<uint8_t>& bytes = files.files.begin()->second;
    tavik::GameModel& copy = kept.copy.cleared();
    copy.machine = model.machine;
    tavik::SaveFileInfo again;
    // A network file carries the log after the game; its own loader takes it off.
    const int loaded = network ? tavik::loadNetworkFile(copy, files, name.substr(0, name.size() - 4), again)
                               : tavik::loadSaveBytes(copy, bytes, again);
    if (loaded != tavik::saveLoaded) std::abort();
    if (tavik::ChatLog().readFromFile(again.log) != tavik::ChatLog::ReadResult::taken) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    loadAs(false, data, size);
    loadAs(true, data, size);
    return 0;
}
