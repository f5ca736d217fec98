// The country library hands on its values as long as the record's fields allow, not cut at the
// settings reader's limit: a mail address of a dozen lines and a long country name reach the form
// whole.
#include "regwizard/CountryData.h"
#include "regwizard/HelperDll.h"
#include "regwizard/HelperLibraries.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pelreg {
namespace {

TEST(CountryData, LongNamesAndTwelveLineAddressesArriveWhole) {
    test::ScratchDir folder;
    std::filesystem::copy_file(test::OutputDir() + "/" PELREG_NATDAT_LIBRARY, folder.File(PELREG_NATDAT_LIBRARY));
    const std::string name = "The Federated Principalities of the Upper and Lower Karawanks"; // 61 characters
    std::string mail;
    for (int line = 1; line <= 12; ++line)
        mail += (line > 1 ? "|" : "") + std::string("Registration line ") + std::to_string(line) + " of the long address";
    ASSERT_GT(mail.size(), 400u);
    const std::string tooLong(2000, 'x');
    test::WriteText(folder.File(PELREG_NATDAT_DATA), "[4711]\nName=" + name + "\nModem=555-0100\nMail=" + mail +
                                                         "\n[4712]\nName=" + tooLong + "\nModem=555-0100\nMail=" + tooLong + "\n");

    CNatdatDll natdat(folder.Path());
    CountryData record{};
    ASSERT_NE(natdat.GetInternationalData(4711, "", record), 0);
    EXPECT_EQ(std::string(record.name), name);
    EXPECT_EQ(std::string(record.mailAddress), mail);
    std::string text;
    EXPECT_TRUE(natdat.GetCountryName(4711, text));
    EXPECT_EQ(text, name);

    // What does not fit the record's fields is cut at their size, and they still end in a zero.
    CountryData full{};
    ASSERT_NE(natdat.GetInternationalData(4712, "", full), 0);
    EXPECT_EQ(std::string(full.name), tooLong.substr(0, sizeof full.name - 1));
    EXPECT_EQ(std::string(full.mailAddress), tooLong.substr(0, sizeof full.mailAddress - 1));
}

} // namespace
} // namespace pelreg
