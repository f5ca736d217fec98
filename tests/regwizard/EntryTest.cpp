// The built wizard library as a host sees it: loaded by path, called through Register.
#include "regwizard/HelperLibraries.h"
#include "regwizard/PelregApi.h"
#include "regwizard/PelregApp.h"

#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelreg {
namespace {

using test::EnvVar;
using test::OutputDir;
using test::ScratchDir;
using test::WriteText;

int g_notifications = 0;
void CountNotification(int32_t, void*, uint32_t, uint32_t) { ++g_notifications; }

// A wizard installed into a folder of its own, loaded from there.
class InstalledWizard {
public:
    explicit InstalledWizard(const std::string& folder) : folder_(folder) {
        namespace fs = std::filesystem;
        for (const char* name : {"libpelregx32.so", PELREG_NATDAT_LIBRARY, PELREG_NATDAT_DATA, PELREG_CPUINF_LIBRARY})
            fs::copy_file(fs::path(OutputDir()) / name, fs::path(folder) / name);
        handle_ = ::dlopen((folder + "/libpelregx32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            register_ = reinterpret_cast<RegisterFn>(::dlsym(handle_, "Register"));
    }
    ~InstalledWizard() {
        if (handle_)
            ::dlclose(handle_);
    }
    InstalledWizard(const InstalledWizard&) = delete;
    InstalledWizard& operator=(const InstalledWizard&) = delete;

    void* Handle() const { return handle_; }
    int32_t Register(const char* config) {
        g_notifications = 0;
        return register_(nullptr, 0, config, CountNotification);
    }

private:
    std::string folder_;
    void* handle_ = nullptr;
    RegisterFn register_ = nullptr;
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(libraryFolder);
        std::filesystem::create_directories(elsewhere);
        ASSERT_NE(::getcwd(oldCwd.data(), oldCwd.size()), nullptr);
    }
    void TearDown() override { ASSERT_EQ(::chdir(oldCwd.data()), 0); }

    ScratchDir dir;
    std::string libraryFolder = dir.File("wizard");
    std::string elsewhere = dir.File("elsewhere");
    EnvVar userDir{kUserFolderVariable, dir.File("user").c_str()};
    std::array<char, 4096> oldCwd{};
};

TEST_F(EntryTest, ExportsOnlyRegister) {
    InstalledWizard wizard(libraryFolder);
    ASSERT_NE(wizard.Handle(), nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(wizard.Handle(), "Register"), nullptr);
    EXPECT_EQ(::dlsym(wizard.Handle(), "_ZN6pelreg9PelregAppEv"), nullptr);
    EXPECT_EQ(::dlsym(wizard.Handle(), "RunRegister"), nullptr);
}

TEST_F(EntryTest, NullConfigurationPathFindsTheFileBesideTheLibrary) {
    WriteText(libraryFolder + "/PELREG.INI", "[Configuration]\nApplication=Tavik\n");
    WriteText(dir.File("user/PELREGUSR.INI"), "[Tavik]\nRegistered=1\n");
    WriteText(elsewhere + "/PELREG.INI", "[Configuration]\nApplication=Decoy\n");
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    InstalledWizard wizard(libraryFolder);
    ASSERT_NE(wizard.Handle(), nullptr) << ::dlerror();
    EXPECT_EQ(wizard.Register(nullptr), 1);
    WriteText(dir.File("user/PELREGUSR.INI"), "[Decoy]\nRegistered=1\n");
    EXPECT_EQ(wizard.Register(nullptr), 3);
}

TEST_F(EntryTest, NoConfigurationBesideTheLibraryFails) {
    WriteText(elsewhere + "/PELREG.INI", "[Configuration]\nApplication=Decoy\n");
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    InstalledWizard wizard(libraryFolder);
    ASSERT_NE(wizard.Handle(), nullptr) << ::dlerror();
    EXPECT_EQ(wizard.Register(nullptr), 2);
}

TEST_F(EntryTest, ConfigurationWithoutApplicationAnswersTwoSilently) {
    const std::string config = dir.File("named.ini");
    WriteText(config, "[Configuration]\nParentPartNumber=1944\n");
    InstalledWizard wizard(libraryFolder);
    ASSERT_NE(wizard.Handle(), nullptr) << ::dlerror();
    EXPECT_EQ(wizard.Register(config.c_str()), 2);
    EXPECT_EQ(g_notifications, 0);
    // The run leaves nothing behind in the owner's folder.
    EXPECT_FALSE(std::filesystem::exists(dir.File("user")));
}

TEST_F(EntryTest, HostPrintsTheResultAndExitsWithIt) {
    const std::string config = dir.File("named.ini");
    WriteText(config, "[Configuration]\nApplication=Tavik\n");
    const std::string command = OutputDir() + "/pelreg-host " + OutputDir() + "/libpelregx32.so " + config + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_EQ(output, "result 3\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    pipe = ::popen((OutputDir() + "/pelreg-host " + dir.File("missing.so") + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    while (std::fgets(buffer, sizeof buffer, pipe)) {
    }
    const int missing = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(missing));
    EXPECT_EQ(WEXITSTATUS(missing), 2);
}

// A host started without a usable display (an installer run from a console or over ssh) must get
// the window-less answer from the registration flag, not a toolkit crash.
TEST_F(EntryTest, HostWithoutADisplayAnswersFromTheRegistrationFlag) {
    const std::string config = dir.File("named.ini");
    WriteText(config, "[Configuration]\nApplication=Tavik\n");
    struct Case {
        const char* display;  // environment assignment, or the variable removed
        const char* owner;
        int result;
    };
    const Case cases[] = {
        {"-u DISPLAY", "", 3},
        {"-u DISPLAY", "[Tavik]\nRegistered=1\n", 1},
        {"DISPLAY=:59999", "", 3},
        {"DISPLAY=:59999", "[Tavik]\nRegistered=1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " owner: " + c.owner);
        WriteText(dir.File("user/PELREGUSR.INI"), c.owner);
        // The dialogs are allowed here: only the missing display may keep them closed.
        const std::string command = std::string("env -u PELREG_HEADLESS -u WAYLAND_DISPLAY -u GDK_BACKEND ") +
                                    c.display + " " + OutputDir() + "/pelreg-host " + OutputDir() +
                                    "/libpelregx32.so " + config + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.result);
        EXPECT_EQ(output, "result " + std::to_string(c.result) + "\n");
    }
}

} // namespace
} // namespace pelreg
