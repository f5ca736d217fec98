// Golden hashes of text lists, picture lists and scroll bars as drawn: scroll positions,
// selected rows in and out of view, short and empty lists, thumb positions along the range,
// pressed and disabled arrows, disabled bars, in both the drawn look and the look of image cuts.
#include "tests/screens_engine/screenFixture.h"

#include "engine/display/xDraw.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcScrollBar.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace screentest {
namespace {

// FNV-1a of a screen region.
uint64_t hashOf(const std::string& px) {
    uint64_t h = 1469598103934665603ull;
    for (char c : px) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Offsets of the cut ids in a scroll-bar record (after the record's type word).
constexpr size_t endArrowCuts = 4 + 52;
constexpr size_t startArrowCuts = 4 + 64;
constexpr size_t trackCutAt = 4 + 76;
constexpr size_t thumbCutAt = 4 + 80;

class ListBarGolden : public ScreenTest {
protected:
    // The picture list's rows: a bar whose colour and length follow the row index.
    static void celDraw(int32_t, int32_t x, int32_t y, int32_t index) {
        xFillRectScr(x, y + 3, 10 + 6 * (index % 5), 10, static_cast<uint8_t>(160 + index % 8));
    }

    void open() {
        // Bitmap 5 holds the cut bar's pieces in bands of rows, each band its own colours.
        makeBitmap(5, 16, 200, [](int32_t x, int32_t y) { return static_cast<uint8_t>(140 + (y / 16) * 4 + (x + y) % 3); });
        const int32_t arrowTops[6] = {0, 16, 32, 48, 64, 80};   // start normal, pressed, disabled; end the same
        for (int i = 0; i < 6; ++i) cuts.xAdd(xcCut{31 + i, 0, arrowTops[i], 16, 16, 0, 0, 5});
        cuts.xAdd(xcCut{37, 0, 96, 16, 88, 0, 0, 5});   // track
        cuts.xAdd(xcCut{38, 2, 184, 12, 12, 0, 0, 5});  // thumb

        Rec cutBar = scrollBar(12, 7, 400, 200, 16, 120, 0, 40);
        for (int i = 0; i < 3; ++i) {
            vorn::res::writeInt32(cutBar.bytes.data() + startArrowCuts + 4 * static_cast<size_t>(i), 31 + i);
            vorn::res::writeInt32(cutBar.bytes.data() + endArrowCuts + 4 * static_cast<size_t>(i), 34 + i);
        }
        vorn::res::writeInt32(cutBar.bytes.data() + trackCutAt, 37);
        vorn::res::writeInt32(cutBar.bytes.data() + thumbCutAt, 38);

        Stream s;
        s.add(textList(1, 10, 10, 200, 102, 2, 5, 20))
            .add(scrollBar(12, 2, 210, 10, 16, 102, 0, 100))
            .add(pictureList(3, 10, 200, 120, 82, 4, 4, 20))
            .add(scrollBar(12, 4, 130, 200, 16, 82, 0, 100))
            .add(scrollBar(11, 5, 250, 10, 200, 16, 0, 50))
            .add(scrollBar(12, 6, 470, 10, 20, 150, -10, 10))
            .add(cutBar);
        screenEntry(1, 1);
        streams[1] = s;
        writeRes();
        ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, celDraw), 0);
        drain();
    }

    template <typename T>
    void shot(std::ostringstream& out, const char* what, T* element) {
        element->xDraw();
        out << what << ' ' << std::hex
            << hashOf(region(element->xLeft(), element->xTop(), element->xWidth(), element->xHeight())) << std::dec
            << '\n';
    }
    // A list and its linked bar, drawn together.
    void listShot(std::ostringstream& out, const std::string& what, xcListBox* list) {
        shot(out, (what + " list").c_str(), list);
        shot(out, (what + " bar").c_str(), list->xBar());
    }
};

TEST_F(ListBarGolden, DrawnListsAndBarsMatchTheGoldenHashes) {
    open();
    auto* text = find<xcTextList>(1);
    auto* pictures = find<xcPictureList>(3);
    auto* plain = find<xcScrollBar>(5);
    auto* wide = find<xcScrollBar>(6);
    auto* cut = find<xcScrollBar>(7);
    ASSERT_TRUE(text && pictures && plain && wide && cut);
    ASSERT_NE(text->xBar(), nullptr);
    ASSERT_NE(pictures->xBar(), nullptr);
    std::ostringstream got;

    // Text list: empty, short, then long and scrolled, with the selection in and out of view.
    listShot(got, "text empty", text);
    for (const char* item : {"Ardel", "Brevin", "Corlay"}) text->xAddItem(item);
    listShot(got, "text short", text);
    text->xSelect(1);
    listShot(got, "text short selected 1", text);
    for (int i = 3; i < 20; ++i) text->xAddItem(("Item " + std::to_string(i)).c_str());
    struct Row {
        int32_t top, selected;
    };
    for (const Row r : {Row{0, 1}, Row{0, 4}, Row{7, 9}, Row{7, 2}, Row{15, 19}, Row{15, 15}}) {
        text->xScrollTo(r.top);
        text->xSelect(r.selected);
        listShot(got, "text top " + std::to_string(r.top) + " selected " + std::to_string(r.selected), text);
    }

    // Picture list: rows drawn by the screen.
    listShot(got, "pictures empty", pictures);
    for (int i = 0; i < 9; ++i) pictures->xAddItem();
    for (const Row r : {Row{0, 0}, Row{0, 3}, Row{3, 5}, Row{5, 8}, Row{5, 1}}) {
        pictures->xScrollTo(r.top);
        pictures->xSelect(r.selected);
        listShot(got, "pictures top " + std::to_string(r.top) + " selected " + std::to_string(r.selected), pictures);
    }

    // Drawn bars: the thumb along the range, a range with negative values, disabled.
    for (const int32_t v : {0, 1, 25, 49, 50}) {
        plain->xSetValue(v);
        shot(got, ("plain value " + std::to_string(v)).c_str(), plain);
    }
    for (const int32_t v : {-10, -3, 0, 10}) {
        wide->xSetValue(v);
        shot(got, ("vertical value " + std::to_string(v)).c_str(), wide);
    }
    plain->xDisable();
    shot(got, "plain disabled", plain);
    plain->xEnable();
    shot(got, "plain enabled again", plain);

    // Cut bar: arrows normal, pressed and disabled at the ends of the range; thumb positions.
    struct CutCase {
        const char* what;
        int32_t value, pressed;
    };
    for (const CutCase c : {CutCase{"cut at minimum", 0, 0}, CutCase{"cut middle", 20, 0},
                            CutCase{"cut middle start pressed", 20, xcScrollBar::kStartArrow},
                            CutCase{"cut middle end pressed", 20, xcScrollBar::kEndArrow},
                            CutCase{"cut at maximum", 40, 0},
                            CutCase{"cut at maximum end pressed", 40, xcScrollBar::kEndArrow}}) {
        cut->xSetValue(c.value);
        cut->xSetPressedPart(c.pressed);
        shot(got, c.what, cut);
    }
    cut->xSetPressedPart(0);
    cut->xDisable();
    shot(got, "cut disabled", cut);

    expectGolden("list_bar_states.txt", got.str());
}

} // namespace
} // namespace screentest
