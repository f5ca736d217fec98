#pragma once
// The game's name in e-mail and network play. It is typed by a player, sent by the host or read
// from a turn file, and becomes part of a path, so it is cleaned once (filterFileName) and
// checked again before every use (checkedGameFileName): one to ten letters and digits, and '_'
// outside network play.
#include <optional>
#include <string>

#include "game/model/records/GameModel.h"

namespace tavik {

inline constexpr size_t gameFileNameMax = 10;       // what the prompts ask for
inline constexpr size_t gameFileNameFieldMax = 13;  // the state's field holds 13 and its end

// The whole text reduced to letters and digits (and '_' outside network play), cut to ten.
std::string filterFileName(const std::string& text, bool networkGame);

// The stored name when it is one the filter would give back unchanged and not empty.
std::optional<std::string> checkedGameFileName(const gameState& state, bool networkGame);
// Stores a name the filter gave; false (nothing stored) for any other.
bool setGameFileName(gameState& state, const std::string& name, bool networkGame);

} // namespace tavik
