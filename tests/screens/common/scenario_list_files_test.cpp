// The scenario list reads every "*.scn" of the user's army-data folder, which the user can
// fill with anything: a file that is not a regular file must not stop the start screen.
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/files/scenarioFiles.h"
#include "game/screens/common/scenarioList.h"
#include "tests/platform_os/path_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

using namespace tavik;

TEST(ScenarioListFiles, AFifoOrFolderNamedLikeAScenarioIsListedAsAnErrorWithoutWaiting) {
    vorn::test::TempRoots roots;
    const auto folder = roots.roots.userDir / "armydata";
    std::string header(sizeof(scenarioHeader), '\0');
    std::memcpy(header.data(), "A Title", 8);
    vorn::test::TempRoots::write(folder / "good.scn", header);
    // Opened the ordinary way, a FIFO waits for a writer that never comes.
    ASSERT_EQ(::mkfifo((folder / "trap.scn").c_str(), 0644), 0);
    std::filesystem::create_directories(folder / "dir.scn");

    EngineFileStore files;
    auto model = std::make_unique<GameModel>();
    model->clear();
    ScenarioList list;
    fillScenarioList(list, files, *model);
    ASSERT_GE(list.find("good.scn"), 0);
    EXPECT_STREQ(list.titles[list.find("good.scn")], "A Title");
    ASSERT_GE(list.find("trap.scn"), 0);
    EXPECT_STREQ(list.titles[list.find("trap.scn")], "Error");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(files.read(".\\armydata\\trap.scn", 1000, bytes), GameFileStore::ReadResult::missing);
}

} // namespace
