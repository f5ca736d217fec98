#include "tools/datatools/sourceFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tavik::datatools {

std::vector<SourceText> readSourceFiles(const std::vector<fs::path>& paths, const std::string& extension,
                                        Diagnostics& diag) {
    std::vector<fs::path> files;
    for (const auto& path : paths) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path());
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(path);
        }
    }
    std::vector<SourceText> sources;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            diag.error(file.string(), 0, "cannot read the file");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        sources.push_back({file.string(), text.str()});
    }
    return sources;
}

} // namespace tavik::datatools
