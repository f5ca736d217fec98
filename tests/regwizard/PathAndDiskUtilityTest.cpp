#include "TestSupport.h"

#include "regwizard/Utility.h"
#include "regwizard/WizardUi.h"
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>

namespace pelreg {
namespace {

// The root stands in when getcwd fails, for instance because the path does not fit in the buffer,
// so callers get an absolute path either way.
std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

TEST(WizardPathFunctions, Table) {
    const std::string cwd = CurrentFolder();
    // The root already ends in a slash; adding another would make the expected values start with
    // "//".
    const std::string cwdSlash = cwd == "/" ? "/" : cwd + "/";
    struct Case {
        std::string path;
        bool trailing;
        std::string normal;
    } normalise[] = {
        {"/a/./b/../c", true, "/a/c/"},
        {"/a/./b/../c", false, "/a/c"},
        {"/../../x", false, "/x"},
        {"/", false, "/"},
        {"/", true, "/"},
        {"//srv//share/../d/", false, "/srv/d"},
        {"/Keep/Case.TXT", false, "/Keep/Case.TXT"},
        {"/a/b/..", true, "/a/"},
        {"/a\\b/c", false, "/a\\b/c"}, // "\\" is an ordinary character here
        {"x/y", false, cwdSlash + "x/y"},
        {"", true, cwdSlash},
        {".", false, cwd},
    };
    for (const Case& c : normalise) {
        // NormalizePath rewrites its argument, so it works on a copy and the row stays intact for
        // the failure message. For "//srv//share/../d/" the doubled slashes collapse, ".." removes
        // "share", and the last slash goes because trailing is false, leaving "/srv/d". Relative
        // input is completed with the current folder.
        std::string path = c.path;
        EXPECT_TRUE(NormalizePath(path, c.trailing));
        EXPECT_EQ(path, c.normal) << '"' << c.path << "\" trailing " << c.trailing;
    }

    // The extension starts at the last dot of the last component. "file.tar.gz" therefore splits
    // into "file.tar" and ".gz", the dot in "/dir.d/file" does not count, and ".profile" is all
    // extension with an empty title.
    struct Split {
        const char* path;
        const char* directory;
        const char* title;
        const char* extension;
    } splits[] = {
        {"/dir/file.tar.gz", "/dir/", "file.tar", ".gz"},
        {"/dir.d/file", "/dir.d/", "file", ""},
        {"file.txt", "", "file", ".txt"},
        {"/dir/", "/dir/", "", ""},
        {"/dir/.profile", "/dir/", "", ".profile"},
        {"", "", "", ""},
    };
    for (const Split& c : splits) {
        // The outputs start as "x" so that a part SplitPath left untouched would fail the
        // comparison, even where the expected value is empty.
        std::string drive = "x", directory = "x", title = "x", extension = "x";
        SplitPath(c.path, &drive, &directory, &title, &extension);
        EXPECT_EQ(drive, "") << c.path;
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(title, c.title) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        // What SplitPath takes apart MakePath puts back together.
        if (*c.directory) {
            std::string made;
            EXPECT_EQ(MakePath(made, drive, directory, title, extension), c.path) << c.path;
        }
    }
    // A caller may pass null for parts it does not want; this call only has to return.
    SplitPath("/a/b.c", nullptr, nullptr, nullptr, nullptr);

    // MakePath adds a slash or a dot only where one is lacking: "pdf" and ".pdf" both give
    // "/tmp/form.pdf". An empty directory adds no slash, so the result stays relative, and an
    // empty extension adds no dot.
    struct Make {
        const char* directory;
        const char* name;
        const char* extension;
        const char* expected;
    } makes[] = {
        {"/tmp", "REG1", "", "/tmp/REG1"},
        {"/tmp/", "form", "pdf", "/tmp/form.pdf"},
        {"/tmp/", "form", ".pdf", "/tmp/form.pdf"},
        {"", "form", "pdf", "form.pdf"},
    };
    for (const Make& c : makes) {
        // The old content must be replaced, not appended to.
        std::string out = "old";
        EXPECT_EQ(MakePath(out, "", c.directory, c.name, c.extension), c.expected);
    }

    std::string root;
    EXPECT_TRUE(GetPathRoot(root, "/"));
    EXPECT_EQ(root, "/");
    // The root of a path that does not exist yet is that of the folder it would be made in.
    std::string existingRoot;
    ASSERT_TRUE(GetPathRoot(existingRoot, cwd));
    EXPECT_TRUE(GetPathRoot(root, cwdSlash + "no-such-folder/below/it"));
    EXPECT_EQ(root, existingRoot);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // root is a prefix of the current folder.
    EXPECT_EQ(cwd.rfind(existingRoot, 0), 0u) << existingRoot << " does not hold " << cwd;
}

TEST(WizardFolders, ExistenceCreationAndWritability) {
    test::ScratchDir scratch;
    test::WriteText(scratch.File("plain.txt"), "x");
    test::WriteText(scratch.File(".hidden"), "x");
    EXPECT_TRUE(DirectoryExists(scratch.Path()));
    EXPECT_TRUE(DirectoryExists(scratch.Path() + "/"));
    EXPECT_FALSE(DirectoryExists(scratch.File("plain.txt")));
    EXPECT_FALSE(DirectoryExists(scratch.File("missing")));
    EXPECT_TRUE(FileExists(scratch.File("plain.txt")));
    // There is no "sub" folder, so the system itself would reject this path. It is found only if
    // "sub/.." is cancelled in the text first.
    EXPECT_TRUE(FileExists(scratch.Path() + "/./sub/../plain.txt"));
    EXPECT_FALSE(FileExists(scratch.File(".hidden")));
    EXPECT_FALSE(FileExists(scratch.Path()));
    // The pattern would match plain.txt, but FileExists must not take a wildcard for the name of a
    // file.
    EXPECT_FALSE(FileExists(scratch.File("p*.txt")));

    // An empty folder exists even though a search of it finds nothing.
    const std::string deep = scratch.File("one/two/../three");
    // The path is normalised before anything is made: "two/.." cancels out, so only "one" and
    // "one/three" are created.
    EXPECT_TRUE(CreateDirectoryPath(deep, 0700));
    EXPECT_TRUE(DirectoryExists(scratch.File("one/three")));
    EXPECT_FALSE(DirectoryExists(scratch.File("one/two")));
    struct stat info {};
    ASSERT_EQ(::stat(scratch.File("one/three").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(CreateDirectoryPath(scratch.File("plain.txt/below"), 0700));

    EXPECT_TRUE(IsDirectoryWritable(scratch.Path()));
    EXPECT_FALSE(IsDirectoryWritable(scratch.File("missing")));
    // Not even root may make files in /proc.
    EXPECT_FALSE(IsDirectoryWritable("/proc"));
    // The probe leaves nothing behind.
    std::set<std::string> names;
    // Directory iteration promises no order, so the names go into a sorted set. It lists dot files
    // too, which means a hidden leftover would show up as well.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".hidden", "one", "plain.txt"}));
}

TEST(WizardFileSearch, PatternsAttributesAndOrder) {
    test::ScratchDir scratch;
    test::WriteText(scratch.File("a.txt"), "x");
    test::WriteText(scratch.File("B.TXT"), "x");
    test::WriteText(scratch.File("c.dat"), "x");
    test::WriteText(scratch.File(".secret.txt"), "x");
    test::WriteText(scratch.File("locked.txt"), "x");
    ::chmod(scratch.File("locked.txt").c_str(), 0444);
    std::filesystem::create_directory(scratch.File("folder.txt"));
    // A pipe is neither a plain file nor a folder; the table expects it only when kAttributeSystem
    // is asked for.
    ASSERT_EQ(::mkfifo(scratch.File("pipe.txt").c_str(), 0600), 0);

    // The attributes add kinds of entries to the plain files, they do not restrict the result to
    // those kinds. Patterns ignore case, while results come in byte order, which puts "." before
    // "B" and "B" before "a". "?.*" needs exactly one character before the dot, so "locked.txt"
    // drops out.
    struct Case {
        const char* pattern;
        uint32_t attributes;
        std::vector<std::string> names;
    } cases[] = {
        {"*.txt", 0, {"B.TXT", "a.txt", "locked.txt"}},
        {"*.TXT", kAttributeDirectory, {"B.TXT", "a.txt", "folder.txt", "locked.txt"}},
        {"*.txt", kAttributeHidden, {".secret.txt", "B.TXT", "a.txt", "locked.txt"}},
        {"*.txt", kAttributeSystem, {"B.TXT", "a.txt", "locked.txt", "pipe.txt"}},
        {"?.*", 0, {"B.TXT", "a.txt", "c.dat"}},
        {"*.none", 0, {}},
    };
    for (const Case& c : cases) {
        CFileSearch search;
        std::vector<std::string> found;
        // FindFirst already stands on the first match, so the name is read before FindNext moves
        // on.
        for (bool more = search.FindFirst(scratch.File(c.pattern), c.attributes); more; more = search.FindNext())
            found.push_back(search.GetName());
        EXPECT_EQ(found, c.names) << c.pattern << " with " << c.attributes;
        // This tells a search without a single match from one that found something and then ran
        // out: only the "*.none" row expects true.
        EXPECT_EQ(search.EndedWithNoMoreFiles(), c.names.empty()) << c.pattern;
    }

    CFileSearch search;
    ASSERT_TRUE(search.FindFirst(scratch.File("locked.txt"), 0));
    // Read-only files are found without being asked for, and the attribute is reported all the
    // same.
    EXPECT_EQ(search.GetAttributes(), kAttributeReadOnly);
    // One search at a time; a closed one has nothing next.
    EXPECT_FALSE(search.FindFirst(scratch.File("a.txt"), 0));
    search.Close();
    EXPECT_FALSE(search.FindNext());
    ASSERT_TRUE(search.FindFirst(scratch.File("folder.txt"), kAttributeDirectory));
    EXPECT_EQ(search.GetAttributes(), kAttributeDirectory);
    search.Close();
    // A missing folder is a failure of another kind than a pattern without matches, so
    // EndedWithNoMoreFiles stays false.
    EXPECT_FALSE(search.FindFirst(scratch.File("missing/*"), 0));
    EXPECT_FALSE(search.EndedWithNoMoreFiles());
}

TEST(WizardDisks, VolumeQueriesFollowThePathsRoot) {
    test::ScratchDir scratch;
    std::vector<std::string> asked;
    // The replacement records into a local vector, so it is usable only while this test runs.
    vorn::os::setFreeSpaceFunction([&](const std::filesystem::path& path) -> std::optional<uint64_t> {
        asked.push_back(path.string());
        return 5ull << 40; // more than 32 bits can hold
    });
    std::string root;
    ASSERT_TRUE(GetPathRoot(root, scratch.Path()));
    // The file and its folders do not exist, yet the query succeeds because it goes to the root of
    // the path. A result cut to 32 bits would be 0 here, since the low 40 bits of the value are
    // all zero.
    EXPECT_EQ(GetPathFreeBytes(scratch.File("not/made/yet.txt")), int64_t{5} << 40);
    EXPECT_EQ(GetDriveFreeBytes("/"), int64_t{5} << 40);
    ASSERT_EQ(asked.size(), 2u);
    // The volume is asked by its root with a closing slash, not by the path the caller gave.
    EXPECT_EQ(asked[0], AddBackslash(root));
    EXPECT_EQ(asked[1], "/");
    vorn::os::setFreeSpaceFunction([](const std::filesystem::path&) { return std::optional<uint64_t>(); });
    // An unknown amount is reported as -1, which keeps it apart from a full volume with 0 bytes.
    EXPECT_EQ(GetPathFreeBytes(scratch.Path()), -1);
    vorn::os::setFreeSpaceFunction(nullptr);
    EXPECT_GT(GetPathFreeBytes(scratch.Path()), 0);

    const int64_t cluster = GetPathClusterBytes(scratch.Path());
    EXPECT_GE(cluster, 512);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, whereas 6144 & 6143
    // is 4096.
    EXPECT_EQ(cluster & (cluster - 1), 0) << cluster;
    EXPECT_EQ(GetDriveClusterBytes("/no/such/volume/"), -1);

    EXPECT_EQ(GetDriveTypeOf("/no/such/volume/"), vorn::os::DriveKind::None);
    if (DirectoryExists("/dev/shm")) {
        EXPECT_EQ(GetDriveTypeOf("/dev/shm/"), vorn::os::DriveKind::RamDisk);
    }
    // The kind of volume under the scratch folder depends on the machine, so only impossible
    // answers are ruled out.
    const vorn::os::DriveKind kind = GetDriveTypeOf(AddBackslash(root));
    EXPECT_NE(kind, vorn::os::DriveKind::None);
    EXPECT_NE(kind, vorn::os::DriveKind::CdRom);
}

// A guard enters by turning the flag from 0 to 1 and remembers whether it was the one that did.
// Only the holder clears it, on Leave or destruction; otherwise the failed inner guard would open
// the section while the outer one is still inside. A guard that has left may enter again.
TEST(WizardGuards, ReentryGuardHoldsTheSharedFlagOnce) {
    int32_t flag = 0;
    {
        CReentryGuard outer(&flag);
        ASSERT_TRUE(outer.TryEnter());
        EXPECT_EQ(flag, 1);
        CReentryGuard inner(&flag);
        EXPECT_FALSE(inner.TryEnter());
        inner.Leave(); // not held: the outer guard keeps the flag
        EXPECT_EQ(flag, 1);
        EXPECT_FALSE(outer.TryEnter());
    }
    EXPECT_EQ(flag, 0); // released by the destructor
    CReentryGuard again(&flag);
    EXPECT_TRUE(again.TryEnter());
    again.Leave();
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(again.TryEnter());
}

// The smaller of the two scales wins. 10460x3741 in 2400x907 takes the full width, as 3741 * 2400
// / 10460 is about 858 and fits. With a box width of 3000 the height would be about 1073, over
// 907, so the height decides and the width becomes 2536.
TEST(WizardLayout, FitSizeKeepAspect) {
    struct Case {
        int width, height, boxWidth, boxHeight, fittedWidth, fittedHeight;
    } cases[] = {
        {1000, 500, 300, 300, 300, 150},   // wide: the box's width decides
        {500, 1000, 300, 300, 150, 300},   // tall: the height decides
        {10460, 3741, 2400, 907, 2400, 858},
        {10460, 3741, 3000, 907, 2536, 907},
        {3, 2, 100, 100, 100, 67},          // rounded, not cut
        {100, 100, 40, 40, 40, 40},
        {0, 50, 10, 10, 0, 50},             // nothing to scale
    };
    for (const Case& c : cases) {
        int width = c.width, height = c.height;
        FitSizeKeepAspect(width, height, c.boxWidth, c.boxHeight);
        EXPECT_EQ(width, c.fittedWidth) << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
        EXPECT_EQ(height, c.fittedHeight) << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
    }
}

// Keeps each message and its parent window at the same index of two vectors, instead of showing
// it.
class RecordingUi : public HeadlessWizardUi {
public:
    void ShowMessage(const std::string& text, void* parent) override {
        texts.push_back(text);
        parents.push_back(parent);
    }
    std::vector<std::string> texts;
    std::vector<void*> parents;
};

TEST(WizardMessages, MessageBoxFormatShowsTheFormattedTextInTheWizardsBox) {
    auto owned = std::make_unique<RecordingUi>();
    // Ownership moves into SetWizardUi, so this plain pointer is what the test reads the records
    // through. It must not be used after the interface is replaced at the end.
    RecordingUi* ui = owned.get();
    SetWizardUi(std::move(owned));
    // Only the address matters: it serves as a recognisable window handle.
    int parent = 0;
    EXPECT_EQ(MessageBoxFormat(&parent, kMessageBoxOk, 0, StringId{27}, {"Ruritania"}), kResultOk);
    // "%%" becomes a single percent sign, and the "%s" passed as an argument is inserted as text
    // without being formatted again.
    EXPECT_EQ(MessageBoxFormat(nullptr, kMessageBoxOk, 0, "%d%% of %s", {50, "%s"}), kResultOk);
    ASSERT_EQ(ui->texts.size(), 2u);
    EXPECT_EQ(ui->texts[0], "Registration from Ruritania is not currently available");
    EXPECT_EQ(ui->parents[0], &parent);
    EXPECT_EQ(ui->texts[1], "50% of %s");
    SetWizardUi(nullptr);
}

} // namespace
} // namespace pelreg
