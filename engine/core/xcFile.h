#pragma once
// The engine's file layer: file records with the four open modes and the game's path
// prefix, a CR LF line reader, the four global file slots and the file-system helpers.
// Every name goes through the path resolver (platform/os/pathResolver.h), so the game keeps
// its old names ("DATA\\TAVIK.RES", "D:\\...") and its own files land in the user directory.
#include <cstddef>
#include <cstdint>

#include "platform/os/files.h"

// Open modes.
enum : int16_t {
    xk_FILE_READWRITE = 0,  // read and write, created when missing
    xk_FILE_READ = 1,       // read only, must exist, others may read too
    xk_FILE_CREATE = 2,     // write, always created empty
    xk_FILE_APPEND = 3,     // read and write, created when missing, positioned at the end
};

// Seek methods.
enum : int32_t { xk_SEEK_BEGIN = 0, xk_SEEK_CURRENT = 1, xk_SEEK_END = 2 };

class xcFile {
public:
    // The full name field holds 255 characters and the terminating zero.
    static constexpr size_t kNameSize = 256;

    xcFile();
    // Stores the mode and prefix and builds the full name; does not open.
    xcFile(const char* name, int16_t mode, int32_t prefixId = 0);
    ~xcFile();
    xcFile(const xcFile&) = delete;
    xcFile& operator=(const xcFile&) = delete;

    // Opens the stored name; 1 when open, 0 when already open, unnamed or on failure.
    int32_t xOpen();
    // Stores mode and prefix, rebuilds the full name when it differs and opens; 1 on success.
    int32_t xOpen(const char* name, int16_t mode, int32_t prefixId = 0);
    // Bytes transferred; 0 when not open or on failure.
    int32_t xRead(void* buffer, int32_t n);
    int32_t xWrite(const void* buffer, int32_t n);
    // 1 when an open file was closed, 0 when it was not open.
    int32_t xClose();
    // The new position (method xk_SEEK_*), 0 when not open or on failure.
    uint32_t xSeek(int32_t distance, int32_t method);
    uint32_t xSeekEnd() { return xSeek(0, xk_SEEK_END); }
    // 1 when the file is open or can be opened for reading.
    int32_t xExists();
    // Closes, then deletes the file by its full name; 1 on success.
    int32_t xDelete();
    // The size in bytes (opening for the moment when closed); 0 when it cannot be opened.
    uint32_t xSize();

    const char* xGetName() const { return name_; }
    int16_t xGetMode() const { return mode_; }
    int32_t xGetPrefixId() const { return prefixId_; }
    bool xIsOpen() const { return open_ != 0; }
    // True when the last name given was refused because prefix + name exceed 255 characters;
    // the record then holds the empty name and will not open.
    bool xNameTooLong() const { return nameTooLong_; }

protected:
    void xBuildName(const char* name);
    // One byte, for the line reader: 1 read, 0 at the end or on failure.
    int32_t xReadByte(char* byte);

private:
    bool openStored();
    // Gives back read-ahead bytes of the line reader so the file position is the logical one.
    void dropReadAhead();

    char name_[kNameSize];
    int16_t mode_ = xk_FILE_READ;
    int32_t prefixId_ = 0;
    int32_t open_ = 0;
    vorn::os::File file_;
    bool nameTooLong_ = false;
    // Read-ahead for the byte-by-byte line reader.
    static constexpr int32_t kReadAheadSize = 4096;
    char readAhead_[kReadAheadSize];
    int32_t readAheadPos_ = 0;
    int32_t readAheadLen_ = 0;
};

class xcTextFile : public xcFile {
public:
    xcTextFile() = default;
    xcTextFile(const char* name, int16_t mode, int32_t prefixId, int16_t maxLineLength);

    // Reads one line of at most n characters (n < 0: the maximum line length - 1) into
    // buffer, which must hold n + 1 characters. Only CR LF ends a line and is not stored; a
    // lone CR or LF stays in the text; a longer line is cut and its rest is the next line.
    // Answers the length, or -1 at the end of the file when nothing was read.
    int32_t xReadLine(char* buffer, int32_t n);

    int16_t xGetMaxLineLength() const { return maxLineLength_; }
    void xSetMaxLineLength(int16_t length) { maxLineLength_ = length; }

private:
    int16_t maxLineLength_ = 256;
};

// The four global file slots for the game's own files (options, saves, turn files).
constexpr int32_t xk_FILE_SLOTS = 4;
// Opens name (no prefix) in the lowest free slot; the slot 0..3, or -1 when all are in use
// or the open fails (the slot stays free).
int32_t xFileOpen(const char* name, int16_t mode);
// Closes the slot's file and frees it; nothing for a free or invalid slot.
void xFileClose(int32_t slot);
// Bytes transferred; 0 for a free or invalid slot or on failure.
int32_t xFileRead(int32_t slot, void* buffer, int32_t n);
int32_t xFileWrite(int32_t slot, const void* buffer, int32_t n);
// Closes every slot (the program's end; tests between cases).
void xFileCloseAll();

bool xFileExists(const char* name);
// Nonzero on success.
int32_t xFileDelete(const char* name);
// Replaces the file `name` (no prefix) with `n` bytes in one step: they go to a temporary
// file beside it, which takes the name only once complete and on the disc. 1 on success; on
// any failure (full disc, read-only folder, refused name) 0, and the old file is as it was.
int32_t xFileReplace(const char* name, const void* data, uint32_t n);
int32_t xMakeDir(const char* path);

// The find record of the wild-card search (280 bytes as the game lays it out).
constexpr uint32_t xk_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t xk_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t xk_ATTRIBUTE_NORMAL = 0x80;
struct xFindData {
    uint32_t attributes;
    uint32_t creationTime;  // seconds since 1970, saturated to 32 bits
    uint32_t accessTime;
    uint32_t writeTime;
    uint32_t size;          // saturated to 32 bits
    char name[260];
};
static_assert(sizeof(xFindData) == 280);

// A search of one's own; null when none is open.
struct xFindSearch;
using xFindHandle = xFindSearch*;

// The shared search: answers the first (next) matching name, pointing into the shared find
// record, or null at the end, when nothing matches or no search is open. The pattern may
// hold '*' and '?' in its last component; both layers of the game tree are listed.
const char* xFindFirst(const char* pattern);
const char* xFindNext();
void xFindClose();
// The same on the caller's handle; the record is copied into *record when it is not null,
// and the answer points into *record (or into the search when record is null).
const char* xFindFirst(const char* pattern, xFindHandle* handle, xFindData* record);
const char* xFindNext(xFindHandle* handle, xFindData* record);
void xFindClose(xFindHandle* handle);

// 0 when the drive is not mapped, otherwise 1 removable, 2 network, 3 fixed, 4 CD-ROM,
// 5 RAM disk. The letter is taken in upper case.
int32_t xGetDriveKind(char letter);
// Kinds selected by these bits are searched for "<letter>:<path>", A to Z; the first letter
// holding the file, or 0.
constexpr int32_t xk_DRIVE_CDROM = 1;
constexpr int32_t xk_DRIVE_NETWORK = 2;
constexpr int32_t xk_DRIVE_FIXED = 4;
constexpr int32_t xk_DRIVE_REMOVABLE = 8;
constexpr int32_t xk_DRIVE_RAMDISK = 16;
char xFindDriveWithFile(const char* path, int32_t kinds);
// Free bytes where rootPath lives, saturated to 32 bits; 0 when unknown.
uint32_t xGetDiskFree(const char* rootPath);
uint64_t xGetDiskFree64(const char* rootPath);
