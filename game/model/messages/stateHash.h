#pragma once
// A hash of the game state that both machines of a game share. Two machines that applied
// the same messages have equal hashes; a refused message leaves the hash unchanged.
//
// Left out, because they belong to one machine (its viewer, its display, its selection):
//
// | record          | field                                              | why local                          |
// |-----------------|----------------------------------------------------|------------------------------------|
// | mapCell         | word 6 bits 0-12: top unit, stack picture          | derived (fogOfWar.h); the picture  |
// |                 |                                                    | code follows the viewing force     |
// | mapCell         | word 8 bits 0-7: path overlay marker               | the local move display             |
// | mapCell         | flags 3 highlighted, 4 selected, 6 shaded, 8 front | selection, overlays, computer's    |
// |                 | line, 12 redraw, 31 under a city label             | scratch, drawing                   |
// | unitRecord      | flags 1-2 group marks, 3 visited, 9 support range  | order buttons, selection, set-up   |
// | unitRecord      | force word bits 3-10 stack group, 11-12 hidden     | selection; hidden level derived    |
// |                 |                                                    | (fogOfWar.h)                       |
// | unitRecord      | destination x, y                                   | planned on the ordering machine    |
// | cityRecord      | label width                                        | measured by the local map view     |
// | entryPoint      | supply-trace scratch mark                          | scratch                            |
// | gameState       | viewing side and force, e-mail marker, last save   | per copy of the game               |
// |                 | slot, cached start month; slot state 2 (chosen)    |                                    |
// |                 | counts as 1 (available)                            |                                    |
// | turnHistory     | viewed side and turn; the level bits 12-13 of each | the history screen; the viewer     |
// |                 | unit entry                                         |                                    |
// | GameModel       | order, combat, options, machine, dice              | this machine's selection, set-up,  |
// |                 |                                                    | options file, session, dice        |
// | GameModel       | rules: movement tables, flood, sequence flags      | derived tables; turn screen state  |
#include <cstdint>

#include "game/model/records/GameModel.h"

namespace tavik {

uint64_t sharedStateHash(const GameModel& model);

} // namespace tavik
