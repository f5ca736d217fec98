#pragma once
// Gathering the readable source files a compiler reads: folders are expanded to their
// files with one extension, in name order, so a build is the same on every machine.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/datatools/diagnostics.h"

namespace tavik::datatools {

struct SourceText {
    std::string name;
    std::string text;
};

// Reads every path; a folder contributes its regular files ending in `extension` (".json").
// A file that cannot be read is reported and skipped.
std::vector<SourceText> readSourceFiles(const std::vector<std::filesystem::path>& paths,
                                        const std::string& extension, Diagnostics& diag);

} // namespace tavik::datatools
