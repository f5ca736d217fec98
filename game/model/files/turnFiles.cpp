#include "game/model/files/turnFiles.h"

#include <cctype>
#include <cstdio>

#include "game/model/files/chatLog.h"

namespace tavik {

namespace {

// Lower case with the first letter in upper case.
std::string firstUpper(std::string text) {
    text = lowerAscii(text);
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

std::string emailTurnFileName(const gameState& state) {
    const auto name = checkedGameFileName(state, false);
    if (!name || state.turn < 0 || state.turn > 99) return {};
    char tail[16];
    std::snprintf(tail, sizeof tail, "%s_t%02d", state.sideToMove == sideAxis ? "_ax" : "_al", static_cast<int>(state.turn));
    return firstUpper(*name + tail);
}

std::string networkTurnDescription(const gameState& state) {
    const auto name = checkedGameFileName(state, true);
    if (!name || state.turn < 0 || state.turn > 99) return {};
    char tail[24];
    std::snprintf(tail, sizeof tail, "%s_turn%02d", state.sideToMove == sideAxis ? "_axis" : "_allied",
                  static_cast<int>(state.turn));
    return firstUpper(*name + tail);
}

bool finishEmailTurn(GameModel& model, GameFileStore& files, const ChatLog& log, const saveViewState& view,
                     std::string* fileName) {
    gameState& s = model.state;
    const int16_t marker = s.emailMarker;
    s.emailMarker = static_cast<int16_t>(100 + s.sideToMove);
    const std::string name = emailTurnFileName(s);
    if (fileName != nullptr) *fileName = name.empty() ? std::string() : name + ".eml";
    const emailLog part = log.toFile();
    if (name.empty() || !saveEmailTurn(model, files, name, view, &part)) {
        s.emailMarker = marker;
        return false;
    }
    return true;
}

bool saveNetworkTurn(GameModel& model, GameFileStore& files, const saveViewState& view, std::string* fileName,
                     const ChatLog* log) {
    const auto name = checkedGameFileName(model.state, true);
    if (fileName != nullptr) *fileName = name ? *name + ".net" : std::string();
    if (!name) return false;
    const emailLog part = log != nullptr ? log->toFile() : emailLog{};
    return saveNetworkPath(model, files, ".\\network\\" + *name + ".net", networkTurnDescription(model.state), view,
                           &part);
}

} // namespace tavik
