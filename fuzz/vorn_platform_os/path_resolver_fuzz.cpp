// Names arrive from save files, turn files and the network: whatever they hold, a resolved
// path must stay inside the roots and the resolver must not crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/os/pathResolver.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    Setup() {
        // One fixed folder, emptied at start: libFuzzer may end without running destructors,
        // so a folder per run would pile up in the temporary directory.
        base = fs::temp_directory_path() / ("vorn-path-resolver-fuzz-" + std::to_string(::getuid()));
        std::error_code ignored;
        fs::remove_all(base, ignored);
        roots.dataDir = base / "data";
        roots.userDir = base / "user";
        roots.configDir = base / "config";
        roots.drives['C' - 'A'] = {vorn::os::DriveKind::Fixed, {}};
        roots.drives['Q' - 'A'] = {vorn::os::DriveKind::CdRom, base / "cd"};
        for (const char* dir : {"data/DATA", "data/save", "user/SAVE", "config", "cd/MOVIES"}) {
            fs::create_directories(base / dir);
        }
        for (const char* file : {"data/DATA/TAVIK.RES", "data/save/a.sav", "user/SAVE/B.SAV", "config/NET.INI",
                                 "cd/MOVIES/X.AVI", "outside.txt"}) {
            std::FILE* f = std::fopen((base / file).c_str(), "w");
            if (f) std::fclose(f);
        }
        resolver = std::make_unique<vorn::os::PathResolver>(roots);
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    bool inside(const fs::path& path) const {
        for (const fs::path* root : {&roots.dataDir, &roots.userDir, &roots.configDir, &roots.drives['Q' - 'A'].root}) {
            const fs::path relative = path.lexically_relative(*root);
            if (!relative.empty() && *relative.begin() != "..") return true;
        }
        return false;
    }

    fs::path base;
    vorn::os::PathRoots roots;
    std::unique_ptr<vorn::os::PathResolver> resolver;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size > 512) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const bool refused = setup.resolver->isRefused(input);
    if (const auto found = setup.resolver->findExisting(input)) {
        if (refused || !setup.inside(*found)) std::abort();
    }
    for (const fs::path& folder : setup.resolver->directoriesFor(input)) {
        if (!setup.inside(folder)) std::abort();
    }

    const size_t split = input.find('|');
    if (split != std::string_view::npos) {
        (void)vorn::os::wildcardMatch(input.substr(0, split), input.substr(split + 1));
    }
    return 0;
}
