#pragma once
// A wizard application over scratch settings files, with the built helper libraries as its folder.
#include "regwizard/CountryData.h"
#include "regwizard/PelregApp.h"

#include "TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace pelreg::test {

inline void SetField(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}
#define PELREG_SET(field, text) ::pelreg::test::SetField(field, sizeof(field), text)

struct NumberSpec {
    const char* number = "";
    const char* prefix = "";
    int tollFree = 0;
    int dialOneFirst = 0;
};

inline std::unique_ptr<CountryData> MakeCountry(uint16_t number, int dialOne, NumberSpec modem, NumberSpec phone,
                                                NumberSpec fax, const char* mail, const char* webSite = "") {
    auto country = std::make_unique<CountryData>();
    std::memset(country.get(), 0, sizeof *country);
    country->country = number;
    country->dialOne = dialOne;
    auto fill = [](RegNumber& entry, const NumberSpec& spec) {
        PELREG_SET(entry.number, spec.number);
        PELREG_SET(entry.accessPrefix, spec.prefix);
        entry.tollFree = spec.tollFree;
        entry.dialOneFirst = spec.dialOneFirst;
    };
    fill(country->modem, modem);
    fill(country->phone, phone);
    fill(country->fax, fax);
    PELREG_SET(country->mailAddress, mail);
    PELREG_SET(country->webSite, webSite);
    return country;
}

// Modem, telephone and mail, as the North American countries of the country data.
inline std::unique_ptr<CountryData> MakeNorthAmerica() {
    return MakeCountry(1222, 1, {"800-555-0142", "", 1, 1}, {"800-555-0143", "", 0, 1}, {"212-555-0144", "", 0, 0},
                       "Tavik Registration|P.O. Box 555", "www.tavik.example/us");
}

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.InitInstance(OutputDir()));
        WriteText(configPath, "[Configuration]\nApplication=Tavik\nParentPartNumber=1944\nVersion=1.0\n"
                              "Bonus=the Battle Atlas\n");
        app.OpenIniFiles(configPath.c_str());
        app.ReadApplicationName();
    }

    void SetCountry(std::unique_ptr<CountryData> country) {
        app.SetCountry(std::move(country));
        app.ComputeMethods();
    }

    ScratchDir dir;
    EnvVar userDir{kUserFolderVariable, (dir.Path() + "/user").c_str()};
    std::string configPath = dir.File("PELREG.INI");
    CPelregApp app;
};

} // namespace pelreg::test
