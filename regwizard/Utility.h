#pragma once
// General helpers of the wizard: paths (with "/" as the separator), disk queries, text trimming,
// formatting and number checks, a directory search and a re-entry guard. Except for the two
// classes they hold no state. The system side (folders, volumes, free space) is the platform
// layer's (platform/os).
#include "platform/os/files.h"
#include "platform/os/pathResolver.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pelreg {

// Paths. The names keep the wizard's historical vocabulary; the separator is "/" on this platform,
// where a path's root is "/" (there are no drive letters or server shares).

// Makes the path absolute (a relative one is taken from the current folder) and canonical: empty
// and "." components go, ".." takes the previous component away but never climbs above "/". Only
// the text is looked at; links are not followed. With trailingSeparator the result ends in "/".
bool NormalizePath(std::string& path, bool trailingSeparator);
// The folder where the volume holding the normalised path is mounted ("/", "/home", "/media/x"),
// without a trailing separator except for "/" itself. False only for an empty result.
bool GetPathRoot(std::string& root, const std::string& path);
// out = drive + directory, a separator, name, then "." (unless extension starts with one) and the
// extension when there is one.
std::string& MakePath(std::string& out, std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension);
// Splits into drive (always empty here), directory (keeping its final "/"), title and extension
// (from the last "." of the name, keeping the "."). Any output may be null.
void SplitPath(std::string_view path, std::string* drive, std::string* directory, std::string* title,
               std::string* extension);
std::string& AddBackslash(std::string& path);
std::string& RemoveBackslash(std::string& path, bool keepRoot);
std::string& JoinPath(std::string& out, std::string_view folder, std::string_view name);
std::string JoinPath(std::string_view folder, std::string_view name);
// Folder keeps its trailing separator; either output may be null.
void SplitFolderAndName(std::string_view path, std::string* folder, std::string* name);
// A folder that can be listed (found through CFileSearch).
bool DirectoryExists(const std::string& path);
// A file that is neither a folder, nor hidden (a dot name), nor a device, pipe or socket.
bool FileExists(const std::string& path);
// Creates every missing folder along the normalised path with the given mode.
bool CreateDirectoryPath(const std::string& path, unsigned mode);
// Whether a file can be made in the folder: a probe file is created there and removed again.
bool IsDirectoryWritable(const std::string& path);

// Disks. A "drive" is the volume mounted at a root folder (see GetPathRoot). Byte counts are
// 64-bit here (volumes have long outgrown 2 GiB); -1 when the query failed.
int64_t GetPathFreeBytes(const std::string& path);
int64_t GetDriveFreeBytes(const std::string& root);
int64_t GetPathClusterBytes(const std::string& path);
int64_t GetDriveClusterBytes(const std::string& root);
vorn::os::DriveKind GetDriveTypeOf(const std::string& root);

// File attribute bits of CFileSearch. Hidden is a name that begins with "."; system is anything
// that is neither a file nor a folder (devices, pipes, sockets); this platform keeps no archive bit.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;

// A search of one folder for the names a pattern ("folder/*.ext", "*" and "?" in the last part
// only, matched without regard to case) matches. Hidden, system and directory entries are passed
// over unless FindFirst's attributes ask for them.
class CFileSearch {
public:
    CFileSearch() = default;
    ~CFileSearch() { Close(); }
    CFileSearch(const CFileSearch&) = delete;
    CFileSearch& operator=(const CFileSearch&) = delete;

    // False when a search is already open or nothing matches.
    bool FindFirst(const std::string& pattern, uint32_t attributes);
    // False at the end, or without an open search.
    bool FindNext();
    void Close();
    bool IsOpen() const { return open_; }
    const std::string& GetName() const { return name_; }
    uint32_t GetAttributes() const { return attributes_; }
    // After FindFirst answered false: whether the folder exists and simply held no such entry
    // (the old "no more files"), rather than not being there.
    bool EndedWithNoMoreFiles() const { return noMoreFiles_; }

private:
    bool Advance();

    bool open_ = false;
    std::string folder_;
    std::string pattern_;
    std::vector<vorn::os::DirectoryEntry> entries_;
    size_t next_ = 0;
    std::string name_;
    uint32_t attributes_ = 0;
    uint32_t excluded_ = 0;
    bool noMoreFiles_ = false;
};

// Keeps a piece of code from running inside itself: the flag word is shared by every guard of that
// code, and only the guard that found it clear holds it.
class CReentryGuard {
public:
    explicit CReentryGuard(int32_t* flag) : flag_(flag) {}
    ~CReentryGuard() { Leave(); }
    CReentryGuard(const CReentryGuard&) = delete;
    CReentryGuard& operator=(const CReentryGuard&) = delete;

    bool TryEnter();
    void Leave();
    bool IsHeld() const { return held_ != 0; }

private:
    int32_t* flag_;
    int32_t held_ = 0;
};

// Text.
bool TrimText(std::string& text, bool trimLeft, bool trimRight);
bool IsIntInRange(std::string_view text, int32_t min, int32_t max);
bool IsUIntInRange(std::string_view text, uint32_t min, uint32_t max);
bool IsDoubleInRange(std::string_view text, double min, double max);
void FormatDouble(double value, int decimals, std::string& out);

// One value for FormatText: a number for "%d", a text or a string-table id for "%s".
struct StringId {
    uint32_t id;
};
class FormatArg {
public:
    FormatArg(int32_t number) : number_(number) {}
    FormatArg(const char* text) : text_(text ? text : "") {}
    FormatArg(std::string text) : text_(std::move(text)) {}
    FormatArg(std::string_view text) : text_(text) {}
    FormatArg(StringId id) : stringId_(id.id), isStringId_(true) {}
    int32_t Number() const { return number_; }
    std::string Text() const;

private:
    int32_t number_ = 0;
    std::string text_;
    uint32_t stringId_ = 0;
    bool isStringId_ = false;
};

// "%d" and "%s" take the next value, "%" and any other character gives that character, a final
// "%" is dropped. The format is only ever a literal or a string-table text, never expanded input.
std::string& FormatText(std::string& out, std::string_view format, std::initializer_list<FormatArg> values);
std::string& FormatText(std::string& out, StringId format, std::initializer_list<FormatArg> values);

// FormatText's result in the wizard's message box (CurrentWizardUi). The wizard's boxes have only
// an OK button and no help of their own, so type and help id are kept for callers' sake and the
// answer is kResultOk. parent: the wizard window the box belongs to, or null.
int MessageBoxFormat(void* parent, unsigned type, uint32_t helpId, std::string_view format,
                     std::initializer_list<FormatArg> values);
int MessageBoxFormat(void* parent, unsigned type, uint32_t helpId, StringId format,
                     std::initializer_list<FormatArg> values);
inline constexpr unsigned kMessageBoxOk = 0;

// Scales width and height to the largest size that fits the box with the same proportions (the
// system's rounded multiply-divide). A zero width or height is left alone.
void FitSizeKeepAspect(int& width, int& height, int boxWidth, int boxHeight);

// String table of the wizard's texts; throws PelregError for an id that has none.
std::string& LoadStringOrThrow(uint32_t id, std::string& out);
// The text of an id, or an empty text.
std::string LoadString(uint32_t id);

// Case-insensitive ASCII comparison, as the old profile and macro code matched names.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

} // namespace pelreg
