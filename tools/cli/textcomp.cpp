// tavik-textcomp: compiles data/text into VORNTEXT.TEX, or dumps a text table as source.
//   tavik-textcomp [--check-ids] -o VORNTEXT.TEX SOURCE...   (files, or folders of *.txt)
//   tavik-textcomp --dump VORNTEXT.TEX [-o OUT.txt]
#include "tools/cli/cliCommon.h"
#include "tools/datatools/textCompiler.h"

using namespace tavik::datatools;

int main(int argc, char** argv) {
    CompilerCommand command;
    command.usage = "usage: tavik-textcomp [--check-ids] -o VORNTEXT.TEX SOURCE...\n"
                    "       tavik-textcomp --dump VORNTEXT.TEX [-o OUT.txt]\n";
    command.dump = [](const std::vector<uint8_t>& bytes, Diagnostics& diag) { return dumpTexts(bytes, diag); };
    command.compile = [](const std::vector<std::filesystem::path>& paths, bool checkIds,
                         Diagnostics& diag) -> std::optional<std::vector<uint8_t>> {
        TextCompileOptions options;
        options.checkRequiredIds = checkIds;
        const auto sources = readTextSources(paths, diag);
        if (diag.hasErrors()) return std::nullopt;
        return compileTexts(sources, diag, options);
    };
    return runCompilerCommand(argc, argv, command);
}
