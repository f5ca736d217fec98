// tavik-maprender: draws the compiled army data as pictures, one per scenario.
//
//   tavik-maprender [--hex <pixels>] [--no-units] <armydata folder> <output folder> [scenario ...]
//
// Reads the map, the order of battle and each scenario (every .scn of the folder when none is
// named) with the game's reader and writes <output folder>/map-<scenario>.png. Exit status 1
// when a named scenario does not load or a picture cannot be written, 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/armydata/lib/armyCompiler.h"
#include "tools/maprender/lib/mapRender.h"

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr, "usage: tavik-maprender [--hex <4-64>] [--no-units] <armydata folder> <output folder> [scenario ...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    tavik::maprender::RenderOptions options;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hex") {
            if (i + 1 >= argc) return usage();
            char* end = nullptr;
            options.hexRadius = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(options.hexRadius >= 4 && options.hexRadius <= 64)) return usage();
        } else if (arg == "--no-units") {
            options.units = false;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() < 2) return usage();
    tavik::armydata::FolderFileStore files{fs::path(args[0])};
    std::vector<std::string> names(args.begin() + 2, args.end());
    if (names.empty()) {
        for (const std::string& file : files.list("armydata", ".scn")) names.push_back(file.substr(0, file.size() - 4));
        if (names.empty()) {
            std::fprintf(stderr, "no scenario in %s\n", args[0].c_str());
            return 1;
        }
    }
    std::error_code ec;
    fs::create_directories(args[1], ec);
    int status = 0;
    for (const std::string& name : names) {
        const fs::path png = fs::path(args[1]) / ("map-" + name + ".png");
        std::string error;
        tavik::maprender::RenderSummary summary;
        if (!tavik::maprender::renderScenario(files, name, options, png, &summary, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        std::printf("%s: %d x %d, %d places, %d units, %d bridges (%d blown)\n", png.string().c_str(), summary.width,
                    summary.height, summary.places, summary.units, summary.bridges, summary.blownBridges);
    }
    return status;
}
