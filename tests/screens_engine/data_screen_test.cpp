// The developer test screen and pop-up of the data set: written as text, compiled by the
// build, and read by the loader with every element type in it.
#include "tests/screens_engine/screenFixture.h"

#include "game/screens/common/resourceIds.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace screentest {
namespace {

class DataScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        const std::filesystem::path built = std::filesystem::path(VORN_BINARY_DIR) / "gamedata" / "data" / "TAVIK.RES";
        if (!std::filesystem::exists(built)) GTEST_SKIP() << "the data set is not built: " << built;
        std::ifstream in(built, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        vorn::test::TempRoots::write(roots.roots.dataDir / "DATA" / "TAVIK.RES", bytes);
        res.xSetName("DATA\\TAVIK.RES");
        ASSERT_EQ(res.xOpen(), 0);
        ASSERT_EQ(cuts.xInit(res), 0);
    }
};

TEST_F(DataScreenTest, EveryElementTypeLoadsFromTheCompiledData) {
    using namespace tavik::ids;
    ASSERT_EQ(stack.xOpenScreen(screenElementTest, nullptr, nullptr, nullptr, phaseOf<0>, nullptr), 0);
    std::set<int32_t> types;
    for (size_t i = 0; i < stack.xBase().xElementCount(); ++i) types.insert(stack.xBase().xElementAt(i)->xGetType());
    EXPECT_EQ(types, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 21}));
    EXPECT_EQ(stack.xCurrentScreenId(), streamOfScreen(screenElementTest));
    const std::string under = framebuffer();
    ASSERT_EQ(stack.xOpenPopup(popupElementTest, nullptr, nullptr, nullptr, phaseOf<1>, nullptr), 0);
    EXPECT_EQ(stack.xViewX(), 170); // centred: the entry places it nowhere
    EXPECT_EQ(stack.xCurrentScreenId(), streamOfPopup(popupElementTest));
    stack.xClosePopup();
    EXPECT_TRUE(framebuffer() == under);
    EXPECT_EQ((std::vector<std::string>{"0:1", "0:2", "0:5", "1:1", "1:2", "1:3", "1:4", "0:6"}), trace());
}

} // namespace
} // namespace screentest
