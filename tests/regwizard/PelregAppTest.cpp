/*
 * Tests the application object and the registration run built on it. The first group uses the
 * shared fixture to check dial numbers, contact methods, product codes, host notifications and the
 * ini files behind them. The second group drives RunRegister with a scripted interface, which
 * answers each screen and records the calls. A run goes from the first screen to the country
 * choice to the method menu, and returns 1 when registered, 2 on failure and 3 when it ends
 * unregistered. Notifications land in one global list, so tests clear it before they count.
 */
#include "regwizard/PelregApp.h"
#include "regwizard/PelregError.h"
#include "regwizard/WizardUi.h"

#include "WizardFixture.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace pelreg {
namespace {

using test::EnvVar;
using test::MakeCountry;
using test::MakeNorthAmerica;
using test::ScratchDir;
using test::WriteText;

using AppTest = test::WizardFixture;

// The number is put together from the outside prefix, the "00" of the entry, "1-" and the number
// itself. "1-" appears only if the country, the entry and the owner's DialOne all allow it: one
// zero among them turns "001-800-555-0100" into "00800-555-0100". A comma follows the prefix
// unless it already ends in one, so "9" and "9," dial the same.
TEST_F(AppTest, DialNumbers) {
    struct Case {
        int countryDialOne;
        int entryDialOneFirst;
        const char* dialingOptions;  // owner file content
        bool withPrefix;
        const char* expected;
    } cases[] = {
        // Without [DialingOptions]: no prefix and DialOne 1.
        {1, 1, "", true, "001-800-555-0100"},
        {1, 1, "", false, "001-800-555-0100"},
        {1, 1, "[DialingOptions]\nDialOne=0\n", true, "00800-555-0100"},
        {0, 1, "", false, "00800-555-0100"},
        {1, 0, "", false, "00800-555-0100"},
        {1, 1, "[DialingOptions]\nPrefix=9\n", true, "9,001-800-555-0100"},
        {1, 1, "[DialingOptions]\nPrefix=9,\n", true, "9,001-800-555-0100"},
        {1, 1, "[DialingOptions]\nPrefix=9\n", false, "001-800-555-0100"},
    };
    for (const Case& c : cases) {
        // The same app serves all rows, so new owner options must take effect at the next call
        // without reopening anything.
        test::WriteText(app.OwnerIni().GetPath(), c.dialingOptions);
        auto country = MakeCountry(1044, c.countryDialOne, {"800-555-0100", "00", 1, c.entryDialOneFirst}, {}, {}, "mail");
        EXPECT_EQ(app.BuildDialNumber(*country, country->modem, c.withPrefix), c.expected)
            << c.dialingOptions << " prefix " << c.withPrefix;
    }
}

TEST_F(AppTest, DialingOptionsDefaultWhenTheOwnerFileIsMissing) {
    ASSERT_FALSE(std::filesystem::exists(app.OwnerIni().GetPath()));
    EXPECT_EQ(app.OwnerIni().GetString("DialingOptions", "Prefix", ""), "");
    EXPECT_EQ(app.OwnerIni().GetInt("DialingOptions", "DialOne", 1), 1);
    auto country = MakeNorthAmerica();
    // The default DialOne of 1 keeps the leading "1-", and an empty prefix adds nothing, not even
    // its comma.
    EXPECT_EQ(app.BuildDialNumber(*country, country->modem, true), "1-800-555-0142");
}

TEST_F(AppTest, MethodsVariantsAndProductCodes) {
    // Before a country is chosen the code is the bare part number.
    EXPECT_EQ(app.BuildProductCode(), "1944");
    // The phone number counts 1 and the mail address 2, so both together give 3. Without a modem
    // number the result is -1, whatever else the country offers. Only 2 and 3 are accepted, and
    // only these put a "CR" part before the product number.
    struct Case {
        const char* phone;
        const char* mail;
        bool haveModem;
        bool accepted;
        int32_t methods;
        const char* productCode;
    } cases[] = {
        {"555-0101", "Box 555", true, true, 3, "CR3-1944"},
        {"", "Box 555", true, true, 2, "CR4-1944"},
        {"555-0101", "", true, false, 1, "1944"},
        {"", "", true, false, 0, "1944"},
        {"555-0101", "Box 555", false, false, -1, "1944"},
    };
    for (const Case& c : cases) {
        app.SetCountry(MakeCountry(1, 0, {c.haveModem ? "555-0100" : ""}, {c.phone}, {}, c.mail));
        EXPECT_EQ(app.ComputeMethods(), c.accepted) << c.methods;
        EXPECT_EQ(app.GetMethods(), c.methods);
        EXPECT_EQ(app.BuildProductCode(), c.productCode);
    }
    // Having no country counts like having no modem number: refused, with methods at -1.
    app.SetCountry(nullptr);
    EXPECT_FALSE(app.ComputeMethods());
    EXPECT_EQ(app.GetMethods(), -1);
}

TEST_F(AppTest, PickByMethodsChecksItsIndex) {
    // The methods value is the index into this table: North America has 3 and gets 5006, mail
    // without a phone has 2 and gets 5018.
    const std::array<uint32_t, 4> table = {0, 0, 5018, 5006};
    SetCountry(MakeNorthAmerica());
    EXPECT_EQ(app.PickByMethods(table), 5006u);
    SetCountry(MakeCountry(1, 0, {"555-0100"}, {}, {}, "Box 555"));
    EXPECT_EQ(app.PickByMethods(table), 5018u);
    SetCountry(MakeCountry(1, 0, {}, {}, {}, "Box 555"));
    // Makes sure the exception below comes from the negative index and not from an empty table
    // entry.
    ASSERT_EQ(app.GetMethods(), -1);
    EXPECT_THROW(app.PickByMethods(table), PelregError);
    // A modem alone gives methods 0, whose entry names no dialog.
    SetCountry(MakeCountry(1, 0, {"555-0100"}, {}, {}, ""));
    ASSERT_EQ(app.GetMethods(), 0);
    EXPECT_THROW(app.PickByMethods(table), PelregError);
}

// The callback is a plain function with no object to write to, so its records are kept in a
// global.
std::vector<std::array<uint64_t, 4>> g_notifications;
void RecordNotification(int32_t code, void* window, uint32_t id, uint32_t data) {
    // The window pointer is widened to an integer so that one array can hold and compare all four
    // arguments.
    g_notifications.push_back({static_cast<uint64_t>(code), reinterpret_cast<uint64_t>(window), id, data});
}

TEST_F(AppTest, NotificationsReachTheHostOnlyWhenItListens) {
    g_notifications.clear();
    int window = 0;
    // Nobody listens yet, so this notification is lost; it is not kept for the callback set next,
    // which is why only two arrive.
    app.Notify(1, &window, 5013, 0);
    app.SetCallback(RecordNotification);
    app.Notify(3, &window, 5036, 0);
    app.WinHelp(77, 0x20000 + 5036);
    ASSERT_EQ(g_notifications.size(), 2u);
    EXPECT_EQ(g_notifications[0], (std::array<uint64_t, 4>{3, reinterpret_cast<uint64_t>(&window), 5036, 0}));
    // A help request reaches the host as code 5 without a window. Its arguments change places: the
    // topic becomes the id and 77 the data.
    EXPECT_EQ(g_notifications[1], (std::array<uint64_t, 4>{5, 0, 0x20000 + 5036, 77}));
}

TEST_F(AppTest, RegisteredFlagBelongsToTheApplication) {
    EXPECT_FALSE(app.IsRegistered());
    ASSERT_TRUE(app.SetRegistered());
    EXPECT_TRUE(app.IsRegistered());
    // The flag is stored in the owner file in a section named after the application.
    EXPECT_EQ(app.OwnerIni().GetInt("Tavik", "Registered", 0), 1);
    // Another product sharing the owner file keeps its own flag.
    WriteText(configPath, "[Configuration]\nApplication=Other Game\n");
    // The new name takes effect only once it is read again; from then on the flag is looked up in
    // the section for "Other Game", which has none.
    app.ReadApplicationName();
    EXPECT_FALSE(app.IsRegistered());
}

TEST_F(AppTest, OwnerFileLivesInThePerUserFolder) {
    EXPECT_EQ(app.OwnerIni().GetPath(), dir.Path() + "/user/PELREGUSR.INI");
    EXPECT_TRUE(app.OwnerIni().IsPrivate());
    {
        // The folder is looked for in steps: the wizard's own variable, then XDG_CONFIG_HOME, then
        // HOME with "/.config". Each step is taken away in turn, and with none left FindUserFolder
        // throws instead of choosing a folder.
        EnvVar noOverride(kUserFolderVariable, nullptr);
        EnvVar config("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(FindUserFolder(), "/somewhere/config/pelreg/");
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        EnvVar relative("XDG_CONFIG_HOME", "relative/config");
        EnvVar home("HOME", "/home/owner");
        EXPECT_EQ(FindUserFolder(), "/home/owner/.config/pelreg/");
        EnvVar noHome("HOME", nullptr);
        EXPECT_THROW(FindUserFolder(), PelregError);
    }
    // Without a path the configuration is expected under its standard name in the output folder.
    app.OpenIniFiles(nullptr);
    EXPECT_EQ(app.ConfigIni().GetPath(), test::OutputDir() + "/PELREG.INI");
}

TEST_F(AppTest, ApplicationNameIsRequired) {
    // The part number is present, so the missing name alone must cause the exception.
    WriteText(configPath, "[Configuration]\nParentPartNumber=1944\n");
    EXPECT_THROW(app.ReadApplicationName(), PelregError);
}

// A scripted run of the screens that records what the flow asked for.
class ScriptedUi : public WizardUi {
public:
    int firstScreenResult = kResultRegisterNow;
    // A function rather than a stored object, because every call hands ownership to the run and a
    // test may run more than once.
    std::function<std::unique_ptr<CountryData>()> country = [] { return MakeNorthAmerica(); };
    bool registerInMenu = false;
    std::vector<std::string> calls;
    // Noted while the menu is open, since the run drops its country before it returns.
    int32_t methodsSeenInMenu = 0;

    int ShowFirstScreen(CPelregApp& app, void*) override {
        calls.push_back("first");
        // Lets a test see that the host's callback was already in place when the first screen
        // opened.
        app.Notify(1, nullptr, 5013, 0);
        return firstScreenResult;
    }
    std::unique_ptr<CountryData> ShowSelectCountry(CPelregApp&, void*) override {
        calls.push_back("country");
        return country();
    }
    void ShowMethodMenu(CPelregApp& app, void*) override {
        calls.push_back("menu");
        methodsSeenInMenu = app.GetMethods();
        EXPECT_NE(app.GetCountry(), nullptr);
        if (registerInMenu)
            app.SetRegistered();
    }
    // Messages join the same list as the screens, so an unexpected one breaks the exact comparison
    // of calls.
    void ShowMessage(const std::string& text, void*) override { calls.push_back("message " + text); }
};

// The order of the members matters: the variable for the user folder and the configuration path
// are built from dir, and the variable must be set before app is created, so that the owner file
// lands in the scratch folder.
class RegisterFlowTest : public ::testing::Test {
protected:
    int32_t Run(const char* config) {
        g_notifications.clear();
        return RunRegister(app, ui, nullptr, config, RecordNotification);
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running with an application that never
        // started.
        ASSERT_TRUE(app.InitInstance(test::OutputDir()));
        WriteText(configPath, "[Configuration]\nApplication=Tavik\nParentPartNumber=1944\n");
    }
    ScratchDir dir;
    EnvVar userDir{kUserFolderVariable, (dir.Path() + "/user").c_str()};
    std::string configPath = dir.File("PELREG.INI");
    CPelregApp app;
    ScriptedUi ui;
};

TEST_F(RegisterFlowTest, ConfigurationWithoutApplicationFailsBeforeAnyScreen) {
    WriteText(configPath, "[Configuration]\nParentPartNumber=1944\n");
    EXPECT_EQ(Run(configPath.c_str()), 2);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(g_notifications.empty());
    // The callback is taken out again even when the run fails, so the host is not called after
    // RunRegister returns.
    EXPECT_EQ(app.GetCallback(), nullptr);
}

TEST_F(RegisterFlowTest, ResultFollowsTheRegisteredFlag) {
    ui.firstScreenResult = kResultCancel;
    // Cancelling is not an error: the run gives 3, not 2, and the country screen is never reached.
    EXPECT_EQ(Run(configPath.c_str()), 3);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(g_notifications.size(), 1u);

    ui.firstScreenResult = kResultRegisterNow;
    ui.registerInMenu = true;
    ui.calls.clear();
    EXPECT_EQ(Run(configPath.c_str()), 1);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"first", "country", "menu"}));
    // The methods are worked out between the country choice and the menu, so the menu already sees
    // 3 for phone and mail.
    EXPECT_EQ(ui.methodsSeenInMenu, 3);
    EXPECT_EQ(app.GetCountry(), nullptr);
    EXPECT_EQ(app.GetCallback(), nullptr);

    // Registered once, always registered; even when the run is cancelled at once.
    ui.firstScreenResult = kResultOk;
    EXPECT_EQ(Run(configPath.c_str()), 1);
}

TEST_F(RegisterFlowTest, CancelledCountryEndsWithoutTheMenu) {
    // An empty pointer is how the country screen reports a cancel.
    ui.country = [] { return std::unique_ptr<CountryData>(); };
    EXPECT_EQ(Run(configPath.c_str()), 3);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"first", "country"}));
}

TEST_F(RegisterFlowTest, CountryWithoutAKnownMethodFailsTheRun) {
    // With a modem and a phone number but no mail address the methods value is 1, which
    // ComputeMethods refuses. The run then stops with 2 before the menu, and the chosen country
    // must still be released.
    ui.country = [] { return MakeCountry(1, 0, {"555-0100"}, {"555-0101"}, {}, ""); };
    EXPECT_EQ(Run(configPath.c_str()), 2);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"first", "country"}));
    EXPECT_EQ(app.GetCountry(), nullptr);
}

TEST_F(RegisterFlowTest, MissingConfigurationFileFails) {
    // A named file that does not exist ends the run like an incomplete one, before any screen is
    // shown.
    EXPECT_EQ(Run(dir.File("absent.ini").c_str()), 2);
    EXPECT_TRUE(ui.calls.empty());
}

} // namespace
} // namespace pelreg
