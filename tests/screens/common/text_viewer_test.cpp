// The text viewer over a running program: the start screen's Briefing shows the scenario's
// briefing a page at a time, the page buttons turn and stop at the ends, and a file that cannot
// be shown leaves both buttons off.
#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcTextPage.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"
#include "game/screens/common/textViewer.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::ids;
using namespace tavik::screens;

// The tests open the text viewer over the start screen, from its Briefing button or by naming a
// document directly, and then feed clicks to the viewer's own handler. After each step they
// compare the viewer's page number, counted from 1, with the page control and the state of the two
// page buttons. A document has to be set before the viewer is opened, since opening is what lays
// it out.
xcEvent event(int32_t kind, int32_t code) {
    xcEvent e;
    e.xSet(kind, code, 0, 0, 0, 0, 0);
    return e;
}

class TextViewer : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        // The map screen's state is global and would otherwise carry over from the test before.
        mapScreenState() = MapScreenState{};
        openStartScreen();
        ASSERT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
    }
    // Calls the handler directly, past the screen stack, so a click arrives even when the button
    // is off.
    void clickViewer(int32_t id) {
        const xcEvent e = event(xk_EVENT_CLICK, id);
        textViewerEvent(&e);
    }
    bool viewerOpen() { return xScreenStack->xCurrentScreenId() == streamOfPopup(popupTextViewer); }
    // In these tests 0 is a usable button and 2 one that is off; -9 marks a control that was not
    // found.
    int32_t state(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        return c != nullptr ? c->xGetState() : -9;
    }
    int32_t shownPage() {
        auto* page = dynamic_cast<xcTextPage*>(xScreenStack->xFindElement(textViewerControl::page));
        // The control counts pages from 0 and the viewer from 1, so one is added; -1 means there
        // is no page control.
        return page != nullptr ? page->xCurrentPage() + 1 : -1;
    }
};

TEST_F(TextViewer, BriefingShowsTheScenariosBriefingAndThePageButtonsTurnIt) {
    const int entry = startScreenState().list.find("bastogne.scn");
    ASSERT_GE(entry, 0);
    xcEvent pick;
    // The press lands 3 pixels into the entry's row: for entry 2, two row heights and 3 pixels
    // below the list's top.
    pick.xSet(xk_EVENT_DRAG_START, startControl::list, 0, 0, startListY + 3 + startListRowHeight * entry, 0, 0);
    startScreenEvent(&pick);
    ASSERT_EQ(startScreenState().selectedScenario, entry);

    const xcEvent briefing = event(xk_EVENT_CLICK, startControl::briefing);
    startScreenEvent(&briefing);
    ASSERT_TRUE(viewerOpen());
    EXPECT_NE(log().find("briefing of bastogne.scn"), std::string::npos);
    const int32_t pages = textViewerPageCount();
    ASSERT_GE(pages, 2) << "the briefing fills more than one page";
    EXPECT_EQ(textViewerPage(), 1);
    EXPECT_EQ(state(textViewerControl::previous), 2);
    EXPECT_EQ(state(textViewerControl::next), 0);

    for (int32_t k = 2; k <= pages; ++k) {
        clickViewer(textViewerControl::next);
        EXPECT_EQ(textViewerPage(), k);
        EXPECT_EQ(shownPage(), k);
    }
    EXPECT_EQ(state(textViewerControl::next), 2) << "no page after the last";
    // The handler must check the range itself, since this click reaches it with the button off.
    clickViewer(textViewerControl::next);
    EXPECT_EQ(textViewerPage(), pages);
    clickViewer(textViewerControl::previous);
    EXPECT_EQ(textViewerPage(), pages - 1);
    // With two pages, going back lands on page 1 and the button goes off; with three it lands on
    // page 2 and stays usable.
    EXPECT_EQ(state(textViewerControl::previous), pages - 1 > 1 ? 0 : 2);

    clickViewer(textViewerControl::close);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), streamOfScreen(screenStart));
}

TEST_F(TextViewer, TheAboutTextShowsAndAMissingFileLeavesThePageButtonsOff) {
    setTextDocument(".\\eanim\\about.txt", forceAxis);
    openTextViewer();
    ASSERT_TRUE(viewerOpen());
    EXPECT_GE(textViewerPageCount(), 1);
    EXPECT_EQ(textViewerPage(), 1);
    clickViewer(textViewerControl::close);

    setTextDocument(".\\eanim\\nothing.txt", forceUS);
    openTextViewer();
    // The viewer opens even without a text, with page and page count both 0.
    ASSERT_TRUE(viewerOpen());
    EXPECT_EQ(textViewerPageCount(), 0);
    EXPECT_EQ(state(textViewerControl::next), 2);
    EXPECT_EQ(state(textViewerControl::previous), 2);
    EXPECT_NE(log().find("nothing.txt could not be shown"), std::string::npos) << log();
    clickViewer(textViewerControl::next);
    // Next must not move from page 0 to a page 1 that does not exist.
    EXPECT_EQ(textViewerPage(), 0);
}

} // namespace
} // namespace screentest
