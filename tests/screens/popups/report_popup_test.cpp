// The shape the report pop-ups share, over a running program: a pop-up opened with callbacks
// that forward to a ReportPopup whose pieces write down what reaches them. Events reach the
// pieces only while the pop-up is the top screen; the close button runs its piece and then
// closes (the unloading piece following); held clicks reach nothing, not even the close
// button, while keys and scrolls still do; an uncovering draws it whole.
#include "tests/screens/gameDataFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/controls/xcScreen.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/startScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

constexpr int32_t kClose = 5;

std::vector<std::string> gCalls;
bool gHeld = false;
bool gTopAtClose = false;

bool top() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupEquipment); }

constexpr ReportPopup kProbe{
    .popup = ids::popupEquipment,
    .closeControl = kClose,
    .drawAll = [] { gCalls.emplace_back("draw"); },
    .onClose = [] {
        gTopAtClose = top();
        gCalls.emplace_back("close");
    },
    .onUnloading = [] { gCalls.emplace_back("unloading"); },
    .onClick = [](int32_t code) { gCalls.push_back("click " + std::to_string(code)); },
    .onDragStart = [](const xcEvent& e) { gCalls.push_back("drag " + std::to_string(e.code)); },
    .onScroll = [](const xcEvent& e) { gCalls.push_back("scroll " + std::to_string(e.code)); },
    .clicksHeld = [] { return gHeld; },
};
// The same pieces named for a pop-up that is not open.
constexpr ReportPopup kElsewhere = [] {
    ReportPopup r = kProbe;
    r.popup = ids::popupSchedule;
    return r;
}();

int16_t probeEvent(const xcEvent* event) { return reportPopupEvent(kProbe, event); }
void probeRedraw(xcElementList*) { reportPopupRedraw(kProbe); }
void probePhase(int32_t phase) { reportPopupPhase(kProbe, phase); }

class ReportPopupShape : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
        gCalls.clear();
        gHeld = false;
        gTopAtClose = false;
    }
    void openProbe() {
        ASSERT_EQ(xScreenStack->xOpenPopup(ids::popupEquipment, probeEvent, probeRedraw, setPointerForControls, probePhase, nullptr), 0)
            << log();
        ASSERT_TRUE(top());
        gCalls.clear();
    }
    static void send(const ReportPopup& report, int32_t kind, int32_t code) {
        const xcEvent e = xcEvent::make(kind, code, 0, 0, 0, 3, 4);
        EXPECT_EQ(reportPopupEvent(report, &e), 0);
    }
};

TEST_F(ReportPopupShape, EventsReachTheirPiecesOnlyWhileTheReportIsOnTop) {
    openProbe();
    send(kProbe, xk_EVENT_CLICK, 7);
    send(kProbe, xk_EVENT_DRAG_START, 2);
    send(kProbe, xk_EVENT_SCROLL, 3);
    send(kProbe, xk_EVENT_KEY, 'a');
    EXPECT_EQ(gCalls, (std::vector<std::string>{"click 7", "drag 2", "scroll 3"}));

    // A report that is not the top screen hears nothing, its close button included.
    gCalls.clear();
    for (int32_t kind : {xk_EVENT_CLICK, xk_EVENT_DRAG_START, xk_EVENT_SCROLL}) send(kElsewhere, kind, kClose);
    reportPopupEvent(kProbe, nullptr);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(top());

    // An uncovering draws it whole; other phases draw nothing.
    probePhase(xk_PHASE_UNCOVERED);
    probePhase(xk_PHASE_REPAINT);
    EXPECT_EQ(gCalls, std::vector<std::string>{"draw"});
}

TEST_F(ReportPopupShape, HeldClicksReachNothingAndTheCloseButtonClosesAfterItsPiece) {
    openProbe();
    gHeld = true;
    send(kProbe, xk_EVENT_CLICK, kClose);
    send(kProbe, xk_EVENT_CLICK, 7);
    send(kProbe, xk_EVENT_SCROLL, 3);
    EXPECT_EQ(gCalls, std::vector<std::string>{"scroll 3"});
    ASSERT_TRUE(top()) << "a held click must not close the report";

    gHeld = false;
    gCalls.clear();
    send(kProbe, xk_EVENT_CLICK, kClose);
    EXPECT_FALSE(top());
    EXPECT_TRUE(gTopAtClose) << "the close piece runs before the report leaves the stack";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"close", "unloading"}));

    // Closed, it hears nothing more.
    gCalls.clear();
    send(kProbe, xk_EVENT_CLICK, 7);
    EXPECT_TRUE(gCalls.empty());
}

// Ctrl+S and the right button, which every pop-up answers alike (popupCommonEvent): a
// screenshot is written, and the help of the control under the pointer shows in the
// information box; neither reaches the report's own pieces.
TEST_F(ReportPopupShape, CtrlSAndTheRightButtonAnswerAsOnEveryPopup) {
    openProbe();
    send(kProbe, xk_EVENT_KEY, kKeyScreenshot);
    EXPECT_TRUE(std::filesystem::exists(roots.roots.userDir / "SCR_0000.BMP"));
    send(kProbe, xk_EVENT_KEY, 'a');
    EXPECT_FALSE(std::filesystem::exists(roots.roots.userDir / "SCR_0001.BMP")) << "only Ctrl+S";
    send(kProbe, xk_EVENT_RBUTTON_DOWN, kClose);
    EXPECT_EQ(xScreenStack->xCurrentScreenId(), ids::streamOfPopup(ids::popupInfoBox));
    EXPECT_TRUE(gCalls.empty());
}

} // namespace
} // namespace screentest
