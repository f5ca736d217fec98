// The equipment reference over a running program: a folder with rows 00, 27 and 99 and a name
// of 60 characters lists rows 0 and 27 only (row 27 on the list's last line) with the long name
// cut to its column, an entry picked loads its text and a picture the engine reads, and a
// picture in another form leaves the text alone. The shipped folder lists every entry.
#include "tests/screens/gameDataFixture.h"

#include <filesystem>
#include <string>

#include "engine/xVornCalls.h"
#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcTextPage.h"
#include "game/screens/popups/equipmentScreen.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"

namespace screentest {
namespace {

using namespace tavik;
using namespace tavik::screens;

class EquipmentScreen : public GameDataTest {
protected:
    void SetUp() override {
        makeData();
        boot();
        mapScreenState() = MapScreenState{};
        openStartScreen();
    }
    bool open() { return xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupEquipment); }
    void pressColumn(int category, int32_t y, int32_t flags = 0) {
        const xcEvent e = xcEvent::make(xk_EVENT_DRAG_START, equipmentControl::firstColumn + category, flags, 0, 0, 10, y);
        equipmentEvent(&e);
    }
    int32_t pageCount() {
        auto* page = dynamic_cast<xcTextPage*>(xScreenStack->xFindElement(equipmentControl::text));
        return page != nullptr && page->xHasText() ? page->xPageCount() : 0;
    }
};

TEST_F(EquipmentScreen, AFixtureFolderListsRowsZeroAndTwentySevenAndCutsTheLongName) {
    const fs::path folder = roots.roots.dataDir / "EQUIPMENT";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string longName(60, 'q');
    vorn::test::TempRoots::write(folder / "arm00_g_Tiger.txt", "The Tiger.~P~");
    vorn::test::TempRoots::write(folder / ("arm27_u_" + longName + ".txt"), "A long name.~P~");
    vorn::test::TempRoots::write(folder / "art99_b_Beyond.txt", "Never listed.~P~");
    vorn::test::TempRoots::write(folder / "art03_b_Howitzer.txt", "A gun.~P~");
    fs::copy_file(roots.roots.dataDir / "views" / "aldcon.BMP", folder / "Tiger.bmp");
    vorn::test::TempRoots::write(folder / "Howitzer.pcx", "not a picture the engine reads");

    openEquipment();
    ASSERT_TRUE(open()) << log();
    const EquipmentList& list = equipmentView().list;
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.rowCategories[0], 0x01);
    EXPECT_EQ(list.rowCategories[3], 0x04);
    EXPECT_EQ(list.rowCategories[27], 0x01);
    EXPECT_EQ(equipmentRowY(27), 373);
    const EquipmentEntry* last = list.find(0, 27);
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->name.size(), maxEquipmentName);
    for (int32_t id = equipmentControl::firstColumn; id <= equipmentControl::close; ++id) {
        auto* control = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->xGetState(), 0) << id;
    }

    // Row 27 is picked on the list's last line; a row under the list or an empty cell is nothing.
    pressColumn(0, 27 * 12 + 5);
    EXPECT_EQ(equipmentView().row, 27);
    EXPECT_TRUE(equipmentView().picture.empty()) << "the long name has no picture";
    EXPECT_GE(pageCount(), 1);
    pressColumn(0, 28 * 12 + 1);
    pressColumn(2, 0);
    pressColumn(1, 3 * 12);
    EXPECT_EQ(equipmentView().row, 27);

    pressColumn(0, 2);
    EXPECT_EQ(equipmentView().row, 0);
    EXPECT_EQ(equipmentView().picture, "equipment\\Tiger");
    pressColumn(2, 3 * 12 + 4);
    EXPECT_EQ(equipmentView().category, 2);
    EXPECT_TRUE(equipmentView().picture.empty()) << "a .pcx picture leaves the text alone";
    EXPECT_GE(pageCount(), 1);

    const xcEvent close = xcEvent::make(xk_EVENT_CLICK, equipmentControl::close, 0, 0, 0, 0, 0);
    equipmentEvent(&close);
    EXPECT_FALSE(open());
}

TEST_F(EquipmentScreen, TheShippedFolderListsItsEntriesWithPictures) {
    openEquipment();
    ASSERT_TRUE(open());
    const EquipmentList& list = equipmentView().list;
    EXPECT_GE(list.entries.size(), 30u);
    for (const EquipmentEntry& e : list.entries) {
        EXPECT_TRUE(equipmentFileNameIsPlain(e.file)) << e.file;
        EXPECT_TRUE(selectEquipment(e.category, e.row)) << e.file;
        EXPECT_FALSE(equipmentView().picture.empty()) << e.file;
        EXPECT_GE(pageCount(), 1) << e.file;
    }
    const std::string unsafe[] = {"arm00_g_a.\\..\\x.txt", "arm00_g_a..txt", "arm00_g_a b.txt", ""};
    for (const std::string& f : unsafe) EXPECT_FALSE(equipmentFileNameIsPlain(f)) << f;
}

} // namespace
} // namespace screentest
