#pragma once
// The list of scenarios the start screen offers: every ".scn" file of the army-data folder
// (at most 80), each with the title from its header, or "Error" when the header cannot be read.
#include <cstdint>

namespace tavik {

class GameFileStore;
struct GameModel;

struct ScenarioList {
    static constexpr int maxEntries = 80;
    static constexpr int nameSize = 14;   // a file name and its terminator
    static constexpr int titleSize = 18;  // a title and its terminator

    uint16_t count = 0;
    char names[maxEntries][nameSize] = {};
    char titles[maxEntries][titleSize] = {};

    void clear();
    // Entry index of `name` (letter case ignored), searching from the last entry down; -1 when
    // absent or when `name` is empty.
    int find(const char* name) const;
    bool hasEntry(int index) const { return index >= 0 && index < maxEntries && names[index][0] != '\0'; }
};

// Fills `list` from the army-data folder of `files`. Names too long for their field are left
// out: a cut name would name another file, or none.
void fillScenarioList(ScenarioList& list, GameFileStore& files, GameModel& scratch);

// The scenario name kept in the game state (9 characters with the terminator): the file name in
// lower case, cut at its first dot. False (and `out` empty) when the file name is empty, not a
// safe file name, or its stem does not fit.
bool scenarioStemOf(const char* fileName, char (&out)[9]);

} // namespace tavik
