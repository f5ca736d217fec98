#pragma once
// The one place where the game's old DOS/Windows-style names become host paths.
//
// Names arrive as the game writes them: "DATA\\TAVIK.RES", "SCREEN.INI", "D:\\TAVIK\\X.AVI",
// "save\\game1.sav". The resolver
//  - turns '\\' into '/' and drops empty and "." components;
//  - refuses any ".." component, UNC names ("\\\\server") and names that do not fit the roots:
//    outside input must not reach beyond them;
//  - matches every component case-insensitively (ASCII) against what exists; an exact match
//    wins, otherwise the first match in byte order;
//  - maps a leading drive letter ("C:", "d:\\") through the drive table; a drive with an empty
//    root stands for the game tree, one with a root is a plain folder (no overlay);
//  - takes a leading '/' without a drive as the root of the game tree (the current drive);
//  - accepts a host absolute path only when it lies inside one of the roots (then the rest of
//    it is resolved in that root's area), so paths the program built itself still work.
//
// Areas and roots:
//  - the game tree: the writable user directory overlaid on the read-only data directory.
//    Reads look in the user directory first, then in the data directory. Writes and creates
//    go to the user directory, creating folders as needed; opening a data-directory file for
//    update first copies it into the user directory.
//  - the configuration area: a name of the game tree with no folder whose extension is ".INI"
//    (any case: SCREEN.INI, NET.INI, PELREG.INI) or that is "options.dat" (any case). These
//    are read from the config directory, then the user directory, then the data directory
//    (so a default shipped with the data still works), and written to the config directory.
//
// Defaults (each overridable by the environment, which tests point at temporary folders):
//  - data dir:   $TAVIK_DATA_DIR, else the nearest "gamedata" folder beside or above the
//                executable (the build tree), else <prefix>/share/tavik, else the working dir;
//  - user dir:   $TAVIK_USER_DIR, else $XDG_DATA_HOME/tavik, else ~/.local/share/tavik;
//  - config dir: $TAVIK_CONFIG_DIR, else $XDG_CONFIG_HOME/tavik, else ~/.config/tavik;
//  - drives:     C: fixed, the game tree; D: CD-ROM, the game tree (the old CD held the same
//                data). $TAVIK_DRIVE_<LETTER> = "<kind>:<folder>" or "<kind>:" or "<folder>"
//                sets one drive (kind: removable, network, fixed, cdrom, ramdisk, none; a bare
//                folder is fixed; an empty folder is the game tree).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::os {

namespace fs = std::filesystem;

// The old GetDriveType answers, numbered as the engine reports them.
enum class DriveKind : int32_t { None = 0, Removable = 1, Network = 2, Fixed = 3, CdRom = 4, RamDisk = 5 };

struct DriveMapping {
    DriveKind kind = DriveKind::None;
    fs::path root;  // empty: the game tree
};

struct PathRoots {
    fs::path dataDir;
    fs::path userDir;
    fs::path configDir;
    std::array<DriveMapping, 26> drives{};  // index 0 = A:

    // The defaults above, read from the environment now.
    static PathRoots fromEnvironment();
};

class PathResolver {
public:
    explicit PathResolver(PathRoots roots);
    const PathRoots& roots() const { return roots_; }

    // The existing file or folder a read of `name` finds, or nullopt when it is missing or
    // the name is refused.
    std::optional<fs::path> findExisting(std::string_view name) const;

    // Where a write of `name` goes. Missing parent folders are created. With copyUp, a file
    // that exists only in the read-only layer is copied into the writable one first, so an
    // update or append starts from its contents. nullopt when refused or a folder cannot be made.
    std::optional<fs::path> forWrite(std::string_view name, bool copyUp = false) const;

    // The existing file or folder of the writable layer that `name` stands for: what a
    // delete may remove (the read-only layer is never changed).
    std::optional<fs::path> findWritable(std::string_view name) const;

    // Every existing host folder that the game folder `dirName` stands for, writable layer
    // first; "" is the root of the tree. Used by wild-card listings, which merge the layers.
    std::vector<fs::path> directoriesFor(std::string_view dirName) const;

    // The folder whose free space answers for `name` (a root such as "C:\\" or any path).
    std::optional<fs::path> spaceRootFor(std::string_view name) const;

    DriveKind driveKind(char letter) const;

    // True when `name` would be refused (".." components, UNC names, empty names, outside roots).
    bool isRefused(std::string_view name) const;

    static bool isConfigName(std::string_view fileName);

    struct Parsed;  // the split-up form of a name; see pathResolver.cpp

private:
    PathRoots roots_;
};

// Case-insensitive (ASCII) wild-card match with '*' and '?', as the old file search did:
// "*.*" also matches names without a dot.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The program's resolver, built from the environment on first use.
std::shared_ptr<const PathResolver> currentPathResolver();
// Replaces it (null: rebuild from the environment on next use). Tests call this after
// setting TAVIK_* variables.
void setPathResolver(std::shared_ptr<const PathResolver> resolver);

} // namespace vorn::os
