#include "regwizard/IniFile.h"

#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pelreg {
namespace {

using test::ReadText;
using test::ScratchDir;
using test::WriteText;

class IniFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string path = dir.File("PELREGUSR.INI");
    CIniFile ini{path};
};

TEST_F(IniFileTest, ReadsThePrivateProfileDialect) {
    WriteText(path,
              "; owner settings\r\n"
              "orphan=before any section\r\n"
              "[ Configuration ]\r\n"
              "  Application =  Tavik  \r\n"
              "Quoted=\"  spaced  \"\r\n"
              "Single='x'\r\n"
              "Unbalanced=\"x\r\n"
              "Empty=\r\n"
              "no equals sign here\r\n"
              "[configuration]\r\n"
              "Application=shadowed by the first section\r\n");
    EXPECT_EQ(ini.GetString("CONFIGURATION", "application", "d"), "Tavik");
    EXPECT_EQ(ini.GetString("Configuration", "Quoted", "d"), "  spaced  ");
    EXPECT_EQ(ini.GetString("Configuration", "Single", "d"), "x");
    EXPECT_EQ(ini.GetString("Configuration", "Unbalanced", "d"), "\"x");
    EXPECT_EQ(ini.GetString("Configuration", "Empty", "d"), "");
    EXPECT_EQ(ini.GetString("Configuration", "Missing", "d"), "d");
    EXPECT_EQ(ini.GetString("Configuration", "Missing", nullptr), "");
    EXPECT_EQ(ini.GetString("Nowhere", "orphan", "d"), "d");
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Configuration"}));
}

TEST_F(IniFileTest, CutsValuesAt259Characters) {
    const std::string longValue(300, 'v');
    WriteText(path, "[S]\nK=" + longValue + "\n");
    EXPECT_EQ(ini.GetString("S", "K", ""), std::string(259, 'v'));
    EXPECT_EQ(ini.GetString("S", "Other", longValue.c_str()).size(), 259u);
}

TEST_F(IniFileTest, ReadsIntegers) {
    WriteText(path, "[S]\nA=42\nB= -7\nC=12abc\nD=abc\nE=\nF=0x1F\nG=4294967295\n");
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"A", 42}, {"B", -7}, {"C", 12}, {"D", 0}, {"E", 99}, {"F", 31}, {"G", -1}, {"Missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetInt("S", c.key, 99), c.expected) << c.key;
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileAndRoundTrips) {
    ASSERT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ini.WriteString("CustomerInformation", "FirstName", "Ada"));
    EXPECT_TRUE(ini.WriteInt("CustomerInformation", "Country", 1222));
    EXPECT_TRUE(ini.WriteInt("DialingOptions", "DialOne", 0));
    EXPECT_TRUE(ini.WriteString("customerinformation", "FIRSTNAME", "Grace"));
    EXPECT_EQ(ini.GetString("CustomerInformation", "FirstName", ""), "Grace");
    EXPECT_EQ(ini.GetInt("CustomerInformation", "Country", 0), 1222);
    EXPECT_EQ(ini.GetInt("DialingOptions", "DialOne", 1), 0);
    // The key keeps its first spelling; a new key joins its own section.
    EXPECT_EQ(ReadText(path), "[CustomerInformation]\nFirstName=Grace\nCountry=1222\n\n[DialingOptions]\nDialOne=0\n");
}

TEST_F(IniFileTest, DeletesKeysAndSectionsAndKeepsOtherLines) {
    WriteText(path, "; kept comment\r\n[A]\r\nx=1\r\n; inside A\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.WriteString("A", "x", nullptr));
    EXPECT_EQ(ReadText(path), "; kept comment\r\n[A]\r\n; inside A\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.WriteString("a", "w", "4"));
    EXPECT_EQ(ReadText(path), "; kept comment\r\n[A]\r\n; inside A\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.DeleteSection("A"));
    EXPECT_EQ(ReadText(path), "; kept comment\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.DeleteKey("B", "missing"));
    EXPECT_TRUE(ini.DeleteSection("Missing"));
    EXPECT_EQ(ReadText(path), "; kept comment\r\n[B]\r\nz=3\r\n");
}

TEST_F(IniFileTest, DeletingInAMissingFileCreatesNothing) {
    EXPECT_TRUE(ini.DeleteKey("A", "x"));
    EXPECT_TRUE(ini.DeleteSection("A"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, RefusesLineBreaksThatWouldForgeEntries) {
    ASSERT_TRUE(ini.WriteString("CustomerInformation", "City", "Bastogne"));
    const std::string before = ReadText(path);
    EXPECT_FALSE(ini.WriteString("CustomerInformation", "City", "Bastogne\n[Tavik]\nRegistered=1"));
    EXPECT_FALSE(ini.WriteString("CustomerInformation", "City", "x\ry"));
    EXPECT_FALSE(ini.WriteString("Customer\nInformation", "City", "x"));
    EXPECT_FALSE(ini.WriteString("CustomerInformation", "Ci\nty", "x"));
    EXPECT_FALSE(ini.WriteString("CustomerInformation", "A=B", "x"));
    EXPECT_EQ(ReadText(path), before);
}

TEST_F(IniFileTest, EmptyPathMeansNoFile) {
    CIniFile none;
    EXPECT_EQ(none.GetString("S", "K", "d"), "d");
    EXPECT_EQ(none.GetInt("S", "K", 5), 5);
    EXPECT_FALSE(none.WriteString("S", "K", "v"));
}

TEST_F(IniFileTest, OversizedFileGivesDefaultsAndIsNotRewritten) {
    std::string big = "[S]\nK=v\n";
    big.append(CIniFile::kMaxFileBytes, ';');
    WriteText(path, big);
    EXPECT_EQ(ini.GetString("S", "K", "d"), "d");
    EXPECT_FALSE(ini.WriteString("S", "K", "w"));
    EXPECT_NE(ini.LastError().find("larger than"), std::string::npos) << ini.LastError();
    EXPECT_EQ(std::filesystem::file_size(path), big.size());
    // A write that works again forgets the old reason.
    std::filesystem::remove(path);
    EXPECT_TRUE(ini.WriteString("S", "K", "w"));
    EXPECT_EQ(ini.LastError(), "");
}

TEST_F(IniFileTest, SomethingOtherThanAFileReadsAsDefaults) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ini.GetString("S", "K", "d"), "d");
    EXPECT_FALSE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(ini.LastError(), "it is not an ordinary file");
}

TEST_F(IniFileTest, PrivateFileIsOwnerOnlyInAFolderMadeForIt) {
    const std::string folder = dir.File("config/pelreg");
    CIniFile owner(folder + "/PELREGUSR.INI");
    owner.SetPrivate(true);
    ASSERT_TRUE(owner.WriteString("CustomerInformation", "Phone", "212 555-0100"));
    struct stat st {};
    ASSERT_EQ(::stat(owner.GetPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The replacement never leaves its temporary file behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

} // namespace
} // namespace pelreg
