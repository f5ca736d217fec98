// The modem flow's ways out through the real dialogs: failed and cancelled calls, the speeds and
// ports of the search, no modem at all, and the System Information step.
#include "tests/regwizard_modem/ModemTestSupport.h"

#include <dlfcn.h>

namespace pelreg::ui::test {
namespace {

struct FailedCallCase {
    const char* name;
    const char* dialAnswer;  // empty: the line never answers, so the budget runs out
};

void PrintTo(const FailedCallCase& c, std::ostream* out) { *out << c.name; }

class FailedCall : public ModemFlowTest, public ::testing::WithParamInterface<FailedCallCase> {};

TEST_P(FailedCall, ShowsCallNotCompletedAfterHangingUpAndAsksForTheDetailsAgain) {
    modemsim::Script script = Publisher();
    script.dialAnswer = GetParam().dialAnswer;
    modemsim::ModemSimulator& modem = PutModem(1, script);
    ChooseCountry(1222);
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {5037, [](wxDialog& d) { Press(d, 1); }},
        {5011, [](wxDialog&) {}},
        {5006, [](wxDialog& d) { Press(d, 1); }},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5011), (Texts{"Working...", "Contacting Pelloran...", "Unable to complete operation.", "Hanging Up..."}));
    EXPECT_TRUE(modem.WaitForLog("hang-up", 0));
    EXPECT_EQ(Owner("Tavik", "Registered"), "<none>");
    EXPECT_EQ(Owner("CustomerInformation", "CustomerNumber"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Lines, FailedCall,
                         ::testing::Values(FailedCallCase{"Busy", "BUSY"}, FailedCallCase{"NoCarrier", "NO CARRIER"},
                                           FailedCallCase{"NoDialtone", "NO DIALTONE"}, FailedCallCase{"NoAnswer", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ModemFlowTest, RefusedAnswerCountsAsAFailedCallAndCancelledSystemInformationAsksAgain) {
    modemsim::ModemSimulator& modem = PutModem(1, Publisher());
    WriteAnswer("C-1944-0002", 0); // the publisher refuses: number 0
    ChooseCountry(1222);
    std::string packetPath;
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {5037, [](wxDialog& d) { Press(d, 2); }},
        {5004, [](wxDialog& d) { Press(d, 1); }}, // the details entered the first time came back
        {5037, [](wxDialog& d) { Press(d, 1); }},
        {5011, [&](wxDialog& d) { packetPath = dynamic_cast<CSendDlg&>(d).FileName(); }},
        {5006, [](wxDialog& d) { Press(d, 1); }},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    // The call itself went through; only the answer was refused.
    EXPECT_EQ(StatusesOf(5011), (Texts{"Working...", "Contacting Pelloran...", "Sending information to Pelloran...",
                                       "Receiving information from Pelloran...", "Operation complete.", "Hanging Up..."}));
    EXPECT_TRUE(modem.WaitForLog("hang-up", 0));
    EXPECT_FALSE(packetPath.empty());
    EXPECT_FALSE(std::filesystem::exists(packetPath));
    EXPECT_EQ(Owner("CustomerInformation", "CustomerNumber"), "<none>");
    EXPECT_EQ(Owner("Tavik", "Registered"), "<none>");
}

TEST_F(ModemFlowTest, AModemGoneBeforeTheCallFailsWithoutHangingUp) {
    modemsim::ModemSimulator& modem = PutModem(1, Publisher());
    ChooseCountry(1222);
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {5037, [this](wxDialog& d) {
             vorn::os::SerialPort::setDevicePath(1, dir_ + "/unplugged");
             Press(d, 1);
         }},
        {5011, [](wxDialog&) {}},
        {5006, [](wxDialog& d) { Press(d, 1); }},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5011), (Texts{"Working...", "Unable to complete operation."}));
    EXPECT_FALSE(modem.WaitForLog("dial", 0));
}

TEST_F(ModemFlowTest, CancelWhileDiallingHangsUpAndReturnsToTheDetails) {
    modemsim::Script script = Publisher();
    script.dialAnswer = ""; // keeps dialling until cancelled
    modemsim::ModemSimulator& modem = PutModem(1, script);
    ChooseCountry(1222);
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {5037, [](wxDialog& d) { Press(d, 1); }},
        {5011, [&](wxDialog& d) {
             // Cancel twice once the number went out: the second changes nothing.
             PressWhen(d, 2, 2, [&modem] { return modem.WaitForLog("dial ", 0); });
         }},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished()); // no Call Not Completed in between
    EXPECT_EQ(StatusesOf(5011), (Texts{"Working...", "Contacting Pelloran...", "Cancel operation...", "Hanging Up..."}));
    EXPECT_TRUE(modem.WaitForLog("hang-up", 0));
}

// A busy line ends the call; Cancel pressed while "Hanging Up..." shows (the modem's wait lets
// it through) changes nothing: the escape and the hang-up command still reach the modem.
TEST_F(ModemFlowTest, CancelWhileHangingUpStillDropsTheLine) {
    modemsim::Script script = Publisher();
    script.dialAnswer = "BUSY";
    modemsim::ModemSimulator& modem = PutModem(1, script);
    ChooseCountry(1222);
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {5037, [](wxDialog& d) { Press(d, 1); }},
        {5011, [this](wxDialog& d) {
             PressWhen(d, 2, 2, [this] {
                 const Texts texts = StatusesOf(5011);
                 return !texts.empty() && texts.back() == "Hanging Up...";
             });
         }},
        {5006, [](wxDialog& d) { Press(d, 1); }},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5011), (Texts{"Working...", "Contacting Pelloran...", "Unable to complete operation.", "Hanging Up..."}));
    EXPECT_TRUE(modem.WaitForLog("escape +++", 0));
    EXPECT_TRUE(modem.WaitForLog("hang-up", 0));
}

TEST_F(ModemFlowTest, ModemAnsweringOnlyAt1200IsFoundAt1200) {
    modemsim::Script script;
    script.speeds = {1200};
    PutModem(1, script);
    ChooseCountry(1222);
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { Press(d, 2); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5007), (Texts{"Trying communications port COM1", "Found modem on communications port COM1", "Testing COM1 at 1200 baud",
                                       "Testing COM1 at 2400 baud", "Tested COM1 at 1200 baud"}));
}

TEST_F(ModemFlowTest, NoModemOnAnyPortShowsNoModemFound) {
    ChooseCountry(1049); // mail only besides the modem: the notice without the telephone
    Script owner({
        {5007, [](wxDialog&) {}},
        {5017, [](wxDialog& d) { Press(d, 1); }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5007), (Texts{"Unable to locate a modem."}));
}

TEST_F(ModemFlowTest, CancelDuringThePortSearchEndsTheSearch) {
    modemsim::Script silent;
    silent.silent = true;
    PutModem(1, silent);
    ChooseCountry(1222);
    modemsim::ModemSimulator& line = modems_.back().operator*();
    Script owner({{5007, [&](wxDialog& d) {
                       PressWhen(d, 2, 2, [&line] { return line.WaitForLog("E1V1Q0", 0); });
                   }}});
    EXPECT_FALSE(RunModemFlow(nullptr)); // nothing else opens
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(StatusesOf(5007), (Texts{"Trying communications port COM1", "Cancel operation..."}));
}

// A search whose speed test runs out of memory.
// A search whose n-th modem object cannot be made (out of memory): the port search makes the first,
// the speed test the second.
class FailingSearch : public CSearchDlg {
public:
    explicit FailingSearch(int failAt) : CSearchDlg(nullptr), failAt_(failAt) {}

protected:
    std::unique_ptr<CRegModem> MakeModem() override {
        if (++made_ == failAt_)
            throw std::bad_alloc();
        return CSearchDlg::MakeModem();
    }

private:
    int failAt_;
    int made_ = 0;
};

TEST_F(ModemFlowTest, AnErrorInThePortSearchOrTheSpeedTestEndsTheSearchAsNoModem) {
    struct Case {
        int failAt;
        Texts statuses;
    } cases[] = {
        {1, {"Unable to locate a modem."}},
        // Rather than leaving the dialog waiting for Cancel.
        {2, {"Trying communications port COM1", "Found modem on communications port COM1", "Unable to find a speed for your modem."}},
    };
    PutModem(1, modemsim::Script{});
    for (const Case& c : cases) {
        statuses_.clear();
        Script owner({{5007, [](wxDialog&) {}}});
        FailingSearch search(c.failAt);
        EXPECT_EQ(search.DoModal(), CSearchDlg::kNotFound) << c.failAt;
        EXPECT_EQ(search.Speed(), 0);
        EXPECT_EQ(StatusesOf(5007), c.statuses);
    }
}

// Fixed measurements instead of this machine's.
class KnownMachine : public ISystemProbe {
public:
    explicit KnownMachine(bool diskFails) : diskFails_(diskFails) {}
    OsVersion GetOsVersion() override { return {1, 4, 0, ""}; }
    int GetCpuType() override { return 5; }
    int GetCpuSpeed() override { return 133; }
    uint64_t GetRamBytes() override { return 16u << 20; }
    DiskSummary GetDisks() override {
        if (diskFails_)
            throw std::runtime_error("no disks");
        return {1024.0 * 1048576.0, true};
    }
    ScreenSize GetScreenSize() override { return {800, 600}; }
    int GetColourBits() override { return 8; }
    bool TestSoundCard() override { return true; }

private:
    bool diskFails_;
};

class KnownSysInfoDlg : public CSysInfoDlg {
public:
    KnownSysInfoDlg(bool diskFails) : CSysInfoDlg(nullptr), diskFails_(diskFails) {}

protected:
    std::unique_ptr<ISystemProbe> MakeProbe() override { return std::make_unique<KnownMachine>(diskFails_); }

private:
    bool diskFails_;
};

TEST_F(ModemFlowTest, SystemInformationShowsTheFieldsAndSendsTheCodeOnlyWhenTicked) {
    struct Case {
        bool diskFails;
        bool tick;
        const char* sent;
    } cases[] = {
        {false, true, "AW040005008500100400032002580008YY"},
        {false, false, ""},
        {true, true, ""}, // a failed measurement sends no code at all
    };
    for (const Case& c : cases) {
        const std::string code(c.sent);
        Texts fields;
        bool tickedAtFirst = false;
        Script owner({{5037, [&](wxDialog& d) {
                           for (int id : CSysInfoDlg::kFieldIds)
                               fields.push_back(Base(d).GetControlText(id));
                           auto* box = dynamic_cast<wxCheckBox*>(Base(d).GetControl(1044));
                           tickedAtFirst = box->GetValue();
                           box->SetValue(c.tick);
                           Press(d, 1);
                       }}});
        KnownSysInfoDlg dialog(c.diskFails);
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_TRUE(tickedAtFirst);
        EXPECT_EQ(dialog.CodeToSend(), code);
        const std::string disk = c.diskFails ? "" : "1024 Mb";
        EXPECT_EQ(fields, (Texts{"Windows 95", "Pentium 133MHz", "16 Mb", disk, "800 by 600 pixels", "256 Colors", c.diskFails ? "None" : "Yes", "Yes"}));
    }
}

// The read-only fields never hold a text cursor: the dialog opens on OK, and the keyboard's focus
// chain (the toolkit's own) passes over them.
TEST_F(ModemFlowTest, SystemInformationOpensOnOkAndItsFieldsNeverTakeTheFocus) {
    using CanFocusFn = int (*)(void*);
    const auto canFocus = reinterpret_cast<CanFocusFn>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_can_focus"));
    ASSERT_NE(canFocus, nullptr);
    int opened = -1;
    int polls = 0;
    std::vector<int> focusable;
    Script owner({{5037, [&](wxDialog& d) {
                       for (int id : CSysInfoDlg::kFieldIds)
                           if (canFocus(Base(d).GetControl(id)->GetHandle()))
                               focusable.push_back(id);
                       // A loaded display may take a while to hand the new window its focus.
                       PressWhen(d, 2, 1, [&] {
                           opened = FocusedControl(d);
                           return opened > 0 || ++polls > 200;
                       });
                   }}});
    KnownSysInfoDlg dialog(false);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(focusable, std::vector<int>{});
}

} // namespace
} // namespace pelreg::ui::test
