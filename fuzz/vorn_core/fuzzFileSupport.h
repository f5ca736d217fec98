#pragma once
// The readers open files by the game's names through the path resolver, so each input is
// written to a private data folder that the resolver is pointed at once.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/os/pathResolver.h"

namespace vorn::fuzz {

// Removes the private folder when the fuzzer ends.
struct FolderCleanup {
    std::filesystem::path base;
    ~FolderCleanup() {
        std::error_code ignored;
        if (!base.empty()) std::filesystem::remove_all(base, ignored);
    }
};

inline const std::filesystem::path& dataFolder() {
    static FolderCleanup cleanup;
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
        const std::filesystem::path base = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path(".");
        os::PathRoots roots;
        roots.dataDir = base / "data";
        roots.userDir = base / "user";
        roots.configDir = base / "config";
        std::filesystem::create_directories(roots.dataDir);
        cleanup.base = base;
        os::setPathResolver(std::make_shared<const os::PathResolver>(roots));
        return roots.dataDir;
    }();
    return folder;
}

inline void writeInput(const std::filesystem::path& relative, const uint8_t* data, size_t size) {
    const auto path = dataFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace vorn::fuzz
