// tavik-armyc: compiles the army-data sources into the game's binary files and checks them.
//
//   tavik-armyc compile [--strict] <source folder> <output folder>
//   tavik-armyc check <folder> [scenario ...]
//   tavik-armyc histories <source folder> <game folder>
//   tavik-armyc equipment <equipment folder> <oob.json> <game folder>
//
// compile writes the map, the order of battle and every scenario whose sources are sound,
// then checks each written scenario through the game's loader; a scenario that fails the
// check is removed again, so the data set holds only playable scenarios. Errors are printed;
// with --strict any error makes the exit status 1. check answers 1 on any inconsistency. histories checks the army and division
// histories of <source folder>/info and writes them into <game folder>/info; it answers 1 on any error. equipment does the same
// for the equipment reference's texts, into <game folder>/EQUIPMENT.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/armydata/lib/armyCompiler.h"
#include "tools/armydata/lib/equipmentTexts.h"
#include "tools/armydata/lib/formationHistories.h"

namespace {

namespace fs = std::filesystem;
using tavik::armydata::Diagnostics;

void print(const Diagnostics& d) {
    for (const std::string& e : d.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    for (const std::string& w : d.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
}

std::vector<std::string> scenariosIn(tavik::armydata::FolderFileStore& store) {
    std::vector<std::string> names;
    for (const std::string& file : store.list("armydata", ".scn")) names.push_back(file.substr(0, file.size() - 4));
    return names;
}

int usage() {
    std::fprintf(stderr, "usage: tavik-armyc compile [--strict] <source folder> <output folder>\n"
                         "       tavik-armyc check <folder> [scenario ...]\n"
                         "       tavik-armyc histories <source folder> <game folder>\n"
                         "       tavik-armyc equipment <equipment folder> <oob.json> <game folder>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "compile") {
        int i = 2;
        bool strict = false;
        if (i < argc && std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
            ++i;
        }
        if (argc - i != 2) return usage();
        tavik::armydata::FolderFileStore out{fs::path(argv[i + 1])};
        Diagnostics compiled;
        const std::vector<std::string> written = tavik::armydata::compileArmyData(argv[i], out, compiled);
        print(compiled);
        bool failed = !compiled.ok();
        for (const std::string& name : written) {
            Diagnostics checked;
            tavik::armydata::checkArmyData(out, {name}, checked);
            print(checked);
            if (!checked.ok()) {
                std::fprintf(stderr, "scenario %s left out of the data set\n", name.c_str());
                std::error_code ec;
                fs::remove(fs::path(argv[i + 1]) / (name + ".scn"), ec);
                fs::remove(fs::path(argv[i + 1]) / (name + ".con"), ec);
                for (const char* suffix : {"", "_allied", "_axis"}) fs::remove(fs::path(argv[i + 1]) / (name + suffix + ".txt"), ec);
                failed = true;
            } else {
                std::printf("scenario %s\n", name.c_str());
            }
        }
        return strict && failed ? 1 : 0;
    }
    if (command == "histories") {
        if (argc != 4) return usage();
        tavik::armydata::FolderFileStore out{fs::path(argv[3])};
        Diagnostics compiled;
        const std::vector<std::string> written = tavik::armydata::compileFormationHistories(argv[2], out, compiled);
        print(compiled);
        std::printf("%zu histories\n", written.size());
        return compiled.ok() ? 0 : 1;
    }
    if (command == "equipment") {
        if (argc != 5) return usage();
        tavik::armydata::FolderFileStore out{fs::path(argv[4])};
        Diagnostics compiled;
        const std::vector<std::string> written = tavik::armydata::compileEquipmentTexts(argv[2], argv[3], out, compiled);
        print(compiled);
        std::printf("%zu equipment texts\n", written.size());
        return compiled.ok() ? 0 : 1;
    }
    if (command == "check") {
        tavik::armydata::FolderFileStore in{fs::path(argv[2])};
        std::vector<std::string> names;
        for (int i = 3; i < argc; ++i) names.emplace_back(argv[i]);
        if (names.empty()) names = scenariosIn(in);
        Diagnostics checked;
        tavik::armydata::checkArmyData(in, names, checked);
        print(checked);
        return checked.ok() ? 0 : 1;
    }
    return usage();
}
