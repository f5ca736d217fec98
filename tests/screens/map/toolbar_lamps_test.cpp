// The map tool bar's lamps answer a right click with their help: a point on either lamp's well
// finds its text, which fits the help box whole; a point beside them finds none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/controls/xcControl.h"
#include "game/screens/map/view/toolbarLamps.h"

namespace {

TEST(ToolbarLamps, EachLampHasItsHelpAndNothingElseDoes) {
    struct Case {
        int32_t x, y;
        const char* title; // null: no lamp there
    };
    const Case cases[] = {
        {303, 9, "Arrivals"}, {294, 0, "Arrivals"}, {312, 18, "Arrivals"},
        {360, 9, "Messages"}, {351, 0, "Messages"}, {369, 18, "Messages"},
        {293, 9, nullptr},    {313, 9, nullptr},    {330, 9, nullptr},    {360, 19, nullptr}, {360, 200, nullptr},
    };
    for (const Case& c : cases) {
        const tavik::screens::LampHelp* help = tavik::screens::toolbarLampAt(c.x, c.y);
        if (c.title == nullptr) {
            EXPECT_EQ(help, nullptr) << c.x << "," << c.y;
            continue;
        }
        ASSERT_NE(help, nullptr) << c.x << "," << c.y;
        EXPECT_STREQ(help->title, c.title);
        // The help box shows at most 15 characters of the title and 63 of the text.
        EXPECT_LT(std::strlen(help->title), xcControl::kHelpTitleSize) << help->title;
        EXPECT_LT(std::strlen(help->text), xcControl::kHelpTextSize) << help->text;
    }
}

} // namespace
