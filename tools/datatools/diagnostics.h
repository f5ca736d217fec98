#pragma once
// Errors of the data compilers, each tied to the source file and line it came from, so that a
// broken data set fails the build with a message an editor can jump to.
#include <string>
#include <vector>

namespace tavik::datatools {

class Diagnostics {
public:
    void error(const std::string& file, int line, const std::string& message);
    void warning(const std::string& file, int line, const std::string& message);
    bool hasErrors() const { return errorCount_ > 0; }
    int errorCount() const { return errorCount_; }
    // "file:line: error: message" lines, in the order they were found.
    const std::vector<std::string>& messages() const { return messages_; }
    std::string text() const;

private:
    std::vector<std::string> messages_;
    int errorCount_ = 0;
};

} // namespace tavik::datatools
