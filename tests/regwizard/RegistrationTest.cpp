#include "regwizard/Registration.h"

#include "WizardFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace pelreg {
namespace {

using test::EnvVar;
using test::ReadText;
using test::ScratchDir;
using test::WriteText;

using RegistrationTest = test::WizardFixture;

OwnerDetails SampleOwner() {
    OwnerDetails owner;
    owner.firstName = "Ada";
    owner.lastName = "Byron";
    owner.company = "Analytical";
    owner.address1 = "1 Engine Row";
    owner.address2 = "Floor 2";
    owner.city = "Bastogne";
    owner.zip = "6600";
    owner.state = "Luxembourg";
    owner.country = "Belgium";
    owner.phone = "212 555-0100";
    owner.email = "ada@example.org";
    return owner;
}

TEST_F(RegistrationTest, RequestHoldsTheSixteenPairsInOrder) {
    SetCountry(test::MakeNorthAmerica());
    app.OwnerIni().WriteString("CustomerInformation", "CustomerNumber", "C-1001");
    auto folder = BuildRegistrationRequest(app, SampleOwner(), "AU0601...");
    EXPECT_EQ(folder->name, "C-1001");
    ASSERT_EQ(folder->GetChildCount(), 1u);
    auto* section = dynamic_cast<CPacketSection*>(folder->GetChild(0));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->name, "Tavik");
    const std::pair<const char*, const char*> expected[] = {
        {"Version", "1.0"},        {"ParentPartNumber", "1944"}, {"FirstName", "Ada"},
        {"LastName", "Byron"},     {"Company", "Analytical"},    {"Title", ""},
        {"Address1", "1 Engine Row"}, {"Address2", "Floor 2"},   {"City", "Bastogne"},
        {"Zip", "6600"},           {"State", "Luxembourg"},      {"Country", "Belgium"},
        {"Phone", "212 555-0100"}, {"Email", "ada@example.org"}, {"OfferCode", "CR3-1944"},
        {"SystemInformation", "AU0601..."},
    };
    ASSERT_EQ(section->GetPairCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        std::string key, value;
        ASSERT_TRUE(section->GetPair(i, key, value));
        EXPECT_EQ(key, expected[i].first) << i;
        EXPECT_EQ(value, expected[i].second) << i;
    }
}

TEST_F(RegistrationTest, FirstRequestHasAnEmptyFolderNameAndAbsentKeysAreEmpty) {
    WriteText(configPath, "[Configuration]\nApplication=Tavik\n");
    auto folder = BuildRegistrationRequest(app, SampleOwner(), "");
    EXPECT_EQ(folder->name, "");
    auto* section = dynamic_cast<CPacketSection*>(folder->GetChild(0));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->values[0], "");
    EXPECT_EQ(section->values[1], "");
    EXPECT_EQ(section->values[14], "");  // no country chosen, no part number
    EXPECT_EQ(section->values[15], "");
}

TEST_F(RegistrationTest, TemporaryFileIsPrivateAndGoesAwayWithTheRun) {
    ScratchDir tmp;
    EnvVar tmpdir("TMPDIR", tmp.Path().c_str());
    std::string folder, path;
    {
        CTempPacketFile file;
        ASSERT_TRUE(file.Create());
        folder = file.Folder();
        path = file.Path();
        EXPECT_EQ(folder.rfind(tmp.Path() + "/", 0), 0u);
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(name.rfind("REG", 0), 0u);
        EXPECT_LE(name.size(), 8u);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        auto request = BuildRegistrationRequest(app, SampleOwner(), "");
        ASSERT_TRUE(file.WriteRecord(*request));
        PacketStream written = ReadPacketFile(path);
        CPacketFolder read;
        read.Read(written);
        EXPECT_EQ(read.GetChildCount(), 1u);
        // Whatever the transfer leaves beside the packet goes too.
        WriteText(folder + "/REG1.partial", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(RegistrationTest, TemporaryFileFallsBackToTheUserFolder) {
    EnvVar tmpdir("TMPDIR", nullptr);
    EnvVar tmpvar("TMP", dir.File("missing").c_str());
    CTempPacketFile file;
    ASSERT_TRUE(file.Create());
    EXPECT_EQ(file.Folder().rfind(dir.Path() + "/user/pelreg-", 0), 0u);
    file.Remove();
    EXPECT_TRUE(file.Path().empty());
}

TEST_F(RegistrationTest, AnswerStoresTheCustomerNumberOnlyWhenAccepted) {
    CTempPacketFile file;
    ASSERT_TRUE(file.CreateIn(dir.Path()));
    CPacketFolder answer;
    answer.name = "C-2002";
    auto status = std::make_unique<CPacketStatus>();
    status->number = 1;
    answer.AddChild(std::move(status));
    ASSERT_TRUE(file.WriteRecord(answer));
    ASSERT_EQ(StoreRegistrationAnswer(file.Path(), app.OwnerIni()), AnswerOutcome::kStored);
    EXPECT_EQ(app.OwnerIni().GetString("CustomerInformation", "CustomerNumber", ""), "C-2002");

    const std::string before = ReadText(app.OwnerIni().GetPath());
    static_cast<CPacketStatus*>(answer.GetChild(0))->number = 0;
    answer.name = "C-3003";
    ASSERT_TRUE(file.WriteRecord(answer));
    EXPECT_EQ(StoreRegistrationAnswer(file.Path(), app.OwnerIni()), AnswerOutcome::kRefused);
    EXPECT_EQ(StoreRegistrationAnswer(dir.File("no-such-answer"), app.OwnerIni()), AnswerOutcome::kRefused);
    EXPECT_EQ(ReadText(app.OwnerIni().GetPath()), before);
}

TEST_F(RegistrationTest, AnAcceptedAnswerTheOwnerFileCannotKeepIsToldApart) {
    CTempPacketFile file;
    ASSERT_TRUE(file.CreateIn(dir.Path()));
    CPacketFolder answer;
    answer.name = "C-4004";
    answer.AddChild(std::make_unique<CPacketStatus>());
    static_cast<CPacketStatus*>(answer.GetChild(0))->number = 1;
    ASSERT_TRUE(file.WriteRecord(answer));
    // A folder where the owner file should be: nothing can be written there, even by root.
    CIniFile owner(dir.File("owner-is-a-folder"));
    std::filesystem::create_directories(owner.GetPath());
    EXPECT_EQ(StoreRegistrationAnswer(file.Path(), owner), AnswerOutcome::kNotStored);
    EXPECT_FALSE(owner.LastError().empty());
    EXPECT_TRUE(std::filesystem::is_directory(owner.GetPath()));
}

TEST_F(RegistrationTest, AnswerIsNotReadThroughALink) {
    CTempPacketFile file;
    ASSERT_TRUE(file.CreateIn(dir.Path()));
    CPacketFolder answer;
    answer.AddChild(std::make_unique<CPacketStatus>());
    static_cast<CPacketStatus*>(answer.GetChild(0))->number = 1;
    ASSERT_TRUE(file.WriteRecord(answer));
    const std::string link = dir.File("answer-link");
    std::filesystem::create_symlink(file.Path(), link);
    EXPECT_EQ(StoreRegistrationAnswer(link, app.OwnerIni()), AnswerOutcome::kRefused);
    EXPECT_EQ(StoreRegistrationAnswer(file.Path(), app.OwnerIni()), AnswerOutcome::kStored);
}

} // namespace
} // namespace pelreg
