/*
 * One filter decides which names pass: the check and the setter both run it and accept a name only
 * when it comes back unchanged.
 */
#include "game/model/files/gameFileName.h"

#include <cctype>
#include <cstring>

namespace tavik {

namespace {

bool nameCharacter(char c, bool networkGame) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 128 up are refused first, so the locale cannot let accented letters through
    // isalnum.
    if (u >= 128) return false;
    return std::isalnum(u) != 0 || (c == '_' && !networkGame);
}

} // namespace

std::string filterFileName(const std::string& text, bool networkGame) {
    std::string name;
    for (char c : text) {
        if (c == '\0') break;
        if (!nameCharacter(c, networkGame)) continue;
        name += c;
        if (name.size() == gameFileNameMax) break;
    }
    return name;
}

std::optional<std::string> checkedGameFileName(const gameState& state, bool networkGame) {
    const size_t length = strnlen(state.gameFileName, sizeof state.gameFileName);
    // A length equal to the field's size means no terminator was found.
    if (length == 0 || length >= sizeof state.gameFileName) return std::nullopt;
    const std::string name(state.gameFileName, length);
    // The filter stops at ten characters, so a stored name of eleven differs from its result and
    // is refused.
    if (filterFileName(name, networkGame) != name) return std::nullopt;
    return name;
}

bool setGameFileName(gameState& state, const std::string& name, bool networkGame) {
    if (name.empty() || name.size() > gameFileNameFieldMax || filterFileName(name, networkGame) != name) return false;
    // Clearing first leaves zeros after a shorter name, which end it and remove the old one's
    // tail.
    std::memset(state.gameFileName, 0, sizeof state.gameFileName);
    std::memcpy(state.gameFileName, name.data(), name.size());
    return true;
}

} // namespace tavik
