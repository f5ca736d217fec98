// The texts of the text viewer (about, briefings, formation histories), laid out as a player sees them (the viewer's page, the game's
// fonts): no page but the last ends with a heading whose text is on the next page, and no page
// holds a lone line. And the emblem's slot above the text is there only with an emblem in it.
#include "tests/screens/gameDataFixture.h"

#include <fstream>
#include <iterator>
#include <map>

#include "engine/text/xRichText.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcTextPage.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textViewer.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

// Measures with the game's fonts and keeps the words drawn, by line, instead of drawing them.
class LineRecorder final : public xcScreenRichSink {
public:
    struct Line {
        int32_t y = 0;
        std::map<int32_t, int> fonts; // words by font
        std::string text;
    };
    std::vector<Line> lines;

    void xDrawWord(const xcRichStyle& style, int32_t, int32_t y, const char* text) override {
        if (lines.empty() || lines.back().y != y) lines.push_back(Line{y, {}, {}});
        ++lines.back().fonts[style.font];
        lines.back().text += std::string(lines.back().text.empty() ? "" : " ") + text;
    }
    void xDrawPicture(const char*, int32_t, int32_t, bool) override {}
};

class TextPages : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
    }
};

TEST_F(TextPages, NoPageEndsWithAHeadingOrHoldsALoneLine) {
    // The texts of the game menu's About and Briefing and of the start screen's Briefing.
    std::vector<std::string> files = {"eanim/about.txt"};
    for (const char* scenario : {"bastogne", "north", "campaign"})
        for (const char* part : {"", "_allied", "_axis"}) files.push_back(std::string("armydata/") + scenario + part + ".txt");
    // The order of battle's formation histories.
    for (const auto& entry : fs::directory_iterator(roots.roots.dataDir / "info"))
        if (entry.path().extension() == ".txt") files.push_back("info/" + entry.path().filename().string());
    ASSERT_GT(files.size(), 20u);

    setTextDocument(".\\eanim\\about.txt", 0);
    openTextViewer();
    ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupTextViewer));
    const auto* page = dynamic_cast<const xcTextPage*>(xScreenStack->xFindElement(textViewerControl::page));
    ASSERT_NE(page, nullptr);
    const int32_t bodyFont = page->xDefaultStyle().font;

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ifstream in(roots.roots.dataDir / file, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xcRichText layout;
        layout.xSetup(text.data(), text.size(), page->xLeft(), page->xTop(), page->xWidth(), page->xHeight(),
                      page->xDefaultStyle());
        LineRecorder measure;
        const int32_t pages = layout.xCountPages(measure);
        for (int32_t p = 0; p < pages; ++p) {
            LineRecorder shown;
            layout.xShowPage(p, shown);
            SCOPED_TRACE("page " + std::to_string(p + 1) + " of " + std::to_string(pages));
            if (std::getenv("TAVIK_PRINT_PAGES") != nullptr)
                for (const auto& l : shown.lines) std::printf("%s p%d y%d: %s\n", file.c_str(), p + 1, l.y, l.text.c_str());
            ASSERT_FALSE(shown.lines.empty());
            // A heading is a line without a word in the running text's font (the texts give it
            // as font 4, the viewer's own is the default).
            auto heading = [&](const LineRecorder::Line& l) { return l.fonts.count(4) == 0 && l.fonts.count(bodyFont) == 0; };
            if (p + 1 < pages) {
                EXPECT_FALSE(heading(shown.lines.back())) << "the page ends with \"" << shown.lines.back().text << "\"";
            }
            EXPECT_GE(shown.lines.size(), 2u) << "a lone line: \"" << shown.lines.front().text << "\"";
        }
    }
}

TEST_F(TextPages, TheEmblemSlotIsDrawnOnlyWithAnEmblem) {
    // The slot's middle column above the emblem: the backdrop's plate without a force, the dark
    // slot with one.
    struct Case {
        int16_t force;
        bool slot;
    };
    for (const Case& c : {Case{0, false}, Case{forceUS, true}, Case{forceBritish, true}, Case{forceAxis, true}}) {
        setTextDocument(".\\eanim\\about.txt", c.force);
        openTextViewer();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupTextViewer));
        int32_t x = kEmblemSlotX + 2, y = kEmblemSlotY + 20; // left of the emblem, below the plate's bevel
        xScreenStack->xModifyForOffset(x, y);
        EXPECT_EQ(platform.nullPresenter().pixelAt(x, y) == kEmblemSlotColour, c.slot) << "force " << c.force;
        xScreenStack->xClosePopup();
    }
}

} // namespace
} // namespace screentest
