#pragma once
// Small shared pieces of the data tools' command lines.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/datatools/diagnostics.h"
#include "tools/datatools/resCompiler.h"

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

// The command line both compilers share:
//   [--check-ids] -o OUT SOURCE...   compile the sources (files, or folders of them)
//   --dump IN [-o OUT]               print a compiled file back as source
struct CompilerCommand {
    const char* usage;
    std::function<std::optional<std::string>(const std::vector<uint8_t>&, Diagnostics&)> dump;
    std::function<std::optional<std::vector<uint8_t>>(const std::vector<std::filesystem::path>&, bool checkIds,
                                                      Diagnostics&)>
        compile;
};

inline int runCompilerCommand(int argc, char** argv, const CompilerCommand& command) {
    std::string output, dumpPath;
    bool checkIds = false;
    std::vector<std::filesystem::path> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dumpPath = argv[++i];
        else if (std::strcmp(argv[i], "--check-ids") == 0) checkIds = true;
        else if (argv[i][0] == '-') {
            std::fputs(command.usage, stderr);
            return 2;
        } else sources.emplace_back(argv[i]);
    }
    Diagnostics diag;
    if (!dumpPath.empty()) {
        std::vector<uint8_t> bytes;
        if (!readBinaryFile(dumpPath, bytes)) {
            std::fprintf(stderr, "%s: cannot read the file\n", dumpPath.c_str());
            return 1;
        }
        const auto text = command.dump(bytes, diag);
        printDiagnostics(diag);
        if (!text) return 1;
        if (!writeText(output, *text)) {
            std::fprintf(stderr, "%s: cannot write\n", output.c_str());
            return 1;
        }
        return 0;
    }
    if (output.empty() || sources.empty()) {
        std::fputs(command.usage, stderr);
        return 2;
    }
    const auto bytes = command.compile(sources, checkIds, diag);
    printDiagnostics(diag);
    if (!bytes) return 1;
    if (!writeBinaryFile(output, *bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}

} // namespace tavik::datatools
