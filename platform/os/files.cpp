#include "platform/os/files.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vorn::os {

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File File::open(const fs::path& path, FileMode mode, int* error) {
    // Non-blocking, so that a FIFO or a device where a file was expected answers at once
    // instead of waiting for a writer that never comes; it is refused just below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case FileMode::ReadWrite:
    case FileMode::Append: flags |= O_RDWR | O_CREAT; break;
    case FileMode::Read: flags |= O_RDONLY; break;
    // No O_TRUNC here: the file is emptied only once the lock shows nobody else has it open.
    case FileMode::Create: flags |= O_WRONLY | O_CREAT; break;
    }
    File file;
    file.fd_ = ::open(path.c_str(), flags, 0644);
    if (file.fd_ < 0) {
        if (error) *error = errno;
        return File();
    }
    struct stat info {};
    if (::fstat(file.fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error) *error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return File();
    }
    // Reads and writes of a regular file then behave as they always did.
    if (const int status = ::fcntl(file.fd_, F_GETFL); status >= 0) ::fcntl(file.fd_, F_SETFL, status & ~O_NONBLOCK);
    const int lockKind = mode == FileMode::Read ? LOCK_SH : LOCK_EX;
    if (::flock(file.fd_, lockKind | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (error) *error = EBUSY;
        return File();
    }
    if (mode == FileMode::Create && ::ftruncate(file.fd_, 0) != 0) {
        if (error) *error = errno;
        return File();
    }
    if (mode == FileMode::Append && ::lseek(file.fd_, 0, SEEK_END) < 0) {
        if (error) *error = errno;
        return File();
    }
    if (error) *error = 0;
    return file;
}

int64_t File::read(void* buffer, size_t n) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

int64_t File::write(const void* buffer, size_t n) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<int64_t>(done) : -1;
        }
        done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
}

int64_t File::seek(int64_t offset, SeekFrom from) {
    if (fd_ < 0) return -1;
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool File::close() {
    if (fd_ < 0) return false;
    // Closing the descriptor also drops its flock.
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

bool removeFile(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool makeDirectory(const fs::path& path) {
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool copyFile(const fs::path& from, const fs::path& to) {
    File source = File::open(from, FileMode::Read);
    if (!source.isOpen()) return false;
    File target = File::open(to, FileMode::Create);
    if (!target.isOpen()) return false;
    char buffer[16384];
    for (;;) {
        const int64_t got = source.read(buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) break;
        if (target.write(buffer, static_cast<size_t>(got)) != got) return false;
    }
    return target.close();
}

namespace {

DirectoryEntry entryFromStat(std::string name, const struct stat& info) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.isDirectory = S_ISDIR(info.st_mode);
    entry.isSpecial = !entry.isDirectory && !S_ISREG(info.st_mode);
    entry.readOnly = (info.st_mode & S_IWUSR) == 0;
    entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
    entry.changeTime = static_cast<int64_t>(info.st_ctime);
    entry.accessTime = static_cast<int64_t>(info.st_atime);
    entry.writeTime = static_cast<int64_t>(info.st_mtime);
    return entry;
}

} // namespace

std::vector<DirectoryEntry> listDirectory(const fs::path& folder) {
    std::vector<DirectoryEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(dirFd, item->d_name, &info, 0) != 0) continue;  // dangling link, raced removal
        entries.push_back(entryFromStat(name, info));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

std::optional<DirectoryEntry> statEntry(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return entryFromStat(path.filename().string(), info);
}

namespace {

std::optional<uint64_t> statvfsFreeSpace(const fs::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    const unsigned __int128 bytes = static_cast<unsigned __int128>(info.f_bavail) * info.f_frsize;
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

std::mutex freeSpaceMutex;
FreeSpaceFunction freeSpaceFunction;

} // namespace

std::optional<uint64_t> freeSpaceBytes(const fs::path& path) {
    FreeSpaceFunction function;
    {
        std::lock_guard lock(freeSpaceMutex);
        function = freeSpaceFunction;
    }
    return function ? function(path) : statvfsFreeSpace(path);
}

void setFreeSpaceFunction(FreeSpaceFunction function) {
    std::lock_guard lock(freeSpaceMutex);
    freeSpaceFunction = std::move(function);
}

} // namespace vorn::os
