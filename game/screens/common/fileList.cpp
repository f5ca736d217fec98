/*
 * Turns a folder of game files into the rows of the save and load screen. A folder kind selects
 * both the path and the extension; each name from the store is filtered by usableName, then its
 * file is read, described and sorted by buildFileList. filesExist uses the same filter and
 * firstFreeSaveSlot the same slot parser, so they agree with the list about which names count. No
 * state is kept between calls: every query lists the folder anew.
 */
#include "game/screens/common/fileList.h"

#include "game/model/records/fileBytes.h"
#include "game/model/files/saveFiles.h"

#include <algorithm>
#include <cctype>

namespace tavik {

namespace {

// Only the name is lowered, so the ending must be passed in lower case.
bool endsWithNoCase(const std::string& name, const char* ending) {
    const std::string e(ending);
    return name.size() >= e.size() && lowerAscii(name.substr(name.size() - e.size())) == e;
}

// A row only for names the loaders will take back as they stand.
bool usableName(const std::string& name, int kind) {
    // Saves are judged by their slot number alone; the character rules of listableFileName apply
    // to the other kinds.
    if (kind == folderSaves) return numberedSaveSlot(name) != 0;
    return listableFileName(name, kind);
}

} // namespace

std::string damagedFileDescription(const std::string& fileName) { return "Damaged file " + fileName; }

const char* fileFolderOf(int kind) {
    switch (kind) {
    case folderEmail: return ".\\email";
    case folderNetwork: return ".\\network";
    default: return ".\\save";
    }
}

const char* fileExtensionOf(int kind) {
    switch (kind) {
    case folderEmail: return ".eml";
    case folderNetwork: return ".net";
    default: return ".sav";
    }
}

int numberedSaveSlot(const std::string& fileName) {
    const std::string name = lowerAscii(fileName);
    // Four letters, two digits and four characters of extension make exactly 10, so "game7.sav"
    // and "game007.sav" are both refused, and the fixed positions below are valid.
    if (name.size() != 10 || name.compare(0, 4, "game") != 0 || name.compare(6, 4, ".sav") != 0) return 0;
    // The casts matter: isdigit is undefined for a negative char, which a byte above 0x7F can be.
    if (!std::isdigit(static_cast<unsigned char>(name[4])) || !std::isdigit(static_cast<unsigned char>(name[5]))) return 0;
    const int slot = (name[4] - '0') * 10 + (name[5] - '0');
    // "game07.sav" gives 0 * 10 + 7 = 7, while "game00.sav" falls below the first slot and gives
    // 0, the same answer as a foreign name.
    return slot >= fileFirstSlot && slot <= fileLastSlot ? slot : 0;
}

bool listableFileName(const std::string& fileName, int kind) {
    const char* extension = fileExtensionOf(kind);
    // The limit of 64 includes the extension, leaving at most 60 characters for the stem.
    if (fileName.size() > 64 || !endsWithNoCase(fileName, extension)) return false;
    const size_t stem = fileName.size() - std::string(extension).size();
    if (stem == 0) return false;
    for (size_t i = 0; i < stem; ++i) {
        const unsigned char c = static_cast<unsigned char>(fileName[i]);
        // The 0x80 test keeps a locale from admitting further letters. Dots, blanks and path
        // separators fail too, so the name cannot lead out of its folder.
        if (!(std::isalnum(c) != 0 && c < 0x80) && c != '_') return false;
    }
    return true;
}

std::string printableDescription(const uint8_t* bytes, size_t size) {
    std::string text;
    // Stops at 79 bytes even without a terminator; a size of 0 means the pointer is not read at
    // all.
    const size_t limit = std::min<size_t>(size, fileDescriptionSize - 1);
    for (size_t i = 0; i < limit && bytes[i] != 0; ++i) {
        const uint8_t c = bytes[i];
        // Control characters and 0x7F become '?'; bytes from 0x80 up pass unchanged.
        text.push_back(c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?');
    }
    return text;
}

std::vector<FileRow> buildFileList(GameFileStore& files, int kind) {
    struct Found {
        FileRow row;
        std::string key;
        size_t order;
    };
    std::vector<Found> found;
    int running = 0;
    for (const std::string& name : files.list(fileFolderOf(kind), fileExtensionOf(kind))) {
        if (!usableName(name, kind)) continue;
        int slot = 0;
        if (kind == folderSaves) {
            slot = numberedSaveSlot(name);
        } else {
            // E-mail and network files are counted; past 99 the folder has no more rows.
            if (running >= fileLastSlot) break;
            // Numbers follow the folder's order, before sorting, so a row's slot need not match
            // its position in the list.
            slot = ++running;
        }
        // The store reads whole files; the largest file the game writes bounds the read.
        std::vector<uint8_t> bytes;
        const std::string path = std::string(fileFolderOf(kind)) + "\\" + name;
        // Only a plain file's description is the game's own: a link's would be its target's.
        const bool read = files.plainFile(path) && files.read(path, maxSaveFileSize, bytes) == GameFileStore::ReadResult::ok;
        Found f;
        f.row.description = printableDescription(bytes.data(), bytes.size());
        // A file too short for its header, an unreadable one or one without a description
        // would be a blank row: it is named instead.
        if (!read || bytes.size() < sizeof(saveFileHeader) || f.row.description.empty()) {
            // A file with a full header but an empty description gets a substitute text without
            // being marked damaged.
            f.row.damaged = !read || bytes.size() < sizeof(saveFileHeader);
            f.row.description = f.row.damaged ? damagedFileDescription(name) : "(no description) " + name;
        }
        f.row.slot = static_cast<int16_t>(slot);
        f.row.fileName = name;
        // Taken after any substitute text is in place, so damaged files sort together under
        // "damaged file".
        f.key = lowerAscii(f.row.description);
        f.order = found.size();
        found.push_back(std::move(f));
        if (found.size() >= static_cast<size_t>(fileListMaxRows)) break;
    }
    // std::sort does not keep equal elements in order, so the listing order decides ties: of two
    // equal keys with orders 0 and 1, the one with order 1 comes first.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.order > b.order;
    });
    std::vector<FileRow> rows;
    rows.reserve(found.size());
    for (Found& f : found) rows.push_back(std::move(f.row));
    return rows;
}

// Goes by names alone and reads nothing, so a folder holding only damaged files still answers
// true.
bool filesExist(GameFileStore& files, int kind) {
    for (const std::string& name : files.list(fileFolderOf(kind), fileExtensionOf(kind)))
        if (usableName(name, kind)) return true;
    return false;
}

int firstFreeSaveSlot(GameFileStore& files) {
    // Entry 0 collects the names that are no numbered saves, which is why the search starts at
    // slot 1. With slots 1, 2 and 4 taken the answer is 3.
    bool taken[fileLastSlot + 1] = {};
    for (const std::string& name : files.list(fileFolderOf(folderSaves), fileExtensionOf(folderSaves)))
        taken[numberedSaveSlot(name)] = true;
    for (int slot = fileFirstSlot; slot <= fileLastSlot; ++slot)
        if (!taken[slot]) return slot;
    return 0;
}

} // namespace tavik
