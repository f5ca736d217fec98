#pragma once
// The start-up failure box built from data\initerrs.txt: line 1 is the caption, line 2 a
// pattern with two "%s" (the caption and the step's text), lines 3 to 13 the texts of the
// engine's open steps 1 to 11.
#include <string>
#include <vector>

namespace tavik::shell {

struct StartupFailureBox {
    std::string caption;
    std::string text;
};

// The box must fit the old 75-character buffer: at most 74 characters of text.
inline constexpr size_t kStartupTextMax = 74;
// At most 79 characters of a line are taken.
inline constexpr size_t kInitErrorsLineMax = 79;

// Builds the box for failed step `step` from the file's lines (already cut to 79
// characters). The file is outside input, so its pattern is never handed to printf: it
// is used only when it holds exactly two "%s" and no other conversion ("%%" stands for
// "%"), otherwise "%s - %s" is. A missing caption becomes "Message...", a missing step
// text names the step. Control characters become spaces.
StartupFailureBox composeStartupFailure(const std::vector<std::string>& lines, int step);

// The box when data\initerrs.txt itself cannot be read: then the game data as a whole were
// not found, and the player needs to know where the program looked, not a step number.
StartupFailureBox gameDataNotFound(int step);

// Reads the first `count` lines of data\initerrs.txt (CR LF lines, each cut to 79
// characters; the rest of a longer line is skipped, so later lines keep their numbers).
// Fewer when the file is shorter; none when it is missing.
std::vector<std::string> readInitErrorLines(size_t count);

} // namespace tavik::shell
