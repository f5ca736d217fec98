// The bridge result: each result in each side's version has its picture, sounds and caption;
// the pop-up over a running program shows them, and a key or a click closes it.
#include "tests/screens/gameDataFixture.h"

#include <cstring>
#include <string>

#include "engine/window/xShell.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/rules/bridges.h"
#include "game/harness/fixtureModel.h"
#include "game/screens/popups/bridgeResult.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/musicService.h"
#include "game/screens/play/startScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

// Walks a table of result and force pairs through bridgeResultLook and compares each field of the
// look it returns. US and British rows expect the same "ald" pictures, while Axis rows expect the
// "axs" ones; sounds and caption depend on the result alone.
TEST(BridgeResultLook, EachResultAndSideHasItsPictureSoundsAndCaption) {
    struct Case {
        int result, force;
        const char* picture;
        // An up of 0 means no second effect is expected; only the bridgeDestroyed rows carry one,
        // kEffectSpanDown.
        int32_t opening, up;
        const char* caption;
    };
    const Case cases[] = {
        {bridgeBuilt, forceUS, "views\\aldcon", kEffectBridgeBuilt, 0, "Bridge Repaired"},
        {bridgeFailed, forceUS, "views\\aldfail", kEffectEngineers, 0, "Tried But Failed"},
        {bridgeDestroyed, forceUS, "views\\aldblow", kEffectEngineers, kEffectSpanDown, "Bridge Destroyed"},
        {bridgeBuilt, forceBritish, "views\\aldcon", kEffectBridgeBuilt, 0, "Bridge Repaired"},
        {bridgeDestroyed, forceBritish, "views\\aldblow", kEffectEngineers, kEffectSpanDown, "Bridge Destroyed"},
        {bridgeBuilt, forceAxis, "views\\axscon", kEffectBridgeBuilt, 0, "Bridge Repaired"},
        {bridgeFailed, forceAxis, "views\\axsfail", kEffectEngineers, 0, "Tried But Failed"},
        {bridgeDestroyed, forceAxis, "views\\axsblow", kEffectEngineers, kEffectSpanDown, "Bridge Destroyed"},
    };
    for (const Case& c : cases) {
        const BridgeResultLook* look = bridgeResultLook(c.result, c.force);
        // A null look ends the test here, before the lines below dereference it, and the message
        // names the failing pair, result first.
        ASSERT_NE(look, nullptr) << c.result << "/" << c.force;
        EXPECT_STREQ(look->picture, c.picture);
        EXPECT_EQ(look->openingEffect, c.opening);
        EXPECT_EQ(look->upEffect, c.up);
        EXPECT_STREQ(look->caption, c.caption);
    }
    // Null is how the lookup says there is nothing to show, both for bridgeNothingTried and for
    // the number 3.
    EXPECT_EQ(bridgeResultLook(bridgeNothingTried, forceAxis), nullptr);
    EXPECT_EQ(bridgeResultLook(3, forceUS), nullptr);
}

// Runs the pop-up on a booted program. Its helpers read the shared screen stack and hand events
// straight to bridgeResultEvent, so no event queue or mouse hit test is involved.
class BridgeResultPopup : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        // The map screen state outlives a single test, so it is reset before the start screen
        // opens.
        mapScreenState() = MapScreenState{};
        openStartScreen();
        buildFixtureModel(gameModel());
    }
    bool open() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupBridgeResult); }
    std::string caption() {
        // The cast gives null for a missing element or one of another type, and the "?" then fails
        // the caption comparison instead of crashing.
        auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xFindElement(1));
        return l != nullptr ? l->xText() : "?";
    }
    void send(int32_t kind, int32_t code) {
        const xcEvent e = xcEvent::make(kind, code, 0, 0, 0, 0, 0);
        bridgeResultEvent(&e);
    }
};

TEST_F(BridgeResultPopup, ShowsTheViewersPictureAndCaptionAndAKeyOrClickCloses) {
    // The viewing force is set before opening because it decides the picture: Axis with
    // bridgeDestroyed gives views\axsblow.
    gameModel().state.viewingForce = forceAxis;
    setBridgeResult(bridgeDestroyed);
    openBridgeResult();
    ASSERT_TRUE(open()) << log();
    EXPECT_EQ(caption(), "Bridge Destroyed");
    ASSERT_NE(xFindBmap(ids::bitmapTurnPicture), nullptr);
    EXPECT_STREQ(xFindBmap(ids::bitmapTurnPicture)->xGetName(), "views\\axsblow");
    EXPECT_EQ(bridgeResultShown(), bridgeDestroyed);
    send(xk_EVENT_KEY, 'x');
    EXPECT_FALSE(open());

    // The second round reuses the same program, so the bitmap under the same id must now name
    // views\aldcon rather than the earlier picture.
    gameModel().state.viewingForce = forceUS;
    setBridgeResult(bridgeBuilt);
    openBridgeResult();
    ASSERT_TRUE(open());
    EXPECT_EQ(caption(), "Bridge Repaired");
    EXPECT_STREQ(xFindBmap(ids::bitmapTurnPicture)->xGetName(), "views\\aldcon");
    send(xk_EVENT_LBUTTON, 0);
    EXPECT_FALSE(open());

    // Nothing tried: nothing opens.
    setBridgeResult(bridgeNothingTried);
    // The click above already closed the pop-up, so a false open() here speaks for this call
    // alone.
    openBridgeResult();
    EXPECT_FALSE(open());
}

} // namespace
} // namespace screentest
