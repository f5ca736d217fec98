#pragma once
// Host files and folders for the engine's file layer. Paths here are already resolved host
// paths (see pathResolver.h); nothing in this header looks at game names.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn::os {

namespace fs = std::filesystem;

// The engine's four open modes.
enum class FileMode {
    ReadWrite,  // read and write; created when missing; nobody else may open it
    Read,       // must exist; others may read it too
    Create,     // write; always created empty; nobody else may open it
    Append,     // read and write; created when missing; positioned at the end
};

enum class SeekFrom { Begin, Current, End };

// An open host file (a POSIX descriptor). The old sharing rules are kept with advisory
// flock locks: readers share, every other mode is exclusive, and a conflicting open fails
// as a sharing violation did. Filesystems without flock simply do not lock.
class File {
public:
    File() = default;
    ~File() { close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `path` with `mode`; an unopened File on failure, with errno-style code in *error.
    // Only regular files open: a folder (EISDIR), a FIFO or a device (EINVAL) is refused
    // without waiting, as the open never blocks.
    static File open(const fs::path& path, FileMode mode, int* error = nullptr);

    bool isOpen() const { return fd_ >= 0; }
    // Bytes transferred, -1 on error; short only at end of file or on error.
    int64_t read(void* buffer, size_t n);
    int64_t write(const void* buffer, size_t n);
    // The new position, -1 on error (including a position before the start).
    int64_t seek(int64_t offset, SeekFrom from);
    int64_t size() const;  // -1 on error
    // False when the file was not open or the close reported an error.
    bool close();

private:
    int fd_ = -1;
};

bool removeFile(const fs::path& path);
// Creates one folder (its parent must exist), as the old CreateDirectory did.
bool makeDirectory(const fs::path& path);
// Copies a file byte for byte (used to lift a read-only file into the writable layer).
bool copyFile(const fs::path& from, const fs::path& to);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    bool isSpecial = false;  // neither a file nor a folder: a device, pipe or socket
    bool readOnly = false;
    uint64_t size = 0;
    int64_t changeTime = 0;  // seconds since 1970; POSIX keeps no creation time
    int64_t accessTime = 0;
    int64_t writeTime = 0;
};

// The entries of a folder without "." and "..", sorted by name; empty when it cannot be read.
std::vector<DirectoryEntry> listDirectory(const fs::path& folder);
// The entry for one path, or nullopt when it does not exist.
std::optional<DirectoryEntry> statEntry(const fs::path& path);

// Free bytes available to this user on the filesystem holding `path`; nullopt when unknown.
// Goes through an injectable function so tests can report sizes no test disk has.
using FreeSpaceFunction = std::function<std::optional<uint64_t>(const fs::path&)>;
std::optional<uint64_t> freeSpaceBytes(const fs::path& path);
// Installs `function`; an empty function restores the statvfs one.
void setFreeSpaceFunction(FreeSpaceFunction function);

} // namespace vorn::os
