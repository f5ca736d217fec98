#include "tools/datatools/diagnostics.h"

namespace tavik::datatools {

namespace {
std::string where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}
} // namespace

void Diagnostics::error(const std::string& file, int line, const std::string& message) {
    messages_.push_back(where(file, line) + ": error: " + message);
    ++errorCount_;
}

void Diagnostics::warning(const std::string& file, int line, const std::string& message) {
    messages_.push_back(where(file, line) + ": warning: " + message);
}

std::string Diagnostics::text() const {
    std::string out;
    for (const auto& m : messages_) out += m + "\n";
    return out;
}

} // namespace tavik::datatools
