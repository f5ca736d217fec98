#pragma once
// The text-table compiler: data/text/*.txt into VORNTEXT.TEX, and the dump back to source.
//
// Source format (Windows-1252 bytes, copied as they stand):
//   # a comment line
//   [5] terrain names; variant = terrain class      <- "[number]" starts a text; the rest is a note
//   0=No Terrain                                    <- "variant=text", variants 0, 1, 2 ... in order
//   1=Clear
//   2=                                              <- an empty text
// A text is at most 79 bytes (the engine answers no more). Numbers may come in any order and
// from any file but only once; numbers left out below the highest get one empty variant.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/datatools/diagnostics.h"
#include "tools/datatools/resCompiler.h"

namespace tavik::datatools {

struct TextCompileOptions {
    bool checkRequiredIds = false;
};

std::vector<SourceText> readTextSources(const std::vector<std::filesystem::path>& paths, Diagnostics& diag);
std::optional<std::vector<uint8_t>> compileTexts(const std::vector<SourceText>& sources, Diagnostics& diag,
                                                 const TextCompileOptions& options = {});
// The source text of a VORNTEXT.TEX; nullopt with errors when it cannot be read as one.
std::optional<std::string> dumpTexts(const std::vector<uint8_t>& bytes, Diagnostics& diag);

} // namespace tavik::datatools
