#pragma once
// The files the game's name names: an e-mail turn file whenever the other side is to move,
// and in network play one network file rewritten at every force turn. The name itself, and
// how it is cleaned and checked, is gameFileName.h.
#include <functional>
#include <string>

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/gameFileName.h"
#include "game/model/files/saveFiles.h"

namespace tavik {

class ChatLog;

// "Bastogne_al_t01": the game's name, _ax when the Axis moves next else _al, _t and the
// turn in two digits, in lower case but for the first letter. Empty for an unusable name.
std::string emailTurnFileName(const gameState& state);
// "Bastogne_allied_turn03": the network file's description.
std::string networkTurnDescription(const gameState& state);

// What the turn files ask of the screens. Empty hooks: the view is saved as zero and nobody
// is told (headless play).
struct TurnFileHooks {
    std::function<saveViewState()> view;
    // After an e-mail turn file was written (or not): its name with ".eml".
    std::function<void(const std::string& fileName, bool written)> emailTurnWritten;
    // After the network file was written (or not).
    std::function<void(const std::string& fileName, bool written)> networkTurnWritten;
};

// The e-mail turn: the marker names the side to move from now on, and the game with its
// message log goes to .\email\<name>.eml. On failure the marker is put back. Answers whether
// the file was written completely; `fileName` gets the file's name.
bool finishEmailTurn(GameModel& model, GameFileStore& files, const ChatLog& log, const saveViewState& view,
                     std::string* fileName);
// The network turn: .\network\<name>.net replaced whole, with the message log after the
// game (`log` may be null: none).
bool saveNetworkTurn(GameModel& model, GameFileStore& files, const saveViewState& view, std::string* fileName,
                     const ChatLog* log = nullptr);

} // namespace tavik
