#include "regwizard/HelperDll.h"

#include "TestSupport.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>

namespace pelreg {
namespace {

using test::OutputDir;

void CollectCountry(void* context, const char* name, uint32_t country, int32_t selected) {
    auto& list = *static_cast<std::map<uint32_t, std::pair<std::string, int32_t>>*>(context);
    list[country] = {name, selected};
}

TEST(CountryData, ListsCountriesAndFillsRecords) {
    CNatdatDll natdat(OutputDir());
    std::map<uint32_t, std::pair<std::string, int32_t>> list;
    EXPECT_GE(natdat.FillCountryComboBox(CollectCountry, &list, 1038), 5);
    EXPECT_EQ(list[1222], (std::pair<std::string, int32_t>{"United States", 0}));
    EXPECT_EQ(list[1038], (std::pair<std::string, int32_t>{"Canada", 1}));

    for (const auto& [number, entry] : list) {
        CountryData record{};
        ASSERT_NE(natdat.GetInternationalData(static_cast<uint16_t>(number), "", record), 0) << entry.first;
        EXPECT_EQ(record.country, number);
        EXPECT_STREQ(record.name, entry.first.c_str());
        // Every number of the shipped data is a fictional 555 one.
        for (const RegNumber* line : {&record.modem, &record.phone, &record.fax}) {
            if (line->number[0]) {
                EXPECT_NE(std::strstr(line->number, "555"), nullptr) << entry.first << ": " << line->number;
            }
        }
    }

    CountryData us{};
    ASSERT_NE(natdat.GetInternationalData(1222, "", us), 0);
    EXPECT_STREQ(us.modem.number, "800-555-0142");
    EXPECT_EQ(us.modem.tollFree, 1);
    EXPECT_EQ(us.modem.dialOneFirst, 1);
    EXPECT_EQ(us.dialOne, 1);
    EXPECT_NE(us.mailAddress[0], '\0');
    EXPECT_NE(us.phone.number[0], '\0');

    CountryData none{};
    EXPECT_EQ(natdat.GetInternationalData(9999, "", none), 0);

    std::string text;
    EXPECT_TRUE(natdat.GetCountryName(1038, text));
    EXPECT_EQ(text, "Canada");
    EXPECT_FALSE(natdat.GetCountryName(9999, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(natdat.GetWebSite(0, "", text));
    EXPECT_EQ(text, "www.tavik.example/register");
}

TEST(CountryData, LoadsOnlyByAbsolutePathFromTheWizardFolder) {
    CNatdatDll empty("");
    EXPECT_FALSE(empty.Load());
    CNatdatDll relative("build/pelreg");
    EXPECT_FALSE(relative.Load());
    CNatdatDll missing("/nonexistent/folder");
    std::string text;
    EXPECT_FALSE(missing.GetCountryName(1222, text));
    CountryData record{};
    EXPECT_EQ(missing.GetInternationalData(1222, "", record), 0);
}

TEST(CountryData, LibraryNeverWritesBeyondTheSizeItIsGiven) {
    void* library = ::dlopen((OutputDir() + "/" PELREG_NATDAT_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto getName = reinterpret_cast<NatdatGetCountryNameFn>(::dlsym(library, "GetCountryName"));
    const auto getData = reinterpret_cast<NatdatGetInternationalDataFn>(::dlsym(library, "GetInternationalData"));
    ASSERT_NE(getName, nullptr);
    ASSERT_NE(getData, nullptr);

    EXPECT_EQ(getName(1222, nullptr, 0), 13);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(getName(1222, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Uni");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_EQ(getName(1222, buffer, 0), 0);

    std::vector<unsigned char> small(sizeof(CountryData) - 1, 0xAB);
    EXPECT_EQ(getData(1222, "", small.data(), static_cast<uint32_t>(small.size())), 0);
    for (unsigned char byte : small)
        ASSERT_EQ(byte, 0xAB);
    ::dlclose(library);
}

TEST(CountryData, EveryFixedFieldEndsInAZero) {
    CountryData record;
    std::memset(&record, 'x', sizeof record);
    TerminateFields(record);
    EXPECT_EQ(std::strlen(record.modem.number), sizeof record.modem.number - 1);
    EXPECT_EQ(std::strlen(record.fax.accessPrefix), sizeof record.fax.accessPrefix - 1);
    EXPECT_EQ(std::strlen(record.phone.label), sizeof record.phone.label - 1);
    EXPECT_EQ(std::strlen(record.name), sizeof record.name - 1);
    EXPECT_EQ(std::strlen(record.mailAddress), sizeof record.mailAddress - 1);
    EXPECT_EQ(std::strlen(record.webSite), sizeof record.webSite - 1);
}

TEST(ProcessorLibrary, AnswersTypeAndSpeedOrUnknown) {
    CCpuinfDll cpuinf(OutputDir());
    ASSERT_TRUE(cpuinf.Load());
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GE(cpuinf.GetCpuType(), 5);
    EXPECT_GT(cpuinf.GetCpuSpeed(), 0);
#endif
    CCpuinfDll missing("/nonexistent/folder");
    EXPECT_EQ(missing.GetCpuType(), -1);
    EXPECT_EQ(missing.GetCpuSpeed(), 0);
}

} // namespace
} // namespace pelreg
