#pragma once
// Small shared pieces of the data tools' command lines.
#include <cstdio>
#include <string>

#include "tools/datatools/diagnostics.h"

namespace tavik::datatools {

inline void printDiagnostics(const Diagnostics& diag) {
    for (const auto& m : diag.messages()) std::fprintf(stderr, "%s\n", m.c_str());
}

inline bool writeText(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace tavik::datatools
