#pragma once
// The resource compiler: readable JSON-lines sources (data/res/*.json) into DATA\TAVIK.RES, and
// the dump that prints a resource file back as source text that compiles to the same bytes.
//
// Source format: one JSON object per line; blank lines and lines starting with '#' or '//' are
// comments. The first key names the record and carries its id; the other keys are its fields.
//   {"font": 1, "face": "Arial", "height": 16}
//   {"bitmap": 3, "file": "START", "prefix": 0, "keyed": 1, "preload": 0, "width": 0, "height": 0, "group": 0}
//   {"media": 30, "name": "INTRO", "type": "wav", "prefix": 0, "preload": 0, "loop": 0}
//   {"cut": 5, "bitmap": 3, "x": 0, "y": 0, "width": 32, "height": 34, "keyed": 1, "special": 0}
//   {"screen": 1, "backdrop": 0, "stream": 1, "width": 640, "height": 480}      (entry number; "id" defaults to it)
//   {"popup": 4, "backdrop": 30, "stream": 104, "width": 200, "height": 160, "x": 0, "y": 0, "keyed": 0}
//   {"stream": 104}                     begins an element stream; the element lines below belong to it
//   {"element": "shapeBox", "id": 1, "x1": 0, "y1": 0, "x2": 9, "y2": 9, "colour": 12}
//   {"element": 16}                     a type with no record: only its type word
//   {"bytes": "0a000000", "records": 1} raw bytes counted as records (the dump's fallback)
// Ids may be numbers or the names of game/screens/common/resourceIds.h of the right kind. Fields with
// a default may be left out. Records of one kind from all files form one section, in file-name
// order then line order; streams are written by ascending id.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/datatools/diagnostics.h"
#include "tools/datatools/sourceFiles.h"

namespace tavik::datatools {

struct ResCompileOptions {
    // Fail when an id marked required in the shared id table is missing from the data.
    bool checkRequiredIds = false;
};

// Reads files, and the *.json files of folders in name order.
std::vector<SourceText> readResourceSources(const std::vector<std::filesystem::path>& paths, Diagnostics& diag);

std::optional<std::vector<uint8_t>> compileResources(const std::vector<SourceText>& sources, Diagnostics& diag,
                                                     const ResCompileOptions& options = {});

// The source text of a resource file; nullopt with errors when the bytes cannot be expressed
// (bad signature, a section running past the end, an entry size other than the engine's).
std::optional<std::string> dumpResources(const std::vector<uint8_t>& bytes, Diagnostics& diag);

bool readBinaryFile(const std::filesystem::path& path, std::vector<uint8_t>& out);
// Writes through a temporary file and a rename, so a failed build never leaves half a file.
bool writeBinaryFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace tavik::datatools
