/*
 * Supplies the game's binary files as whole byte vectors from one of two interchangeable stores.
 * Callers ask gameFileStore, which answers the installed store or, with none installed, the
 * engine-backed one. The engine store reads in chunks up to the caller's limit, and its listing
 * joins the engine's search with a second walk over the resolver's directories. The memory store
 * passes each name through key, so reading, writing and listing agree on what counts as the same
 * file.
 */
#include "game/model/records/fileBytes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/core/xcFile.h"
#include "game/model/records/deterministic.h"
#include "platform/os/pathResolver.h"

namespace tavik {

std::string lowerAscii(std::string s) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // so each byte goes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

bool endsWithNoCase(const std::string& name, const std::string& tail) {
    if (tail.size() > name.size()) return false;
    return lowerAscii(name.substr(name.size() - tail.size())) == lowerAscii(tail);
}

// Not owned: whoever installs a store keeps it alive until another one, or null, is installed.
GameFileStore* installedStore = nullptr;

} // namespace

GameFileStore::ReadResult EngineFileStore::read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    xcFile file(name.c_str(), xk_FILE_READ);
    if (file.xOpen() != 1) return ReadResult::missing;
    // The size is taken by reading, not from the directory: what counts is what arrives.
    std::vector<uint8_t> bytes;
    uint8_t chunk[8192];
    for (;;) {
        const int32_t got = file.xRead(chunk, static_cast<int32_t>(sizeof(chunk)));
        if (got <= 0) break;
        // Tested before the chunk is appended, so bytes holds at most maxBytes; a file of exactly
        // maxBytes still passes. On this exit out stays empty, because it is filled only after the
        // last chunk.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            file.xClose();
            return ReadResult::tooLarge;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    file.xClose();
    out = std::move(bytes);
    return ReadResult::ok;
}

bool EngineFileStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Never truncated in place: a save that fails half-way must not cost the player the old one.
    if (bytes.size() > UINT32_MAX) return false;
    // The length goes over as 32 bits; the test above keeps this cast from cutting it short.
    return xFileReplace(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == 1;
}

std::vector<std::string> EngineFileStore::list(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    const std::string pattern = folder + "\\*" + extension;
    xFindHandle handle = nullptr;
    for (const char* n = xFindFirst(pattern.c_str(), &handle, nullptr); n != nullptr; n = xFindNext(&handle, nullptr)) {
        std::string name(n);
        if (endsWithNoCase(name, extension)) names.push_back(name);
    }
    xFindClose(&handle);
    // The engine's search leaves out a symbolic link that points nowhere; it still takes its
    // name in the folder, so the game lists it (as a file that holds no game) instead of
    // counting its slot free.
    std::string dirName = folder;
    std::replace(dirName.begin(), dirName.end(), '\\', '/');
    bool added = false;
    for (const std::filesystem::path& dir : vorn::os::currentPathResolver()->directoriesFor(dirName)) {
        std::error_code error;
        std::filesystem::directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (!endsWithNoCase(name, extension)) continue;
            std::error_code statError;
            if (!std::filesystem::is_symlink(it->symlink_status(statError)) || statError) continue;
            // exists follows the link, so a link whose target is there is skipped and only
            // dangling ones go on.
            if (std::filesystem::exists(it->path(), statError)) continue;
            // Several directories may hold the same name, and the first search may have found it
            // already; it is entered once, compared without case.
            const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return lowerAscii(n) == lowerAscii(name); });
            if (!listed) {
                names.push_back(name);
                added = true;
            }
        }
    }
    if (added) std::sort(names.begin(), names.end());
    return names;
}

bool EngineFileStore::plainFile(const std::string& name) {
    const auto path = vorn::os::currentPathResolver()->findExisting(name);
    if (!path) return true;
    std::error_code error;
    // symlink_status looks at the entry itself, not at what a link points to.
    const auto status = std::filesystem::symlink_status(*path, error);
    return !error && std::filesystem::is_regular_file(status);
}

// Lower case first, then backslashes, then the leading dot parts go: "./Save/A.DAT" becomes
// ".\save\a.dat" and then "save\a.dat". The slashes must be turned before the stripping, or a
// leading "./" would not be recognised.
std::string MemoryFileStore::key(const std::string& name) {
    std::string k = lowerAscii(name);
    std::replace(k.begin(), k.end(), '/', '\\');
    while (k.rfind(".\\", 0) == 0) k.erase(0, 2);
    return k;
}

GameFileStore::ReadResult MemoryFileStore::read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    const auto it = files.find(key(name));
    if (it == files.end()) return ReadResult::missing;
    if (it->second.size() > maxBytes) return ReadResult::tooLarge;
    out = it->second;
    return ReadResult::ok;
}

bool MemoryFileStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    files[key(name)] = bytes;
    return true;
}

std::vector<std::string> MemoryFileStore::list(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    // The closing backslash keeps the folder "save" from matching a key such as "saves\a.dat".
    const std::string prefix = key(folder) + "\\";
    for (const auto& [k, bytes] : files) {
        if (k.rfind(prefix, 0) != 0) continue;
        const std::string rest = k.substr(prefix.size());
        // A further backslash means a subfolder, whose files are left out. Names come back in
        // lower case and in map order, since they are cut from the keys.
        if (rest.find('\\') == std::string::npos && endsWithNoCase(rest, extension)) names.push_back(rest);
    }
    return names;
}

GameFileStore& gameFileStore() {
    static EngineFileStore engineStore;
    // Chosen at each call, so a reference kept from before setGameFileStore still points to the
    // earlier store.
    return installedStore != nullptr ? *installedStore : engineStore;
}

void setGameFileStore(GameFileStore* store) {
    installedStore = store;
}

} // namespace tavik
