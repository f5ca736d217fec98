#pragma once
// The army-data compiler and checker. The compiler turns the readable sources of an army-data
// folder (data/armydata/FORMAT.md) into the game's binary files; the checker loads a compiled
// set through the game's own scenario loader and reports what the loader cannot see: one-way
// roads and river sides, duplicate ids, dangling keys, cities nobody owns, units off the map
// or stacked beyond three.
#include <filesystem>
#include <string>
#include <vector>

#include "game/model/records/fileBytes.h"

namespace tavik::armydata {

struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool ok() const { return errors.empty(); }
    void error(std::string text) { errors.push_back(std::move(text)); }
    void warning(std::string text) { warnings.push_back(std::move(text)); }
};

// Compiles the folder `sourceDir` into `out` under the game's names ("armydata\\tavik.dat",
// "armydata\\<name>.scn", ...). Every scenario of sourceDir/scenarios is compiled; one whose
// sources are broken is left out with its errors, the others still go in. Answers the names
// of the scenarios written.
std::vector<std::string> compileArmyData(const std::filesystem::path& sourceDir, GameFileStore& out, Diagnostics& diagnostics);

// The largest rich-text file the game's text page loads (it refuses a file whose size + 1
// reaches 16000 bytes), and the longest word its layout keeps whole.
inline constexpr size_t maxBriefingBytes = 15998;
inline constexpr size_t maxBriefingWord = 24;

// Checks a briefing in the rich-text mark-up as the game will read it: its size, plain
// printable ASCII (the page drops every other byte), the length of each word, and that every
// word starting with '~' is a tag the page knows, well formed (fonts 1-7, colours 0-255). Each
// problem is reported as an error naming `what` and the line.
void checkBriefingText(const std::string& text, const std::string& what, Diagnostics& diagnostics);

// Loads each scenario of `files` with the game's loader and checks the loaded model.
void checkArmyData(GameFileStore& files, const std::vector<std::string>& scenarios, Diagnostics& diagnostics);

// A store over one host folder, for the command-line tools: "armydata\\x" is <root>/x.
class FolderFileStore : public GameFileStore {
public:
    explicit FolderFileStore(std::filesystem::path root) : root_(std::move(root)) {}
    ReadResult read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) override;
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
    std::vector<std::string> list(const std::string& folder, const std::string& extension) override;

private:
    std::filesystem::path pathOf(const std::string& name) const;
    std::filesystem::path root_;
};

} // namespace tavik::armydata
