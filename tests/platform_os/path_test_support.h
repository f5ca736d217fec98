#pragma once
// Temporary data, user and config folders with a resolver pointed at them, so a test never
// touches the real home folder.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/os/pathResolver.h"

namespace vorn::test {

namespace fs = std::filesystem;

class TempRoots {
public:
    TempRoots() {
        std::string pattern = (fs::temp_directory_path() / "vorn-os-XXXXXX").string();
        base = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        roots.dataDir = base / "data";
        roots.userDir = base / "user";     // made on the first write, as on a first start
        roots.configDir = base / "config";
        fs::create_directories(roots.dataDir);
        roots.drives['C' - 'A'] = {os::DriveKind::Fixed, {}};
        roots.drives['D' - 'A'] = {os::DriveKind::CdRom, {}};
        install();
    }
    ~TempRoots() {
        os::setPathResolver(nullptr);
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    void install() { os::setPathResolver(std::make_shared<const os::PathResolver>(roots)); }
    const os::PathResolver& resolver() const { return *resolverPtr(); }
    std::shared_ptr<const os::PathResolver> resolverPtr() const { return os::currentPathResolver(); }

    static void write(const fs::path& path, const std::string& contents) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path base;
    os::PathRoots roots;
};

} // namespace vorn::test
