#include "platform/os/atomicFile.h"

#include "platform/os/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>
#include <system_error>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <signal.h>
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

// The process number of a name replaceFile gives its temporaries, or 0 for any other name.
pid_t temporaryOwner(const std::string& name) {
    constexpr std::string_view tail = ".tmp";
    if (name.size() < 1 + 1 + 1 + 5 + tail.size() || name[0] != '.' ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    // Backwards over "<pid>-<n>-<attempt>" to the '.' that ends the file's own name.
    const std::string middle = name.substr(1, name.size() - 1 - tail.size());
    size_t end = middle.size();
    std::string fields[3];
    for (int k = 2; k >= 0; --k) {
        size_t start = end;
        while (start > 0 && middle[start - 1] >= '0' && middle[start - 1] <= '9') --start;
        if (start == end || end - start > 10 || start == 0) return 0;
        fields[k] = middle.substr(start, end - start);
        const char separator = k == 0 ? '.' : '-';
        if (middle[start - 1] != separator) return 0;
        end = start - 1;
    }
    if (end == 0) return 0;  // no file name before the numbers
    const long long pid = std::stoll(fields[0]);
    return pid > 0 && pid <= 0x7fffffffLL ? static_cast<pid_t>(pid) : 0;
}

bool processIsAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

} // namespace

int removeStaleTemporaries(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return 0;
    const pid_t self = ::getpid();
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    int removed = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        const pid_t owner = temporaryOwner(name);
        if (owner == 0) continue;
        // Only plain files: symlink_status does not follow a link.
        if (!fs::is_regular_file(it->symlink_status(error)) || error) continue;
        if (owner != self && processIsAlive(owner)) {
            const auto written = fs::last_write_time(it->path(), error);
            if (error || written > dayAgo) continue;
        }
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

int replaceFile(const fs::path& path, const void* data, size_t size) {
    if (path.empty() || path.filename().empty() || (size > 0 && data == nullptr)) return EINVAL;
    // The entry itself, not what a link points to: the rename below replaces a link or a
    // pipe without opening it, but would refuse a folder only after the whole write.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return EISDIR;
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
