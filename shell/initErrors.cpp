#include "shell/initErrors.h"

#include "engine/core/xcFile.h"
#include "platform/os/pathResolver.h"

namespace tavik::shell {

namespace {

const char* const kFallbackCaption = "Message...";
const char* const kFallbackPattern = "%s - %s";

std::string cleaned(const std::string& line) {
    std::string out = line.substr(0, kInitErrorsLineMax);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return out;
}

// True when the pattern holds exactly two "%s" and otherwise only "%%".
bool isSafePattern(const std::string& pattern) {
    int strings = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 >= pattern.size()) return false;
        const char next = pattern[i + 1];
        if (next == 's') ++strings;
        else if (next != '%') return false;
        ++i;
    }
    return strings == 2;
}

std::string applyPattern(const std::string& pattern, const std::string& first, const std::string& second) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') out += '%';
            else out += used++ == 0 ? first : second;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

StartupFailureBox composeStartupFailure(const std::vector<std::string>& lines, int step) {
    StartupFailureBox box;
    box.caption = lines.size() >= 1 ? cleaned(lines[0]) : std::string();
    if (box.caption.empty()) box.caption = kFallbackCaption;

    std::string pattern = lines.size() >= 2 ? cleaned(lines[1]) : std::string();
    if (!isSafePattern(pattern)) pattern = kFallbackPattern;

    std::string stepText;
    const size_t index = step >= 1 ? static_cast<size_t>(step) + 1 : 0;
    if (step >= 1 && index < lines.size()) stepText = cleaned(lines[index]);
    if (stepText.empty()) stepText = "Start-up step " + std::to_string(step) + " failed.";

    box.text = applyPattern(pattern, box.caption, stepText);
    if (box.text.size() > kStartupTextMax) box.text.resize(kStartupTextMax);
    return box;
}

StartupFailureBox gameDataNotFound(int step) {
    const auto resolver = vorn::os::currentPathResolver();
    const vorn::os::PathRoots& roots = resolver->roots();
    StartupFailureBox box;
    box.caption = kFallbackCaption;
    box.text = "The game data were not found (start-up step " + std::to_string(step) +
               " failed). The program looked for data/TAVIK.RES and data/initerrs.txt in " +
               roots.dataDir.string() + " and " + roots.userDir.string() +
               ". Build the data set, or set TAVIK_DATA_DIR to the folder that holds it.";
    return box;
}

std::vector<std::string> readInitErrorLines(size_t count) {
    std::vector<std::string> lines;
    xcTextFile file("data\\initerrs.txt", xk_FILE_READ, 0, 256);
    if (file.xOpen() != 1) return lines;
    char buffer[256];
    constexpr int32_t kPiece = static_cast<int32_t>(sizeof buffer) - 1;
    while (lines.size() < count) {
        int32_t got = file.xReadLine(buffer, kPiece);
        if (got < 0) break;
        lines.emplace_back(buffer, static_cast<size_t>(got));
        // A line longer than the piece comes back in pieces: skip the rest of it.
        while (got == kPiece) {
            got = file.xReadLine(buffer, kPiece);
            if (got < 0) break;
        }
    }
    file.xClose();
    return lines;
}

} // namespace tavik::shell
