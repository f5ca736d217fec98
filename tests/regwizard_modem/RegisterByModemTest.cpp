// Registration by modem from the first screen to Congratulations: the modem sits on COM3 behind a
// silent line on COM1 and an absent COM2; the publisher's end takes the request with rz and answers
// with sz. A second run sends the customer number the first one received.
#include "tests/regwizard_modem/ModemTestSupport.h"

namespace pelreg::ui::test {
namespace {

constexpr const char* kCustomerNumber = "C-1944-0001";

// The absent COM2 gets no line at all, and the silent COM1 gets only its trying line because
// nothing answers there. On COM3 the speed test goes up from 1200 to 2400 baud and ends with 2400
// as the result.
const Texts kSearchOnCom3 = {
    "Trying communications port COM1",          "Trying communications port COM3", "Found modem on communications port COM3",
    "Testing COM3 at 1200 baud",                "Testing COM3 at 2400 baud",       "Tested COM3 at 2400 baud",
};
const Texts kGoodCall = {
    "Working...",
    "Contacting Pelloran...",
    "Sending information to Pelloran...",
    "Receiving information from Pelloran...",
    "Operation complete.",
    "Hanging Up...",
};

// Runs the wizard twice over one configuration and one simulated modem. The first run must leave a
// customer number behind, and the second must put that number into its request, so the order of
// the two halves matters.
TEST_F(ModemFlowTest, RegistersByModemAndTheNextRunNamesTheCustomer) {
    PutModem(1, [] {
        modemsim::Script silent;
        silent.silent = true; // a line that opens but has no modem behind it
        return silent;
    }());
    modemsim::ModemSimulator& modem = PutModem(3, Publisher());
    WriteAnswer(kCustomerNumber, 1);

    std::string code;
    std::string packetPath;
    CSendDlg* send = nullptr;
    bool barHiddenAtFirst = false;
    std::vector<int> barAt;
    // The watcher gets the texts of the port search as well as those of the call. Every text is
    // stored with its dialog id, but the bar is read only while send points at an open 5011
    // dialog.
    SetModemStatusWatcher([&](uint32_t id, const std::string& text) {
        statuses_.emplace_back(id, text);
        if (send && (text == "Receiving information from Pelloran..." || text == "Hanging Up..."))
            barAt.push_back(send->Progress()->Position());
    });
    // Both statuses_ and send are reset, so each run is compared on its own. barAt keeps growing
    // across runs, which is why it is checked only after the first one.
    auto run = [&](bool includeSystemInformation) {
        statuses_.clear();
        send = nullptr;
        // Dialogs 5007 and 5011 get no button press: the search and the call must move on to the
        // next page by themselves.
        Script script({
            {5013, [](wxDialog& d) { Press(d, 1000); }},
            {5036, [](wxDialog& d) { SelectCountry(d, "United States"); Press(d, 1); }},
            {5000, [](wxDialog& d) { Press(d, 1000); }},
            {5007, [](wxDialog&) {}},
            {5004, [](wxDialog& d) { FillDetails(d); }},
            {5037, [&](wxDialog& d) {
                 auto& info = dynamic_cast<CSysInfoDlg&>(d);
                 code = info.Code();
                 EXPECT_EQ(Base(d).GetControlText(1038).empty(), false);
                 // The box decides whether the code noted above is sent or an empty value takes
                 // its place.
                 dynamic_cast<wxCheckBox*>(Base(d).GetControl(1044))->SetValue(includeSystemInformation);
                 Press(d, 1);
             }},
            {5011, [&](wxDialog& d) {
                 send = &dynamic_cast<CSendDlg&>(d);
                 packetPath = send->FileName();
                 barHiddenAtFirst = !send->Progress()->Shown();
             }},
            {5003, [&](wxDialog& d) {
                 // The pointer is dropped on the last page, so a later status cannot read the bar
                 // of a dialog that has been left.
                 send = nullptr;
                 Press(d, 1);
             }},
        });
        EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 1);
        EXPECT_TRUE(script.Finished());
    };

    run(true);
    EXPECT_EQ(StatusesOf(5007), kSearchOnCom3);
    EXPECT_EQ(StatusesOf(5011), kGoodCall);
    EXPECT_TRUE(barHiddenAtFirst);
    // The bar stands at 50 once the request has gone out and the answer is awaited, and at 100
    // when the line is hung up.
    EXPECT_EQ(barAt, (std::vector<int>{50, 100}));
    EXPECT_TRUE(modem.WaitForLog("dial T1-800-555-0142", 0));
    EXPECT_TRUE(modem.WaitForLog("hang-up", 0));
    EXPECT_FALSE(packetPath.empty());
    // The request file and the folder made for it must both be gone once the wizard has ended.
    EXPECT_FALSE(std::filesystem::exists(packetPath));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(packetPath).parent_path()));
    EXPECT_EQ(Owner("CustomerInformation", "CustomerNumber"), kCustomerNumber);
    EXPECT_EQ(Owner("Tavik", "Registered"), "1");

    // What went across is the request of the owner's details, byte for byte.
    const std::string received = ReceivedRequestPath();
    ASSERT_FALSE(received.empty());
    const OwnerDetails details{"Ann", "Smith", "Ardennes Maps Ltd", "1 Main St", "Suite 4", "Town", "55501", "XX",
                               "United States", "123 555-6789", "ann@example.com"};
    EXPECT_FALSE(code.empty());
    // The expected request is built from the configuration as the run left it and from the code
    // read off dialog 5037.
    auto expected = BuildRegistrationRequest(CIniFile(configPath_), CIniFile(), details, "CR3-1944", code);
    EXPECT_EQ(ReadAll(received), Bytes(*expected));
    PacketStream stream(ReadAll(received));
    CPacketFolder folder;
    folder.Read(stream);
    // No customer number was known when this request was made, so its folder has an empty name.
    EXPECT_EQ(folder.name, "");
    ASSERT_EQ(folder.GetChildCount(), 1u);
    const auto* section = dynamic_cast<const CPacketSection*>(folder.GetChild(0));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->name, "Tavik");
    const Texts keys = {"Version", "ParentPartNumber", "FirstName", "LastName", "Company", "Title", "Address1", "Address2",
                        "City", "Zip", "State", "Country", "Phone", "Email", "OfferCode", "SystemInformation"};
    // The order of the keys matters, since the checks below pick values by position: 1 is
    // ParentPartNumber, 11 Country, 14 OfferCode and 15 SystemInformation.
    EXPECT_EQ(section->keys, keys);
    EXPECT_EQ(section->values[1], "1944");
    EXPECT_EQ(section->values[11], "United States");
    EXPECT_EQ(section->values[14], "CR3-1944");
    EXPECT_EQ(section->values[15], code);

    // The second registration names its folder by the customer number; a cleared box sends no code.
    std::filesystem::remove(received);
    run(false);
    EXPECT_EQ(StatusesOf(5011), kGoodCall);
    PacketStream second(ReadAll(ReceivedRequestPath()));
    CPacketFolder secondFolder;
    secondFolder.Read(second);
    EXPECT_EQ(secondFolder.name, kCustomerNumber);
    ASSERT_EQ(secondFolder.GetChildCount(), 1u);
    // The key keeps its place when the box is cleared, and only its value is empty.
    EXPECT_EQ(dynamic_cast<const CPacketSection*>(secondFolder.GetChild(0))->values[15], "");
    // The second run has overwritten packetPath, so this looks at the second request file.
    EXPECT_FALSE(std::filesystem::exists(packetPath));
}

} // namespace
} // namespace pelreg::ui::test
