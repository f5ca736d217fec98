#pragma once
// The save and load screen (pop-up 7): the saved games of a folder in a list sorted by their
// descriptions, and buttons to load, save, delete and go back. It is opened from the start
// screen (loading numbered saves, e-mail turn files or network game files) and from the game
// menu (saving or loading numbered saves).
//
// Saving checks the free space against the size of the file this game makes before anything
// is written; the file is replaced whole, so a write that fails (a full disc, a read-only
// folder) leaves the old file as it was and is reported. Free numbered slots are 1-99.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/xEvent.h"
#include "game/screens/common/fileList.h"

class xcElementList;

namespace tavik {

namespace fileControl {
inline constexpr int32_t title = 1, name = 2, loadHint = 3, saveHint = 4, load = 5, erase = 6, back = 7, save = 8;
inline constexpr int32_t list = 10, scrollBar = 11;
} // namespace fileControl

// The space a save must leave at least, whatever the size of its file.
inline constexpr uint64_t fileLowSpaceBytes = 200000;

struct FileScreenState {
    int16_t saving = 0;          // 1 the save screen, 0 the load screen
    int16_t fromGame = 0;        // opened from the game menu
    int16_t folderKind = folderSaves;
    int16_t lowDisk = 0;         // the low-space warning waits for the first event
    uint64_t freeSpace = 0;      // measured at opening and after a delete
    uint64_t spaceNeeded = 0;    // what a save of the game in play needs
    int16_t slotsFull = 0;       // 99 files are listed
    int16_t fullWarning = 0;     // the full-folder warning waits for the next event
    int16_t haveSelection = 0;
    int16_t selectedRow = -1;
    int16_t chosenSlot = 0;
    int16_t firstFreeSlot = 0;
    std::string chosenName;      // the chosen row's description or the typed one
    std::string chosenFile;      // the chosen row's file name in its folder
    std::vector<FileRow> rows;   // the list as shown
    int16_t loadRequested = 0;
    bool open = false;
};
FileScreenState& fileScreenState();

// Opens pop-up 7 over the current screen.
void openFileScreen(bool saving, bool fromGame, int16_t folderKind);
bool fileScreenIsOpen();

// Writes the game in play into numbered slot `slot` (1-99) with `description`, after checking
// the free space; a failure is told in a message box and changes no file. Answers whether the
// file was written.
bool saveGameToSlot(int slot, const std::string& description);

// The free space where saves go, and the space a save of the game in play needs.
uint64_t measureSaveSpace();
uint64_t saveSpaceNeeded();

int16_t fileScreenEvent(const xcEvent* event);
void fileScreenRedraw(xcElementList* screen);
void fileScreenPhase(int32_t phase);

} // namespace tavik
