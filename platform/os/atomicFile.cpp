#include "platform/os/atomicFile.h"

#include "platform/os/files.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::os {

namespace {

std::mutex hookMutex;
std::function<void(const fs::path&)> beforeRenameHook;

// Unique among this process's writers; O_EXCL settles races with other processes.
fs::path temporaryName(const fs::path& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
    // Appended piece by piece: gcc 12 at -O3 misreads `"." + string` as an overlapping copy.
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(n);
    name += '-';
    name += std::to_string(attempt);
    name += ".tmp";
    return path.parent_path() / name;
}

int writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return EIO;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Makes the rename itself durable. A folder that cannot be flushed still holds the new file.
void flushFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

int replaceFile(const fs::path& path, const void* data, size_t size) {
    if (path.empty() || path.filename().empty() || (size > 0 && data == nullptr)) return EINVAL;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return EISDIR;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The whole new file must fit beside the old one, which stays until the rename.
    if (const auto free = freeSpaceBytes(folder); free && *free < size) return ENOSPC;

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = temporaryName(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;

    int error = writeAll(fd, data, size);
    // Without the flush a crash after the rename could leave the name on an empty file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        std::function<void(const fs::path&)> hook;
        {
            std::lock_guard lock(hookMutex);
            hook = beforeRenameHook;
        }
        if (hook) hook(temporary);
        if (::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    flushFolder(path.parent_path());
    return 0;
}

void setBeforeReplaceRenameHook(std::function<void(const fs::path& temporary)> hook) {
    std::lock_guard lock(hookMutex);
    beforeRenameHook = std::move(hook);
}

} // namespace vorn::os
