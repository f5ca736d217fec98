// tavik-rescomp: compiles data/res into DATA\TAVIK.RES, or dumps a resource file as source.
//   tavik-rescomp [--check-ids] -o OUT.RES SOURCE...   (files, or folders of *.json)
//   tavik-rescomp --dump IN.RES [-o OUT.json]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cli/cliCommon.h"
#include "tools/datatools/resCompiler.h"

using namespace tavik::datatools;

static int usage() {
    std::fprintf(stderr, "usage: tavik-rescomp [--check-ids] -o OUT.RES SOURCE...\n"
                         "       tavik-rescomp --dump IN.RES [-o OUT.json]\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string output, dump;
    ResCompileOptions options;
    std::vector<std::filesystem::path> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dump = argv[++i];
        else if (std::strcmp(argv[i], "--check-ids") == 0) options.checkRequiredIds = true;
        else if (argv[i][0] == '-') return usage();
        else sources.emplace_back(argv[i]);
    }
    Diagnostics diag;
    if (!dump.empty()) {
        std::vector<uint8_t> bytes;
        if (!readBinaryFile(dump, bytes)) {
            std::fprintf(stderr, "%s: cannot read the file\n", dump.c_str());
            return 1;
        }
        const auto text = dumpResources(bytes, diag);
        printDiagnostics(diag);
        if (!text) return 1;
        if (!writeText(output, *text)) {
            std::fprintf(stderr, "%s: cannot write\n", output.c_str());
            return 1;
        }
        return 0;
    }
    if (output.empty() || sources.empty()) return usage();
    const auto texts = readResourceSources(sources, diag);
    const auto bytes = diag.hasErrors() ? std::nullopt : compileResources(texts, diag, options);
    printDiagnostics(diag);
    if (!bytes) return 1;
    if (!writeBinaryFile(output, *bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}
