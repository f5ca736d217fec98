// tavik-rescomp: compiles data/res into DATA\TAVIK.RES, or dumps a resource file as source.
//   tavik-rescomp [--check-ids] -o OUT.RES SOURCE...   (files, or folders of *.json)
//   tavik-rescomp --dump IN.RES [-o OUT.json]
#include "tools/cli/cliCommon.h"
#include "tools/datatools/resCompiler.h"

using namespace tavik::datatools;

int main(int argc, char** argv) {
    CompilerCommand command;
    command.usage = "usage: tavik-rescomp [--check-ids] -o OUT.RES SOURCE...\n"
                    "       tavik-rescomp --dump IN.RES [-o OUT.json]\n";
    command.dump = [](const std::vector<uint8_t>& bytes, Diagnostics& diag) { return dumpResources(bytes, diag); };
    command.compile = [](const std::vector<std::filesystem::path>& paths, bool checkIds,
                         Diagnostics& diag) -> std::optional<std::vector<uint8_t>> {
        ResCompileOptions options;
        options.checkRequiredIds = checkIds;
        const auto sources = readResourceSources(paths, diag);
        if (diag.hasErrors()) return std::nullopt;
        return compileResources(sources, diag, options);
    };
    return runCompilerCommand(argc, argv, command);
}
