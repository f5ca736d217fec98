#include "engine/core/xcFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/xPathPrefix.h"
#include "platform/os/atomicFile.h"
#include "platform/os/pathResolver.h"

namespace os = vorn::os;

namespace {

std::optional<os::FileMode> fileModeOf(int16_t mode) {
    switch (mode) {
    case xk_FILE_READWRITE: return os::FileMode::ReadWrite;
    case xk_FILE_READ: return os::FileMode::Read;
    case xk_FILE_CREATE: return os::FileMode::Create;
    case xk_FILE_APPEND: return os::FileMode::Append;
    default: return std::nullopt;
    }
}

uint32_t saturate32(uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

} // namespace

xcFile::xcFile() {
    name_[0] = '\0';
}

xcFile::xcFile(const char* name, int16_t mode, int32_t prefixId) : mode_(mode), prefixId_(prefixId) {
    name_[0] = '\0';
    xBuildName(name);
}

xcFile::~xcFile() {
    xClose();
}

void xcFile::xBuildName(const char* name) {
    nameTooLong_ = false;
    name_[0] = '\0';
    if (!name) return;
    std::string full;
    if (prefixId_ != 0 && xGetPathPrefixCallback()) full = xPathPrefixFor(prefixId_, name);
    full += name;
    // Cutting a long name would open a different file; such a name is refused instead.
    if (full.size() >= kNameSize) {
        nameTooLong_ = true;
        return;
    }
    std::memcpy(name_, full.c_str(), full.size() + 1);
}

bool xcFile::openStored() {
    const auto mode = fileModeOf(mode_);
    if (!mode || name_[0] == '\0') return false;
    const auto resolver = os::currentPathResolver();
    std::optional<os::fs::path> path;
    switch (*mode) {
    case os::FileMode::Read: path = resolver->findExisting(name_); break;
    case os::FileMode::Create: path = resolver->forWrite(name_, false); break;
    // Updating a file that ships read-only starts from its contents in the user's copy.
    case os::FileMode::ReadWrite:
    case os::FileMode::Append: path = resolver->forWrite(name_, true); break;
    }
    if (!path) return false;
    file_ = os::File::open(*path, *mode);
    readAheadPos_ = readAheadLen_ = 0;
    open_ = file_.isOpen() ? 1 : 0;
    return open_ != 0;
}

int32_t xcFile::xOpen() {
    if (open_) return 0;
    return openStored() ? 1 : 0;
}

int32_t xcFile::xOpen(const char* name, int16_t mode, int32_t prefixId) {
    if (open_ || !name || name[0] == '\0') return 0;
    mode_ = mode;
    prefixId_ = prefixId;
    if (std::strcmp(name, name_) != 0) xBuildName(name);
    return openStored() ? 1 : 0;
}

void xcFile::dropReadAhead() {
    if (readAheadPos_ < readAheadLen_) file_.seek(readAheadPos_ - readAheadLen_, os::SeekFrom::Current);
    readAheadPos_ = readAheadLen_ = 0;
}

int32_t xcFile::xRead(void* buffer, int32_t n) {
    if (!open_ || !buffer || n <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int32_t done = std::min(n, readAheadLen_ - readAheadPos_);
    if (done > 0) {
        std::memcpy(out, readAhead_ + readAheadPos_, static_cast<size_t>(done));
        readAheadPos_ += done;
    } else {
        done = 0;
    }
    if (done < n) {
        const int64_t got = file_.read(out + done, static_cast<size_t>(n - done));
        if (got > 0) done += static_cast<int32_t>(got);
    }
    return done;
}

int32_t xcFile::xReadByte(char* byte) {
    if (!open_) return 0;
    if (readAheadPos_ >= readAheadLen_) {
        const int64_t got = file_.read(readAhead_, kReadAheadSize);
        readAheadPos_ = 0;
        readAheadLen_ = got > 0 ? static_cast<int32_t>(got) : 0;
        if (readAheadLen_ == 0) return 0;
    }
    *byte = readAhead_[readAheadPos_++];
    return 1;
}

int32_t xcFile::xWrite(const void* buffer, int32_t n) {
    if (!open_ || !buffer || n <= 0) return 0;
    dropReadAhead();
    const int64_t put = file_.write(buffer, static_cast<size_t>(n));
    return put > 0 ? static_cast<int32_t>(put) : 0;
}

int32_t xcFile::xClose() {
    if (!open_) return 0;
    open_ = 0;
    readAheadPos_ = readAheadLen_ = 0;
    return file_.close() ? 1 : 0;
}

uint32_t xcFile::xSeek(int32_t distance, int32_t method) {
    if (!open_) return 0;
    os::SeekFrom from;
    switch (method) {
    case xk_SEEK_BEGIN: from = os::SeekFrom::Begin; break;
    case xk_SEEK_CURRENT: from = os::SeekFrom::Current; break;
    case xk_SEEK_END: from = os::SeekFrom::End; break;
    default: return 0;
    }
    dropReadAhead();
    const int64_t position = file_.seek(distance, from);
    return position < 0 ? 0 : saturate32(static_cast<uint64_t>(position));
}

int32_t xcFile::xExists() {
    if (open_) return 1;
    const int16_t saved = mode_;
    mode_ = xk_FILE_READ;
    const bool opened = openStored();
    xClose();
    mode_ = saved;
    return opened ? 1 : 0;
}

int32_t xcFile::xDelete() {
    xClose();
    if (name_[0] == '\0') return 0;
    const auto path = os::currentPathResolver()->findWritable(name_);
    return path && os::removeFile(*path) ? 1 : 0;
}

uint32_t xcFile::xSize() {
    if (open_) {
        const int64_t size = file_.size();
        return size < 0 ? 0 : saturate32(static_cast<uint64_t>(size));
    }
    // Measured through a read-only open: the stored mode may be "create", which would empty it.
    const int16_t saved = mode_;
    mode_ = xk_FILE_READ;
    uint32_t size = 0;
    if (openStored()) {
        const int64_t bytes = file_.size();
        size = bytes < 0 ? 0 : saturate32(static_cast<uint64_t>(bytes));
        xClose();
    }
    mode_ = saved;
    return size;
}

xcTextFile::xcTextFile(const char* name, int16_t mode, int32_t prefixId, int16_t maxLineLength)
    : xcFile(name, mode, prefixId), maxLineLength_(maxLineLength) {}

int32_t xcTextFile::xReadLine(char* buffer, int32_t n) {
    if (!buffer) return -1;
    if (n < 0) n = std::max<int32_t>(0, maxLineLength_ - 1);
    int32_t count = 0;
    bool crSeen = false;
    bool lfSeen = false;
    while (count < n) {
        char byte;
        if (!xReadByte(&byte)) {
            if (count == 0) {
                buffer[0] = '\0';
                return -1;
            }
            break;
        }
        buffer[count++] = byte;
        if (byte == '\r') {
            crSeen = true;
            lfSeen = false;
        } else if (byte == '\n') {
            lfSeen = true;
        } else {
            crSeen = lfSeen = false;
        }
        if (crSeen && lfSeen) break;
    }
    if (crSeen && lfSeen) count -= 2;
    buffer[count] = '\0';
    return count;
}

// ---- the four global file slots ----

namespace {

struct FileSlots {
    xcFile files[xk_FILE_SLOTS];
    int32_t inUse[xk_FILE_SLOTS] = {};
};

FileSlots& fileSlots() {
    static FileSlots slots;
    return slots;
}

bool validSlot(int32_t slot) {
    return slot >= 0 && slot < xk_FILE_SLOTS;
}

} // namespace

int32_t xFileOpen(const char* name, int16_t mode) {
    FileSlots& slots = fileSlots();
    for (int32_t slot = 0; slot < xk_FILE_SLOTS; ++slot) {
        if (slots.inUse[slot]) continue;
        if (!slots.files[slot].xOpen(name, mode, 0)) return -1;
        slots.inUse[slot] = 1;
        return slot;
    }
    return -1;
}

void xFileClose(int32_t slot) {
    if (!validSlot(slot)) return;
    FileSlots& slots = fileSlots();
    if (!slots.inUse[slot]) return;
    slots.files[slot].xClose();
    slots.inUse[slot] = 0;
}

int32_t xFileRead(int32_t slot, void* buffer, int32_t n) {
    if (!validSlot(slot) || !fileSlots().inUse[slot]) return 0;
    return fileSlots().files[slot].xRead(buffer, n);
}

int32_t xFileWrite(int32_t slot, const void* buffer, int32_t n) {
    if (!validSlot(slot) || !fileSlots().inUse[slot]) return 0;
    return fileSlots().files[slot].xWrite(buffer, n);
}

void xFileCloseAll() {
    for (int32_t slot = 0; slot < xk_FILE_SLOTS; ++slot) xFileClose(slot);
}

// ---- helpers ----

bool xFileExists(const char* name) {
    if (!name || name[0] == '\0') return false;
    xcFile file(name, xk_FILE_READ, 0);
    return file.xExists() != 0;
}

int32_t xFileDelete(const char* name) {
    if (!name || name[0] == '\0') return 0;
    xcFile file(name, xk_FILE_READ, 0);
    return file.xDelete();
}

int32_t xFileReplace(const char* name, const void* data, uint32_t n) {
    if (!name || name[0] == '\0' || std::strlen(name) >= xcFile::kNameSize) return 0;
    const auto path = os::currentPathResolver()->forWrite(name, false);
    return path && os::replaceFile(*path, data, n) == 0 ? 1 : 0;
}

int32_t xMakeDir(const char* path) {
    if (!path || path[0] == '\0' || std::strlen(path) >= xcFile::kNameSize) return 0;
    const auto resolver = os::currentPathResolver();
    if (resolver->findWritable(path)) return 0;  // already there, as the old call failed
    const auto target = resolver->forWrite(path, false);
    return target && os::makeDirectory(*target) ? 1 : 0;
}

// ---- wild-card search ----

struct xFindSearch {
    std::vector<xFindData> results;
    size_t next = 0;
};

namespace {

xFindData findDataOf(const os::DirectoryEntry& entry) {
    xFindData data{};
    data.attributes = entry.isDirectory ? xk_ATTRIBUTE_DIRECTORY : 0;
    if (entry.readOnly) data.attributes |= xk_ATTRIBUTE_READONLY;
    if (data.attributes == 0) data.attributes = xk_ATTRIBUTE_NORMAL;
    const auto seconds = [](int64_t t) { return t < 0 ? 0u : saturate32(static_cast<uint64_t>(t)); };
    data.creationTime = seconds(entry.changeTime);
    data.accessTime = seconds(entry.accessTime);
    data.writeTime = seconds(entry.writeTime);
    data.size = saturate32(entry.size);
    std::memcpy(data.name, entry.name.c_str(), entry.name.size() + 1);
    return data;
}

bool sameNameFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

const char* deliver(xFindSearch* search, xFindData* record) {
    if (!search || search->next >= search->results.size()) return nullptr;
    xFindData& found = search->results[search->next++];
    if (!record) return found.name;
    *record = found;
    return record->name;
}

xFindHandle sharedSearch = nullptr;
xFindData sharedRecord{};

} // namespace

const char* xFindFirst(const char* pattern, xFindHandle* handle, xFindData* record) {
    if (!handle) return nullptr;
    xFindClose(handle);
    if (!pattern || pattern[0] == '\0') return nullptr;
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string folder;
    std::string mask = text;
    if (const size_t slash = text.rfind('/'); slash != std::string::npos) {
        folder = slash == 0 ? "/" : text.substr(0, slash);
        mask = text.substr(slash + 1);
    } else if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        folder = text.substr(0, 2);
        mask = text.substr(2);
    }
    if (mask.empty()) return nullptr;

    auto search = std::make_unique<xFindSearch>();
    for (const os::fs::path& dir : os::currentPathResolver()->directoriesFor(folder)) {
        for (const os::DirectoryEntry& entry : os::listDirectory(dir)) {
            // A name the record cannot hold is left out rather than cut into another name.
            if (entry.name.size() >= sizeof(xFindData::name) || !os::wildcardMatch(mask, entry.name)) continue;
            const bool seen = std::any_of(search->results.begin(), search->results.end(), [&](const xFindData& d) {
                return sameNameFolded(d.name, entry.name.c_str());
            });
            // The writable layer comes first, so its copy hides the read-only one.
            if (!seen) search->results.push_back(findDataOf(entry));
        }
    }
    if (search->results.empty()) return nullptr;
    std::stable_sort(search->results.begin(), search->results.end(), [](const xFindData& a, const xFindData& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    *handle = search.release();
    return deliver(*handle, record);
}

const char* xFindNext(xFindHandle* handle, xFindData* record) {
    return handle ? deliver(*handle, record) : nullptr;
}

void xFindClose(xFindHandle* handle) {
    if (!handle || !*handle) return;
    delete *handle;
    *handle = nullptr;
}

const char* xFindFirst(const char* pattern) {
    return xFindFirst(pattern, &sharedSearch, &sharedRecord);
}

const char* xFindNext() {
    return xFindNext(&sharedSearch, &sharedRecord);
}

void xFindClose() {
    xFindClose(&sharedSearch);
}

// ---- drives and space ----

int32_t xGetDriveKind(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z') return 0;
    return static_cast<int32_t>(os::currentPathResolver()->driveKind(upper));
}

char xFindDriveWithFile(const char* path, int32_t kinds) {
    if (!path) return 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        bool selected = false;
        switch (xGetDriveKind(letter)) {
        case 4: selected = kinds & xk_DRIVE_CDROM; break;
        case 2: selected = kinds & xk_DRIVE_NETWORK; break;
        case 3: selected = kinds & xk_DRIVE_FIXED; break;
        case 1: selected = kinds & xk_DRIVE_REMOVABLE; break;
        case 5: selected = kinds & xk_DRIVE_RAMDISK; break;
        default: break;
        }
        if (!selected) continue;
        char name[xcFile::kNameSize];
        const int length = std::snprintf(name, sizeof name, "%c:%s", letter, path);
        if (length < 0 || static_cast<size_t>(length) >= sizeof name) return 0;
        if (xFileExists(name)) return letter;
    }
    return 0;
}

uint64_t xGetDiskFree64(const char* rootPath) {
    const auto resolver = os::currentPathResolver();
    const auto root = resolver->spaceRootFor(rootPath && rootPath[0] ? rootPath : "C:\\");
    if (!root) return 0;
    return os::freeSpaceBytes(*root).value_or(0);
}

uint32_t xGetDiskFree(const char* rootPath) {
    return saturate32(xGetDiskFree64(rootPath));
}
