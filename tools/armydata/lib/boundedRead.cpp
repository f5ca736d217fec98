#include "tools/armydata/lib/boundedRead.h"

#include <fstream>
#include <iterator>

namespace tavik::armydata {

namespace fs = std::filesystem;

bool readBounded(const fs::path& path, std::uintmax_t maxBytes, std::string& out, Diagnostics& d) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        d.error(path.string() + ": cannot be read");
        return false;
    }
    if (size > maxBytes) {
        d.error(path.string() + ": " + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) + " are read");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        d.error(path.string() + ": cannot be read");
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        d.error(path.string() + ": cannot be read");
        return false;
    }
    return true;
}

} // namespace tavik::armydata
