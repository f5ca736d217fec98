#pragma once
// The files the save and load screen lists: numbered saves (".\save\gameNN.sav"), e-mail turn
// files (".\email\*.eml") and network game files (".\network\*.net"). Every file begins with an
// 80-byte description, which the list shows, sorted without regard to letter case.
//
// The folders are outside input: a description need not be terminated or printable, a folder
// may hold any number of files and any names. The list is bounded (slots 1-99, at most 99
// rows), each description is cut at 79 characters and shown printable, and a file becomes a
// row only when its name can be used again as a path as it stands. A file that cannot hold a
// game (shorter than a file's header, unreadable, or no plain file: a symbolic link, also one
// that points nowhere, a pipe, a device) is listed as damaged, by its name, so that the player
// sees what takes its slot and may delete it or save over it (a save puts a file in place of
// the link or pipe and never writes through it).
#include <cstdint>
#include <string>
#include <vector>

namespace tavik {

class GameFileStore;

enum fileFolderKind : int16_t { folderSaves = 0, folderEmail = 1, folderNetwork = 2 };

inline constexpr int fileFirstSlot = 1;
inline constexpr int fileLastSlot = 99;
inline constexpr int fileListMaxRows = fileLastSlot;
inline constexpr int fileDescriptionSize = 80;

struct FileRow {
    std::string description;   // at most 79 printable characters
    int16_t slot = 0;          // 1-99: the save's number, or the running count of the folder
    std::string fileName;      // the file's name in its folder ("game07.sav", "bastogne_al_t01.eml")
    bool damaged = false;      // too short to hold a game, unreadable or no plain file: the row says so
};

// The row of a file that holds no game (empty, cut short, unreadable or no plain file):
// "Damaged file game07.sav".
std::string damagedFileDescription(const std::string& fileName);

// ".\save", ".\email" or ".\network"; the extension ".sav", ".eml" or ".net".
const char* fileFolderOf(int kind);
const char* fileExtensionOf(int kind);

// The slot of a numbered save's file name: "gameNN.sav" in any letter case with two digits,
// 1-99; 0 for every other name.
int numberedSaveSlot(const std::string& fileName);
// Whether a listed e-mail or network file name may be used as a path: letters, digits and
// '_' before its extension, at most 64 characters.
bool listableFileName(const std::string& fileName, int kind);
// The description as the list shows it: up to the first zero or 79 characters, anything not
// printable as '?'.
std::string printableDescription(const uint8_t* bytes, size_t size);

// The rows of a folder, sorted by description ignoring case; of equal descriptions the one
// the folder listed later comes first.
std::vector<FileRow> buildFileList(GameFileStore& files, int kind);
// Whether the folder holds a file the list would show.
bool filesExist(GameFileStore& files, int kind);
// The lowest free numbered-save slot in 1-99, 0 when all are taken.
int firstFreeSaveSlot(GameFileStore& files);

} // namespace tavik
