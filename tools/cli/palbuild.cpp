// tavik-palbuild: builds TAVIK.PAL (colours and both remap tables) from a palette source.
//   tavik-palbuild -o TAVIK.PAL SOURCE.txt
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/cli/cliCommon.h"
#include "tools/datatools/palette.h"
#include "tools/datatools/resCompiler.h"

using namespace tavik::datatools;

int main(int argc, char** argv) {
    std::string output, source;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (argv[i][0] != '-' && source.empty()) source = argv[i];
        else source.clear(), output.clear(), i = argc;
    }
    if (output.empty() || source.empty()) {
        std::fprintf(stderr, "usage: tavik-palbuild -o TAVIK.PAL SOURCE.txt\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!readBinaryFile(source, text)) {
        std::fprintf(stderr, "%s: cannot read the file\n", source.c_str());
        return 1;
    }
    Diagnostics diag;
    const auto palette = buildPalette(source, std::string(text.begin(), text.end()), diag);
    printDiagnostics(diag);
    if (!palette) return 1;
    if (!writeBinaryFile(output, palette->toBytes())) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}
