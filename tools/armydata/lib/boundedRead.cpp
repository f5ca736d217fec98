#include "tools/armydata/lib/boundedRead.h"

#include <fstream>
#include <iterator>

namespace tavik::armydata {

namespace fs = std::filesystem;

bool readBounded(const fs::path& path, std::uintmax_t maxBytes, std::string& out, Diagnostics& d) {
    const auto refuse = [&](const std::string& why) {
        d.error(path.string() + ": " + why);
        return false;
    };
    // No size for anything but a regular file: a FIFO or a folder is refused before it is opened.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return refuse("cannot be read");
    if (size > maxBytes) return refuse(std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) + " are read");
    std::ifstream in(path, std::ios::binary);
    if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) return refuse("cannot be read");
    return true;
}

} // namespace tavik::armydata
