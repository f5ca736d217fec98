#include "game/ai/programOpponent.h"

#include "game/model/records/fileBytes.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/records/deterministic.h"

namespace tavik {

void noteComputerTurn(GameFileStore& files, bool underWay) {
    files.write(kComputerTurnNote, std::vector<uint8_t>{static_cast<uint8_t>(underWay ? 1 : 0)});
}

bool computerTurnInterrupted(GameFileStore& files) {
    std::vector<uint8_t> note;
    if (files.read(kComputerTurnNote, 16, note) != GameFileStore::ReadResult::ok || note.size() != 1 || note[0] != 1)
        return false;
    std::vector<uint8_t> probe;
    return files.read(".\\save\\tolva.sav", 0, probe) != GameFileStore::ReadResult::missing;
}

ComputerOpponent& programComputerOpponent() {
    static std::shared_ptr<ComputerOpponent> opponent = [] {
        GameSession& session = gameSession();
        // Its own dice, seeded from the engine's (seeded at start-up): reseeding them every
        // computer turn leaves the rules' sequence alone.
        static vorn::Dice dice;
        ComputerOpponentHost host;
        host.dispatcher = &session.dispatcher();
        host.moves = &session.moves();
        host.dice = &dice;
        host.seed = static_cast<uint32_t>(vorn::globalDice().roll(1, 30000, 0, 0));
        host.quickSave = [](GameModel& model) {
            // The view goes with it, as with every other save: a continued game opens where
            // the map was.
            GameSession* owner = GameSession::of(model);
            const saveViewState view =
                owner != nullptr && owner->turnFileHooks().view ? owner->turnFileHooks().view() : saveViewState{};
            EngineFileStore files;
            if (quickSaveGame(model, files, view)) noteComputerTurn(files, true);
        };
        std::shared_ptr<ComputerOpponent> installed = installComputerOpponent(session.sequence(), host);
        // A turn that reaches its end needs no continuing.
        TurnSequenceHooks& hooks = session.sequence().hooks();
        hooks.doAI = [play = hooks.doAI](GameModel& model, bool bothComputer) {
            play(model, bothComputer);
            EngineFileStore files;
            noteComputerTurn(files, false);
        };
        return installed;
    }();
    return *opponent;
}

} // namespace tavik
