#pragma once
// A rich-text sink with widths and heights close to the resource file's fonts (1 and 2 serif,
// 3 to 6 sans of falling size, 7 fixed), which records every word drawn, and the plain words
// of a text: what the data tests lay out in a page the size of the text viewer's.
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/xRichText.h"

namespace tavik::datatest {

class MetricSink : public xcRichSink {
public:
    struct Drawn {
        int32_t font;
        int16_t colour;
        std::string text;
    };
    int32_t xWordWidth(int32_t font, const char* text) override {
        static const int32_t perChar[8] = {7, 14, 10, 8, 7, 6, 5, 7};
        return perChar[font >= 0 && font < 8 ? font : 0] * static_cast<int32_t>(std::strlen(text));
    }
    int32_t xLineHeight(int32_t font) override {
        static const int32_t height[8] = {13, 28, 20, 16, 13, 11, 9, 12};
        return height[font >= 0 && font < 8 ? font : 0];
    }
    void xDrawWord(const xcRichStyle& style, int32_t, int32_t, const char* text) override {
        drawn.push_back({style.font, style.colour, text});
    }
    void xDrawPicture(const char*, int32_t, int32_t, bool) override {}
    std::vector<Drawn> drawn;
};

// The text viewer's page as data/res/textviewer.json gives it (its "textPage" element), so that
// the texts are laid out in the page the player reads them in; 0 x 0 when it cannot be read.
struct PageSize {
    int32_t width = 0, height = 0;
};
inline PageSize textViewerPageSize() {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/data/res/textviewer.json");
    std::string line;
    const std::regex field("\"(width|height)\": *([0-9]+)");
    while (std::getline(in, line)) {
        if (line.find("\"element\": \"textPage\"") == std::string::npos) continue;
        PageSize page;
        for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it)
            ((*it)[1] == "width" ? page.width : page.height) = std::stoi((*it)[2]);
        return page;
    }
    return {};
}

inline std::vector<std::string> plainWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        if (w[0] != '~') words.push_back(w);
    }
    return words;
}

} // namespace tavik::datatest
