// tavik-textcomp: compiles data/text into VORNTEXT.TEX, or dumps a text table as source.
//   tavik-textcomp [--check-ids] -o VORNTEXT.TEX SOURCE...   (files, or folders of *.txt)
//   tavik-textcomp --dump VORNTEXT.TEX [-o OUT.txt]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cli/cliCommon.h"
#include "tools/datatools/textCompiler.h"

using namespace tavik::datatools;

static int usage() {
    std::fprintf(stderr, "usage: tavik-textcomp [--check-ids] -o VORNTEXT.TEX SOURCE...\n"
                         "       tavik-textcomp --dump VORNTEXT.TEX [-o OUT.txt]\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string output, dump;
    TextCompileOptions options;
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
        const auto text = dumpTexts(bytes, diag);
        printDiagnostics(diag);
        if (!text) return 1;
        return writeText(output, *text) ? 0 : 1;
    }
    if (output.empty() || sources.empty()) return usage();
    const auto texts = readTextSources(sources, diag);
    const auto bytes = diag.hasErrors() ? std::nullopt : compileTexts(texts, diag, options);
    printDiagnostics(diag);
    if (!bytes) return 1;
    if (!writeBinaryFile(output, *bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}
