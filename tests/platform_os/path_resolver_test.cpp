#include "platform/os/pathResolver.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/platform_os/path_test_support.h"

namespace {

namespace fs = std::filesystem;
using vorn::os::DriveKind;
using vorn::os::PathResolver;
using vorn::test::TempRoots;

class PathResolverTest : public ::testing::Test {
protected:
    TempRoots temp;
    const fs::path& data() const { return temp.roots.dataDir; }
    const fs::path& user() const { return temp.roots.userDir; }
    const fs::path& config() const { return temp.roots.configDir; }
};

TEST_F(PathResolverTest, BackslashesAndCaseMatchWhatExists) {
    TempRoots::write(data() / "Data" / "Tavik.res", "res");
    const auto found = temp.resolver().findExisting("DATA\\TAVIK.RES");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, data() / "Data" / "Tavik.res");
    EXPECT_EQ(temp.resolver().findExisting("data//./tavik.RES"), found);
    EXPECT_FALSE(temp.resolver().findExisting("DATA\\MISSING.RES"));
}

TEST_F(PathResolverTest, ExactSpellingWinsOverOtherCases) {
    TempRoots::write(data() / "a.txt", "lower");
    TempRoots::write(data() / "A.TXT", "upper");
    EXPECT_EQ(*temp.resolver().findExisting("A.TXT"), data() / "A.TXT");
    EXPECT_EQ(*temp.resolver().findExisting("a.txt"), data() / "a.txt");
    EXPECT_EQ(*temp.resolver().findExisting("A.txt"), data() / "A.TXT");  // first in byte order
}

TEST_F(PathResolverTest, UserDirectoryOverlaysData) {
    TempRoots::write(data() / "save" / "game1.sav", "shipped");
    EXPECT_EQ(*temp.resolver().findExisting("SAVE\\GAME1.SAV"), data() / "save" / "game1.sav");
    TempRoots::write(user() / "SAVE" / "GAME1.SAV", "mine");
    EXPECT_EQ(*temp.resolver().findExisting("save\\game1.sav"), user() / "SAVE" / "GAME1.SAV");
    EXPECT_EQ(*temp.resolver().findWritable("save\\game1.sav"), user() / "SAVE" / "GAME1.SAV");
    fs::remove(user() / "SAVE" / "GAME1.SAV");
    EXPECT_FALSE(temp.resolver().findWritable("save\\game1.sav"));
}

TEST_F(PathResolverTest, WritesGoToTheUserDirectoryAndMakeFolders) {
    TempRoots::write(data() / "save" / "old.sav", "");
    EXPECT_FALSE(fs::exists(user()));
    const auto target = temp.resolver().forWrite("SAVE\\TURNS\\T1.TRN");
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, user() / "SAVE" / "TURNS" / "T1.TRN");
    EXPECT_TRUE(fs::is_directory(user() / "SAVE" / "TURNS"));
    EXPECT_FALSE(fs::exists(*target));  // only the folders are made
    EXPECT_FALSE(fs::exists(data() / "SAVE"));
    // A folder already there under another spelling is reused, not doubled.
    EXPECT_EQ(*temp.resolver().forWrite("save\\turns\\T2.TRN"), user() / "SAVE" / "TURNS" / "T2.TRN");
    // A file in the way of a folder stops the write.
    TempRoots::write(user() / "BLOCK", "");
    EXPECT_FALSE(temp.resolver().forWrite("BLOCK\\X.DAT"));
}

TEST_F(PathResolverTest, CopyUpStartsFromTheReadOnlyContents) {
    TempRoots::write(data() / "Maps" / "front.dat", "abc");
    const auto target = temp.resolver().forWrite("MAPS\\FRONT.DAT", true);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, user() / "MAPS" / "FRONT.DAT");
    EXPECT_EQ(TempRoots::read(*target), "abc");
    TempRoots::write(*target, "changed");
    EXPECT_EQ(TempRoots::read(data() / "Maps" / "front.dat"), "abc");
    // The user's copy exists now and is not overwritten again.
    EXPECT_EQ(TempRoots::read(*temp.resolver().forWrite("maps\\front.dat", true)), "changed");
}

TEST_F(PathResolverTest, ConfigurationNamesLiveInTheConfigDirectory) {
    struct Case {
        const char* name;
        bool config;
    };
    const Case cases[] = {
        {"SCREEN.INI", true}, {"net.ini", true},   {"Options.DAT", true},   {"PELREGUSR.INI", true},
        {"DATA\\X.INI", false}, {"options.dat.bak", false}, {"SAVE1.SAV", false},
    };
    for (const Case& c : cases) {
        const auto target = temp.resolver().forWrite(c.name);
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ(target->parent_path().parent_path() == temp.base && target->parent_path() == config(), c.config)
            << c.name << " -> " << *target;
    }
    // Reads fall back to a default shipped with the data until the user has one.
    TempRoots::write(data() / "SCREEN.INI", "default");
    EXPECT_EQ(*temp.resolver().findExisting("screen.ini"), data() / "SCREEN.INI");
    TempRoots::write(config() / "screen.ini", "user");
    EXPECT_EQ(*temp.resolver().findExisting("SCREEN.INI"), config() / "screen.ini");
}

TEST_F(PathResolverTest, DriveLettersFollowTheDriveTable) {
    const fs::path cd = temp.base / "cd";
    TempRoots::write(cd / "MOVIES" / "A.AVI", "film");
    TempRoots::write(data() / "DATA" / "X.RES", "res");
    temp.roots.drives['Q' - 'A'] = {DriveKind::CdRom, cd};
    temp.install();
    const PathResolver& resolver = temp.resolver();
    EXPECT_EQ(*resolver.findExisting("q:\\movies\\a.avi"), cd / "MOVIES" / "A.AVI");
    EXPECT_EQ(*resolver.findExisting("C:\\DATA\\X.RES"), data() / "DATA" / "X.RES");
    EXPECT_EQ(*resolver.findExisting("C:DATA\\X.RES"), data() / "DATA" / "X.RES");
    EXPECT_EQ(*resolver.findExisting("\\DATA\\X.RES"), data() / "DATA" / "X.RES");
    EXPECT_TRUE(resolver.isRefused("E:\\DATA\\X.RES"));  // no such drive
    EXPECT_EQ(resolver.driveKind('q'), DriveKind::CdRom);
    EXPECT_EQ(resolver.driveKind('C'), DriveKind::Fixed);
    EXPECT_EQ(resolver.driveKind('Z'), DriveKind::None);
    EXPECT_EQ(resolver.driveKind('1'), DriveKind::None);
    // A drive mapped to a folder is a plain folder: its writes stay inside it.
    EXPECT_EQ(*resolver.forWrite("Q:\\NEW.TXT"), cd / "NEW.TXT");
}

TEST_F(PathResolverTest, NamesThatWouldLeaveTheRootsAreRefused) {
    TempRoots::write(temp.base / "secret.txt", "outside");
    const char* refused[] = {
        "..\\secret.txt",       "DATA\\..\\..\\secret.txt", "C:..\\secret.txt", "SAVE/../../secret.txt",
        "\\\\server\\share\\x", "//server/share/x",         "",
    };
    for (const char* name : refused) {
        EXPECT_TRUE(temp.resolver().isRefused(name)) << name;
        EXPECT_FALSE(temp.resolver().findExisting(name)) << name;
        EXPECT_FALSE(temp.resolver().forWrite(name)) << name;
    }
    // A host path outside every root is taken as a name inside the tree, not as itself.
    const fs::path outside = temp.base / "secret.txt";
    EXPECT_FALSE(temp.resolver().findExisting(outside.string()));
    const auto write = temp.resolver().forWrite(outside.string());
    ASSERT_TRUE(write);
    EXPECT_EQ(write->string().rfind(user().string(), 0), 0u) << *write;
}

TEST_F(PathResolverTest, HostPathsInsideARootStayInItsArea) {
    TempRoots::write(data() / "DATA" / "X.RES", "res");
    EXPECT_EQ(*temp.resolver().findExisting((data() / "data" / "x.res").string()), data() / "DATA" / "X.RES");
    // Built from the data folder, written through the overlay into the user folder.
    EXPECT_EQ(*temp.resolver().forWrite((data() / "DATA" / "NEW.RES").string()), user() / "DATA" / "NEW.RES");
    EXPECT_EQ(*temp.resolver().forWrite((config() / "NET.INI").string()), config() / "NET.INI");
}

TEST_F(PathResolverTest, ListingFoldersMergeTheLayers) {
    TempRoots::write(data() / "save" / "a.sav", "");
    TempRoots::write(user() / "SAVE" / "b.sav", "");
    const auto folders = temp.resolver().directoriesFor("SAVE");
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], user() / "SAVE");
    EXPECT_EQ(folders[1], data() / "save");
    EXPECT_TRUE(temp.resolver().directoriesFor("NOPE").empty());
    EXPECT_TRUE(temp.resolver().directoriesFor("..").empty());
}

TEST(PathRoots, EnvironmentOverridesEveryRoot) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    const char* names[] = {"TAVIK_DATA_DIR",  "TAVIK_USER_DIR", "TAVIK_CONFIG_DIR", "XDG_DATA_HOME",
                           "XDG_CONFIG_HOME", "TAVIK_DRIVE_E",  "TAVIK_DRIVE_D",    "TAVIK_DRIVE_F"};
    std::vector<Saved> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }

    ::setenv("TAVIK_DATA_DIR", "/srv/tavik/data", 1);
    ::setenv("TAVIK_USER_DIR", "/srv/tavik/user", 1);
    ::setenv("TAVIK_CONFIG_DIR", "/srv/tavik/config", 1);
    ::setenv("TAVIK_DRIVE_E", "cdrom:/media/cd", 1);
    ::setenv("TAVIK_DRIVE_D", "none:", 1);
    ::setenv("TAVIK_DRIVE_F", "/mnt/floppy", 1);
    auto roots = vorn::os::PathRoots::fromEnvironment();
    EXPECT_EQ(roots.dataDir, "/srv/tavik/data");
    EXPECT_EQ(roots.userDir, "/srv/tavik/user");
    EXPECT_EQ(roots.configDir, "/srv/tavik/config");
    EXPECT_EQ(roots.drives['E' - 'A'].kind, DriveKind::CdRom);
    EXPECT_EQ(roots.drives['E' - 'A'].root, "/media/cd");
    EXPECT_EQ(roots.drives['D' - 'A'].kind, DriveKind::None);
    EXPECT_EQ(roots.drives['F' - 'A'].kind, DriveKind::Fixed);
    EXPECT_EQ(roots.drives['F' - 'A'].root, "/mnt/floppy");
    EXPECT_EQ(roots.drives['C' - 'A'].kind, DriveKind::Fixed);
    EXPECT_TRUE(roots.drives['C' - 'A'].root.empty());

    // Without our own variables the XDG folders decide; relative XDG values are ignored.
    ::unsetenv("TAVIK_USER_DIR");
    ::unsetenv("TAVIK_CONFIG_DIR");
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    roots = vorn::os::PathRoots::fromEnvironment();
    EXPECT_EQ(roots.userDir, "/xdg/data/tavik");
    EXPECT_EQ(roots.configDir.filename(), "tavik");
    EXPECT_EQ(roots.configDir.parent_path().filename(), ".config");

    for (const Saved& s : saved) {
        if (s.set) ::setenv(s.name, s.value.c_str(), 1); else ::unsetenv(s.name);
    }
}

TEST(Wildcard, MatchesAsTheOldFileSearchDid) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.SAV", "game1.sav", true},  {"*.SAV", "game1.sav.bak", false}, {"GAME?.SAV", "GAME1.SAV", true},
        {"GAME?.SAV", "GAME10.SAV", false}, {"*", "anything", true},      {"*.*", "README", true},
        {"*.*", "a.b", true},          {"README.*", "readme", true},      {"*.TXT", "README", false},
        {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},        {"", "", true},
        {"?", "", false},              {"README.", "readme", true},       {"READ?E.*", "READ", false},              {"*1*", "turn1.trn", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vorn::os::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
}

} // namespace
