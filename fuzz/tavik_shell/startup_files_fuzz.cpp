// SCREEN.INI and data\initerrs.txt are read from the player's folders: whatever they
// hold, the screen size stays in bounds and the failure box stays short and free of
// anything a printf pattern could do.
#include "shell/initErrors.h"
#include "shell/screenIni.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const tavik::shell::ScreenSettings screen = tavik::shell::parseScreenIni(text, size);
    if (screen.bits != 8 || screen.width < tavik::shell::kMinScreenWidth ||
        screen.width > tavik::shell::kMaxScreenWidth || screen.height < tavik::shell::kMinScreenHeight ||
        screen.height > tavik::shell::kMaxScreenHeight)
        std::abort();

    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') {
            lines.push_back(line.substr(0, tavik::shell::kInitErrorsLineMax));
            line.clear();
            ++i;
        } else {
            line += text[i];
        }
    }
    lines.push_back(line.substr(0, tavik::shell::kInitErrorsLineMax));
    const int step = size > 0 ? data[0] % 14 : 7;
    const tavik::shell::StartupFailureBox box = tavik::shell::composeStartupFailure(lines, step);
    if (box.text.size() > tavik::shell::kStartupTextMax || box.caption.empty() || box.text.empty()) std::abort();
    return 0;
}
