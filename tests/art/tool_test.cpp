// The art tool refuses sources it cannot use, with a message and without writing anything.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string errors;
};

fs::path artTool() { return fs::path(VORN_BINARY_DIR) / "tools" / "art" / "tavik-art"; }

ToolRun runArt(const std::string& arguments, const fs::path& scratch) {
    const fs::path tool = artTool();
    const fs::path errFile = scratch / "stderr.txt";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + tool.string() + "' " + arguments + " 2> '" + errFile.string() + "'";
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

TEST(ArtToolTest, RefusesBadSourcesAndWritesNothing) {
    if (!fs::exists(artTool())) GTEST_SKIP() << "tavik-art is not built";
    const fs::path scratch = fs::temp_directory_path() / ("tavik-art-test-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string palette = std::string(VORN_SOURCE_DIR) + "/data/palette/tavik.txt";
    std::ofstream(scratch / "short.txt") << "# three rows only\n...\nwww\nfff\n";
    std::ofstream(scratch / "bad-palette.txt") << "10 #000000\n";
    const fs::path out = scratch / "out";

    struct Case {
        std::string arguments, message;
    };
    const Case cases[] = {
        {"--palette '" + palette + "' --terrain '" + (scratch / "short.txt").string() + "' --out '" + out.string() + "'",
         "expected 49 rows of terrain, found 3"},
        {"--palette '" + palette + "' --terrain '" + (scratch / "missing.txt").string() + "' --out '" + out.string() + "'",
         "cannot read the file"},
        {"--palette '" + (scratch / "bad-palette.txt").string() + "' --out '" + out.string() + "'", "not a valid palette source"},
        {"--palette '" + palette + "'", "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runArt(c.arguments, scratch);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(out));
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
