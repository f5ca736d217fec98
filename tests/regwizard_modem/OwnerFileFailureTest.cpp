// An owner file that cannot take the owner's details or the registered flag: the request still
// carries what the owner typed, each failure is told in a message, and the run does not end as
// registered.
#include "tests/regwizard_modem/ModemTestSupport.h"

namespace pelreg::ui::test {
namespace {

constexpr const char* kCustomerNumber = "C-1944-0009";

enum class Breakage { kOversized, kFolderIsAFile, kOversizedDuringTheCall };

// Beyond what the settings reader accepts: the file is neither read nor rewritten.
void MakeOversized(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string big = "[CustomerInformation]\nFirstName=Old\n";
    big.append(CIniFile::kMaxFileBytes, ';');
    std::ofstream(path, std::ios::binary) << big;
}

TEST_F(ModemFlowTest, AnOwnerFileThatCannotBeWrittenSendsTheTypedDetailsAndIsNotRegistered) {
    struct Case {
        const char* what;
        Breakage breakage;
        bool detailsMessage;
    } cases[] = {
        {"oversized owner file", Breakage::kOversized, true},
        {"owner folder is a file", Breakage::kFolderIsAFile, true},
        {"owner file outgrows the reader during the call", Breakage::kOversizedDuringTheCall, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_ + "/user");
        std::filesystem::remove_all(Far());
        std::filesystem::create_directories(Far());
        if (c.breakage == Breakage::kOversized)
            MakeOversized(OwnerFile());
        if (c.breakage == Breakage::kFolderIsAFile)
            std::ofstream(dir_ + "/user") << "not a folder";
        modems_.clear();
        PutModem(2, Publisher());
        WriteAnswer(kCustomerNumber, 1);

        std::string code;
        std::vector<std::string> messages;
        auto message = [&](wxDialog& d) {
            messages.push_back(dynamic_cast<WizardMessageBox&>(d).Text());
            d.EndModal(wxID_OK);
        };
        std::vector<Step> steps = {
            {5013, [](wxDialog& d) { Press(d, 1000); }},
            {5036, [](wxDialog& d) { SelectCountry(d, "United States"); Press(d, 1); }},
            {5000, [](wxDialog& d) { Press(d, 1000); }},
            {5007, [](wxDialog&) {}},
            {5004, [](wxDialog& d) { FillDetails(d); }},
        };
        if (c.detailsMessage)
            steps.push_back({0, message});
        steps.push_back({5037, [&](wxDialog& d) {
                             code = dynamic_cast<CSysInfoDlg&>(d).Code();
                             Press(d, 1);
                         }});
        steps.push_back({5011, [&](wxDialog&) {
                             if (c.breakage == Breakage::kOversizedDuringTheCall)
                                 MakeOversized(OwnerFile());
                         }});
        steps.push_back({0, message});
        Script script(steps);
        EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
        EXPECT_TRUE(script.Finished());

        // The request is what the owner typed, never a blank one.
        const std::string received = ReceivedRequestPath();
        ASSERT_FALSE(received.empty());
        const OwnerDetails details{"Ann", "Smith", "Ardennes Maps Ltd", "1 Main St", "Suite 4", "Town", "55501", "XX",
                                   "United States", "123 555-6789", "ann@example.com"};
        auto expected = BuildRegistrationRequest(CIniFile(configPath_), CIniFile(), details, "CR3-1944", code);
        EXPECT_EQ(ReadAll(received), Bytes(*expected));

        // Each failure is told with the file and why it could not be written.
        ASSERT_EQ(messages.size(), c.detailsMessage ? 2u : 1u);
        if (c.detailsMessage) {
            EXPECT_NE(messages[0].find("Your details could not be saved on this computer."), std::string::npos) << messages[0];
        }
        EXPECT_NE(messages.back().find("Your registration was received, but this computer could not record it."),
                  std::string::npos)
            << messages.back();
        for (const std::string& text : messages) {
            EXPECT_NE(text.find(OwnerFile()), std::string::npos) << text;
            EXPECT_NE(text.find("cannot be written: "), std::string::npos) << text;
        }
        if (c.breakage != Breakage::kFolderIsAFile) {
            EXPECT_NE(messages.back().find("larger than"), std::string::npos) << messages.back();
        }
        EXPECT_FALSE(PelregApp().IsRegistered());
    }
}

// A retry after a failed call opens with what the owner typed, though the owner file kept nothing.
TEST_F(ModemFlowTest, ASecondPassKeepsTheTypedDetailsTheOwnerFileCouldNotKeep) {
    MakeOversized(OwnerFile());
    ChooseCountry(1222);
    PutModem(1, Publisher());
    WriteAnswer("C-1944-0010", 0); // refused: the call counts as failed
    std::string secondName, secondEmail;
    Script owner({
        {5007, [](wxDialog&) {}},
        {5004, [](wxDialog& d) { FillDetails(d); }},
        {0, [](wxDialog& d) { d.EndModal(wxID_OK); }},
        {5037, [](wxDialog& d) { Press(d, 2); }},
        {5004, [&](wxDialog& d) {
             secondName = Edit(d, 1005).GetValue().utf8_string();
             secondEmail = Edit(d, 1008).GetValue().utf8_string();
             Press(d, 2);
         }},
    });
    EXPECT_FALSE(RunModemFlow(nullptr));
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(secondName, "Ann");
    EXPECT_EQ(secondEmail, "ann@example.com");
}

} // namespace
} // namespace pelreg::ui::test
