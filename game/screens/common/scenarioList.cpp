/*
 * Builds the start screen's table of scenario files and looks names up in it. Filling clears the
 * table, then takes the listed files whose names fit and reads each header for the title; an
 * unreadable header still gets a row. Separately, a file name can be checked and reduced to the
 * short stem the game state keeps.
 */
#include "game/screens/common/scenarioList.h"

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/scenarioFiles.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace tavik {

namespace {

// Zero-fills first and copies at most size - 1 bytes, so the result is terminated even when the
// text is cut.
void copyCut(char* to, size_t size, const char* from) {
    std::memset(to, 0, size);
    std::memcpy(to, from, strnlen(from, size - 1));
}

} // namespace

void ScenarioList::clear() {
    count = 0;
    std::memset(names, 0, sizeof names);
    std::memset(titles, 0, sizeof titles);
}

int ScenarioList::find(const char* name) const {
    if (name == nullptr || name[0] == '\0') return -1;
    // Goes through all 80 slots rather than count, relying on clear to leave unused names empty.
    for (int i = maxEntries - 1; i >= 0; --i) {
        if (names[i][0] != '\0' && strcasecmp(names[i], name) == 0) return i;
    }
    return -1;
}

void fillScenarioList(ScenarioList& list, GameFileStore& files, GameModel& scratch) {
    list.clear();
    std::string folder(armyDataFolder);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    for (const std::string& name : files.list(folder, ".scn")) {
        if (list.count >= ScenarioList::maxEntries) break;
        // With nameSize 14 a name may have 13 characters: ABCDEFGHI.scn fits, one letter more is
        // skipped.
        if (name.empty() || name.size() >= static_cast<size_t>(ScenarioList::nameSize)) continue;
        char* entryName = list.names[list.count];
        copyCut(entryName, ScenarioList::nameSize, name.c_str());
        ScenarioHeaderText header;
        const bool read = readScenarioHeader(files, entryName, 0, scratch, &header) == 0;
        copyCut(list.titles[list.count], ScenarioList::titleSize, read ? header.title.c_str() : "Error");
        ++list.count;
    }
}

bool scenarioStemOf(const char* fileName, char (&out)[9]) {
    std::memset(out, 0, sizeof out);
    if (fileName == nullptr) return false;
    // A length of 14 means no terminator within the field; such a name is refused before length +
    // 1 bytes are checked.
    const size_t length = strnlen(fileName, ScenarioList::nameSize);
    if (length == 0 || length >= static_cast<size_t>(ScenarioList::nameSize) ||
        !isSafeFileName(reinterpret_cast<const uint8_t*>(fileName), static_cast<int>(length + 1)))
        return false;
    size_t stem = 0;
    while (stem < length && fileName[stem] != '.') ++stem;
    // Eight characters is the longest stem, leaving the ninth for the terminator zeroed above;
    // .scn alone has no stem and is refused.
    if (stem == 0 || stem >= sizeof out) return false;
    for (size_t i = 0; i < stem; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(fileName[i])));
    return true;
}

} // namespace tavik
