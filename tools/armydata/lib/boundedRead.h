#pragma once
// Reading one source file whole, refused when it is larger than the caller expects: a source
// far larger than any real one is not ours, and is not read into memory.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::armydata {

// The bytes of `path` into `out`. A file that cannot be read, or holds more than `maxBytes`,
// is an error naming it (and its size) and answers false.
bool readBounded(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& out, Diagnostics& d);

} // namespace tavik::armydata
