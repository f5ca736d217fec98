#include "engine/core/xDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/pathResolver.h"
#include "platform/os/thread.h"

namespace {

constexpr size_t kFileNameSize = 16;   // 15 characters and the zero
constexpr size_t kMessageSize = 256;
// A run that logs for days (or at a high level) must not fill the disc: past this size the
// log moves aside to "<name>.old" (replacing the one before) and starts afresh.
constexpr int64_t kDefaultFileLimit = 8 * 1024 * 1024;

// Before set-up messages go to standard output, as text: never as a format.
void printToStdout(const char* text) {
    std::fputs(text, stdout);
}

void printNowhere(const char*) {}

struct DebugLog {
    vorn::os::RecursiveMutex mutex;  // a callback may itself log
    xDebugOutputFn output = printToStdout;
    char fileName[kFileNameSize] = "debug.out";
    int32_t fileOn = 0;
    int32_t threshold = 0;
    int32_t timestamps = 0;
    uint64_t startMs = 0;
    int64_t fileLimit = kDefaultFileLimit;
};

DebugLog& debugLog() {
    static DebugLog log;
    return log;
}

FILE* openLogFile(const DebugLog& log) {
    if (!log.fileOn) return nullptr;
    const auto path = vorn::os::currentPathResolver()->forWrite(log.fileName);
    if (!path) return nullptr;
    // Opened without blocking and kept only when it is a regular file: a FIFO left under the
    // log's name in the user folder would otherwise stop the program at its first log line.
    const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

void rotateLogFile(const DebugLog& log) {
    const auto resolver = vorn::os::currentPathResolver();
    const auto current = resolver->findWritable(log.fileName);
    if (!current) return;
    const std::string oldName = std::string(log.fileName) + ".old";
    const auto old = resolver->forWrite(oldName);
    // Without a place for the old part the log is cut rather than left to grow.
    if (!old || std::rename(current->c_str(), old->c_str()) != 0) vorn::os::removeFile(*current);
}

void emit(DebugLog& log, int32_t level, const char* text) {
    FILE* file = openLogFile(log);
    if (log.timestamps) {
        const uint64_t elapsed = vorn::os::nowMs64() - log.startMs;
        const long t = static_cast<long>(elapsed);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%02ld:%02ld:%02ld.%03ld: ", t / 3600000, t / 60000 % 60, t / 1000 % 60,
                      t % 1000);
        if (file) std::fputs(stamp, file);
        log.output(stamp);
    }
    for (int32_t step = 0; step < level; ++step) {
        log.output(" ");
        if (file) std::fputs("    ", file);
    }
    // A leading '@' is a marker for the reader of the log, not part of the message.
    if (text[0] == '@' && text[1] != '\0') ++text;
    log.output(text);
    if (file) {
        std::fputs(text, file);
        const long size = std::ftell(file);
        std::fclose(file);
        if (size >= 0 && size >= log.fileLimit) rotateLogFile(log);
    }
}

} // namespace

void xDebugInit(xDebugOutputFn callback, const char* fileName, uint32_t flags) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    log.output = callback ? callback : printNowhere;
    if (fileName && fileName[0] != '\0' && std::strlen(fileName) < kFileNameSize) {
        std::memcpy(log.fileName, fileName, std::strlen(fileName) + 1);
    }
    if (flags & xk_DEBUG_TIMESTAMPS) log.timestamps = 1;
    if (flags & xk_DEBUG_DELETEFILE) {
        if (const auto path = vorn::os::currentPathResolver()->findWritable(log.fileName)) {
            vorn::os::removeFile(*path);
        }
    }
    log.startMs = vorn::os::nowMs64();
}

int32_t xDebugSetFileLog(int32_t on) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    const int32_t previous = log.fileOn;
    log.fileOn = on;
    return previous;
}

int64_t xDebugSetFileLimit(int64_t bytes) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    const int64_t previous = log.fileLimit;
    log.fileLimit = bytes > 0 ? bytes : kDefaultFileLimit;
    return previous;
}

int32_t xDebugSetLevel(int32_t level) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    const int32_t previous = log.threshold;
    log.threshold = level;
    return previous;
}

int32_t xDebugGetLevel() {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    return log.threshold;
}

void xDebugText(int32_t level, const char* text) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    if (level > log.threshold) return;
    emit(log, level, text ? text : "");
}

void xDebugPrintfLiteral(int32_t level, const char* format, ...) {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    if (level > log.threshold) return;
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    if (written < 0) message[0] = '\0';
    emit(log, level, message);
}

void xDebugReset() {
    DebugLog& log = debugLog();
    std::lock_guard lock(log.mutex);
    log.output = printToStdout;
    std::strcpy(log.fileName, "debug.out");
    log.fileOn = 0;
    log.threshold = 0;
    log.timestamps = 0;
    log.startMs = 0;
    log.fileLimit = kDefaultFileLimit;
}
