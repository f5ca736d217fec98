// The platform layer sits under everything else: a header of the engine or the game pulled
// into it would turn the one-way dependency into a cycle the linker only sometimes notices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PlatformLayer, IncludesNothingOfTheLayersAboveIt) {
    const fs::path platform = fs::path(VORN_SOURCE_DIR) / "platform";
    ASSERT_TRUE(fs::is_directory(platform));
    const std::vector<std::string> above = {"engine/", "game/", "shell/", "regwizard/", "tools/"};
    int filesSeen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(platform)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        ++filesSeen;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const size_t include = line.find("#include \"");
            if (include == std::string::npos) continue;
            const std::string target = line.substr(include + 10);
            for (const std::string& layer : above) {
                EXPECT_NE(target.rfind(layer, 0), 0u)
                    << fs::relative(entry.path(), VORN_SOURCE_DIR).string() << ":" << number << " includes " << target;
            }
        }
    }
    EXPECT_GT(filesSeen, 10);
}

} // namespace
