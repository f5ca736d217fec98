#include "platform/os/pathResolver.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <cstring>

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/os/files.h"

namespace vorn::os {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

bool endsWithFolded(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && equalsFolded(text.substr(text.size() - tail.size()), tail);
}

bool isFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

bool pathExists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// The components of an absolute, lexically normal path; nullopt when it holds "..".
std::optional<std::vector<std::string>> absoluteComponents(const fs::path& path) {
    std::vector<std::string> parts;
    for (const fs::path& part : path.lexically_normal()) {
        const std::string text = part.string();
        if (text.empty() || text == "/" || text == ".") continue;
        if (text == "..") return std::nullopt;
        parts.push_back(text);
    }
    return parts;
}

// Names only: matching a component needs no stat of every entry.
std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.emplace_back(item->d_name);
    }
    ::closedir(dir);
    return names;
}

// Walks `components` below `root`, taking for each the entry that matches it without regard
// to ASCII case. Components that do not exist are appended as given; *complete tells
// whether every one was found.
fs::path matchBelow(const fs::path& root, const std::vector<std::string>& components, bool* complete) {
    fs::path current = root;
    bool found = true;
    for (const std::string& component : components) {
        if (found) {
            if (pathExists(current / component)) {
                current /= component;
                continue;
            }
            // Several spellings may exist; the first in byte order wins, whatever readdir's order.
            std::string match;
            for (const std::string& entry : entryNames(current)) {
                if (equalsFolded(entry, component) && (match.empty() || entry < match)) match = entry;
            }
            if (!match.empty()) {
                current /= match;
                continue;
            }
            found = false;
        }
        current /= component;
    }
    if (complete) *complete = found;
    return current;
}

std::optional<DriveKind> driveKindFromWord(std::string_view word) {
    static const std::pair<const char*, DriveKind> kinds[] = {
        {"none", DriveKind::None},       {"removable", DriveKind::Removable}, {"network", DriveKind::Network},
        {"fixed", DriveKind::Fixed},     {"cdrom", DriveKind::CdRom},         {"ramdisk", DriveKind::RamDisk},
    };
    for (const auto& [text, kind] : kinds) {
        if (equalsFolded(word, text)) return kind;
    }
    return std::nullopt;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path homeDirectory() {
    const std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return fs::temp_directory_path();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
fs::path xdgBase(const char* variable, const fs::path& fallback) {
    const fs::path value = environment(variable);
    return value.is_absolute() ? value : fallback;
}

fs::path absolutePath(const fs::path& path) {
    std::error_code ignored;
    const fs::path result = fs::absolute(path, ignored);
    return (result.empty() ? path : result).lexically_normal();
}

fs::path defaultDataDir() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // The build tree keeps the compiled data in <build>/gamedata; programs and tests sit
        // one to three folders below the build folder.
        fs::path dir = exe.parent_path();
        for (int level = 0; level < 4 && !dir.empty(); ++level) {
            if (isFolder(dir / "gamedata")) return dir / "gamedata";
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
        const fs::path installed = exe.parent_path().parent_path() / "share" / "tavik";
        if (isFolder(installed)) return installed;
    }
    return fs::current_path(error);
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    const auto match = [](std::string_view p, std::string_view n) {
        size_t pi = 0, ni = 0;
        size_t starP = std::string_view::npos, starN = 0;
        while (ni < n.size()) {
            if (pi < p.size() && (p[pi] == '?' || foldAscii(p[pi]) == foldAscii(n[ni]))) {
                ++pi;
                ++ni;
            } else if (pi < p.size() && p[pi] == '*') {
                starP = pi++;
                starN = ni;
            } else if (starP != std::string_view::npos) {
                pi = starP + 1;
                ni = ++starN;
            } else {
                return false;
            }
        }
        while (pi < p.size() && p[pi] == '*') ++pi;
        return pi == p.size();
    };
    if (match(pattern, name)) return true;
    // The old search saw a name without a dot as ending in an empty extension: "*.*" and
    // "README.*" both find "README".
    if (name.find('.') != std::string_view::npos) return false;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        return match(pattern.substr(0, pattern.size() - 2), name);
    }
    if (!pattern.empty() && pattern.back() == '.') return match(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

PathRoots PathRoots::fromEnvironment() {
    PathRoots roots;
    const std::string data = environment("TAVIK_DATA_DIR");
    roots.dataDir = absolutePath(data.empty() ? defaultDataDir() : fs::path(data));
    const std::string user = environment("TAVIK_USER_DIR");
    roots.userDir = absolutePath(
        user.empty() ? xdgBase("XDG_DATA_HOME", homeDirectory() / ".local" / "share") / "tavik" : fs::path(user));
    const std::string config = environment("TAVIK_CONFIG_DIR");
    roots.configDir = absolutePath(
        config.empty() ? xdgBase("XDG_CONFIG_HOME", homeDirectory() / ".config") / "tavik" : fs::path(config));

    roots.drives['C' - 'A'] = {DriveKind::Fixed, {}};
    roots.drives['D' - 'A'] = {DriveKind::CdRom, {}};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string variable = std::string("TAVIK_DRIVE_") + letter;
        const char* raw = std::getenv(variable.c_str());
        if (!raw) continue;
        const std::string value = raw;
        DriveMapping mapping{DriveKind::Fixed, {}};
        std::string folder = value;
        if (const size_t colon = value.find(':'); colon != std::string::npos) {
            if (const auto kind = driveKindFromWord(std::string_view(value).substr(0, colon))) {
                mapping.kind = *kind;
                folder = value.substr(colon + 1);
            }
        }
        if (!folder.empty()) mapping.root = absolutePath(folder);
        roots.drives[static_cast<size_t>(letter - 'A')] = mapping;
    }
    return roots;
}

struct PathResolver::Parsed {
    std::vector<fs::path> readLayers;  // searched in order
    fs::path writeRoot;
    std::vector<std::string> components;
    bool isTreeRoot = false;  // the name was the root of the game tree itself
};

namespace {

void addLayer(std::vector<fs::path>& layers, const fs::path& layer) {
    if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
}

} // namespace

static std::optional<PathResolver::Parsed> parseName(const PathRoots& roots, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string text(name);
    if (text.find('\0') != std::string::npos) return std::nullopt;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/') return std::nullopt;  // UNC

    enum class Area { Tree, Config, Folder } area = Area::Tree;
    fs::path folder;
    std::string_view rest = text;

    const char first = static_cast<char>(text[0] & ~0x20);
    if (text.size() >= 2 && text[1] == ':' && first >= 'A' && first <= 'Z') {
        const DriveMapping& drive = roots.drives[static_cast<size_t>(first - 'A')];
        if (drive.kind == DriveKind::None) return std::nullopt;
        if (!drive.root.empty()) {
            area = Area::Folder;
            folder = drive.root;
        }
        rest.remove_prefix(2);
    } else if (text[0] == '/') {
        // A host path the program built from a root stays in that root's area; any other
        // leading separator means the root of the game tree, as on the old current drive.
        const auto parts = absoluteComponents(fs::path(text));
        if (!parts) return std::nullopt;
        struct Candidate {
            const fs::path* root;
            Area area;
        };
        std::vector<Candidate> candidates = {{&roots.configDir, Area::Config},
                                             {&roots.userDir, Area::Tree},
                                             {&roots.dataDir, Area::Tree}};
        for (const DriveMapping& drive : roots.drives) {
            if (drive.kind != DriveKind::None && !drive.root.empty()) candidates.push_back({&drive.root, Area::Folder});
        }
        size_t bestLength = 0;
        for (const Candidate& candidate : candidates) {
            const auto rootParts = absoluteComponents(*candidate.root);
            if (!rootParts || rootParts->empty() || rootParts->size() > parts->size()) continue;
            if (!std::equal(rootParts->begin(), rootParts->end(), parts->begin())) continue;
            if (rootParts->size() > bestLength) {
                bestLength = rootParts->size();
                area = candidate.area;
                folder = *candidate.root;
            }
        }
        if (bestLength > 0) {
            PathResolver::Parsed parsed;
            parsed.components.assign(parts->begin() + static_cast<std::ptrdiff_t>(bestLength), parts->end());
            if (area == Area::Config) {
                parsed.readLayers = {roots.configDir};
                parsed.writeRoot = roots.configDir;
            } else if (area == Area::Folder) {
                parsed.readLayers = {folder};
                parsed.writeRoot = folder;
            } else {
                addLayer(parsed.readLayers, roots.userDir);
                addLayer(parsed.readLayers, roots.dataDir);
                parsed.writeRoot = roots.userDir;
                parsed.isTreeRoot = parsed.components.empty();
            }
            return parsed;
        }
    }

    PathResolver::Parsed parsed;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view component = rest.substr(start, end - start);
        if (component == "..") return std::nullopt;
        if (!component.empty() && component != ".") parsed.components.emplace_back(component);
        start = end + 1;
    }
    if (area == Area::Folder) {
        parsed.readLayers = {folder};
        parsed.writeRoot = folder;
        return parsed;
    }
    if (parsed.components.size() == 1 && PathResolver::isConfigName(parsed.components[0])) {
        addLayer(parsed.readLayers, roots.configDir);
        addLayer(parsed.readLayers, roots.userDir);
        addLayer(parsed.readLayers, roots.dataDir);
        parsed.writeRoot = roots.configDir;
        return parsed;
    }
    addLayer(parsed.readLayers, roots.userDir);
    addLayer(parsed.readLayers, roots.dataDir);
    parsed.writeRoot = roots.userDir;
    parsed.isTreeRoot = parsed.components.empty();
    return parsed;
}

PathResolver::PathResolver(PathRoots roots) : roots_(std::move(roots)) {}

bool PathResolver::isConfigName(std::string_view fileName) {
    return endsWithFolded(fileName, ".ini") || equalsFolded(fileName, "options.dat");
}

bool PathResolver::isRefused(std::string_view name) const {
    return !parseName(roots_, name).has_value();
}

DriveKind PathResolver::driveKind(char letter) const {
    const char upper = static_cast<char>(letter & ~0x20);
    if (upper < 'A' || upper > 'Z') return DriveKind::None;
    return roots_.drives[static_cast<size_t>(upper - 'A')].kind;
}

std::optional<fs::path> PathResolver::findExisting(std::string_view name) const {
    const auto parsed = parseName(roots_, name);
    if (!parsed) return std::nullopt;
    for (const fs::path& layer : parsed->readLayers) {
        if (!isFolder(layer)) continue;
        bool complete = false;
        fs::path path = matchBelow(layer, parsed->components, &complete);
        if (complete) return path;
    }
    return std::nullopt;
}

std::optional<fs::path> PathResolver::findWritable(std::string_view name) const {
    const auto parsed = parseName(roots_, name);
    if (!parsed || !isFolder(parsed->writeRoot)) return std::nullopt;
    bool complete = false;
    fs::path path = matchBelow(parsed->writeRoot, parsed->components, &complete);
    if (!complete) return std::nullopt;
    return path;
}

std::optional<fs::path> PathResolver::forWrite(std::string_view name, bool copyUp) const {
    const auto parsed = parseName(roots_, name);
    if (!parsed || parsed->components.empty()) return std::nullopt;
    std::error_code error;
    fs::create_directories(parsed->writeRoot, error);
    if (!isFolder(parsed->writeRoot)) return std::nullopt;

    // Folders: reuse what exists under any spelling, make the rest as named.
    fs::path current = parsed->writeRoot;
    for (size_t i = 0; i + 1 < parsed->components.size(); ++i) {
        bool complete = false;
        const fs::path next = matchBelow(current, {parsed->components[i]}, &complete);
        if (!complete && !makeDirectory(next) && !isFolder(next)) return std::nullopt;
        if (!isFolder(next)) return std::nullopt;
        current = next;
    }
    bool complete = false;
    const fs::path target = matchBelow(current, {parsed->components.back()}, &complete);
    if (complete || !copyUp) return target;

    // The writable layer does not hold it yet: start from the read-only copy, if any.
    for (const fs::path& layer : parsed->readLayers) {
        if (layer == parsed->writeRoot || !isFolder(layer)) continue;
        bool found = false;
        const fs::path source = matchBelow(layer, parsed->components, &found);
        if (found && !isFolder(source)) {
            if (!copyFile(source, target)) return std::nullopt;
            break;
        }
    }
    return target;
}

std::vector<fs::path> PathResolver::directoriesFor(std::string_view dirName) const {
    std::vector<fs::path> folders;
    std::optional<Parsed> parsed;
    if (dirName.empty()) {
        parsed.emplace();
        parsed->readLayers = {roots_.userDir, roots_.dataDir};
        parsed->isTreeRoot = true;
    } else {
        parsed = parseName(roots_, dirName);
    }
    if (!parsed) return folders;
    // The tree's root also shows the configuration files, which live in their own folder.
    if (parsed->isTreeRoot) addLayer(folders, roots_.configDir);
    for (const fs::path& layer : parsed->readLayers) {
        if (!isFolder(layer)) continue;
        bool complete = false;
        const fs::path path = matchBelow(layer, parsed->components, &complete);
        if (complete && isFolder(path)) addLayer(folders, path);
    }
    if (parsed->isTreeRoot && !isFolder(roots_.configDir)) folders.erase(folders.begin());
    return folders;
}

std::optional<fs::path> PathResolver::spaceRootFor(std::string_view name) const {
    const auto parsed = parseName(roots_, name);
    if (!parsed) return std::nullopt;
    fs::path path = matchBelow(parsed->writeRoot, parsed->components, nullptr);
    // Space is a property of the filesystem: the nearest existing folder answers for it.
    while (!isFolder(path) && path.has_parent_path() && path != path.parent_path()) path = path.parent_path();
    return path;
}

namespace {

std::mutex resolverMutex;
std::shared_ptr<const PathResolver> resolverInstance;

} // namespace

std::shared_ptr<const PathResolver> currentPathResolver() {
    std::lock_guard lock(resolverMutex);
    if (!resolverInstance) resolverInstance = std::make_shared<const PathResolver>(PathRoots::fromEnvironment());
    return resolverInstance;
}

void setPathResolver(std::shared_ptr<const PathResolver> resolver) {
    std::lock_guard lock(resolverMutex);
    resolverInstance = std::move(resolver);
}

} // namespace vorn::os
