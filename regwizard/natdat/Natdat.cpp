// libnatdat32.so: the country data of the registration wizard. The countries live in natdat32.dat
// beside the library (private-profile text, one section per country number); every buffer handed in
// comes with its size and is never written past it.
#include "regwizard/CountryData.h"
#include "regwizard/HelperLibraries.h"
#include "regwizard/IniFile.h"
#include "regwizard/PelregApp.h"
#include "regwizard/Utility.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using pelreg::CIniFile;

int32_t CopyOut(const std::string& text, char* buffer, uint32_t bufferSize) {
    if (!buffer)
        return static_cast<int32_t>(text.size());
    if (bufferSize == 0)
        return 0;
    const size_t count = std::min<size_t>(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int32_t>(count);
}

template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    const size_t count = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

CIniFile DataFile() {
    const std::string folder = pelreg::FindModuleFolder(reinterpret_cast<const void*>(&DataFile));
    return CIniFile(folder.empty() ? std::string() : pelreg::JoinPath(folder, PELREG_NATDAT_DATA));
}

bool IsCountrySection(const std::string& name, uint32_t& country) {
    if (name.empty() || name.size() > 5 || !pelreg::IsUIntInRange(name, 1, 65535))
        return false;
    country = static_cast<uint32_t>(std::stoul(name));
    return true;
}

// A value as long as the record's field can hold (the settings reader's own limit is shorter than
// a mail address of a dozen lines).
template <size_t N>
std::string FieldValue(const CIniFile& data, const std::string& section, const std::string& key, char (&)[N]) {
    return data.GetString(section, key, "", N - 1);
}

void FillNumber(const CIniFile& data, const std::string& section, const char* kind, const char* label,
                pelreg::RegNumber& entry) {
    const std::string key(kind);
    CopyField(entry.label, label);
    CopyField(entry.number, FieldValue(data, section, key, entry.number));
    CopyField(entry.accessPrefix, FieldValue(data, section, key + "Prefix", entry.accessPrefix));
    entry.tollFree = data.GetInt(section, key + "TollFree", 0);
    entry.dialOneFirst = data.GetInt(section, key + "DialOneFirst", 0);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GetInternationalData(uint32_t country, const char*, void* record,
                                                                    uint32_t recordSize) {
    if (!record || recordSize < sizeof(pelreg::CountryData) || country == 0 || country > 65535)
        return 0;
    const CIniFile data = DataFile();
    const std::string section = std::to_string(country);
    pelreg::CountryData filled{};
    const std::string name = FieldValue(data, section, "Name", filled.name);
    if (name.empty())
        return 0;
    filled.country = static_cast<uint16_t>(country);
    filled.dialOne = data.GetInt(section, "DialOne", 0);
    FillNumber(data, section, "Modem", "Modem", filled.modem);
    FillNumber(data, section, "Phone", "Telephone", filled.phone);
    FillNumber(data, section, "Fax", "Fax", filled.fax);
    CopyField(filled.name, name);
    CopyField(filled.mailAddress, FieldValue(data, section, "Mail", filled.mailAddress));
    CopyField(filled.webSite, FieldValue(data, section, "WebSite", filled.webSite));
    std::memcpy(record, &filled, sizeof filled);
    return 1;
}

__attribute__((visibility("default"))) int32_t FillCountryComboBox(NatdatAddCountryFn addCountry, void* context,
                                                                   uint32_t selectCountry) {
    if (!addCountry)
        return 0;
    const CIniFile data = DataFile();
    int32_t added = 0;
    for (const std::string& section : data.GetSectionNames()) {
        uint32_t country = 0;
        if (!IsCountrySection(section, country))
            continue;
        const std::string name = data.GetString(section, "Name", "", sizeof(pelreg::CountryData::name) - 1);
        if (name.empty())
            continue;
        addCountry(context, name.c_str(), country, country == selectCountry ? 1 : 0);
        ++added;
    }
    return added;
}

__attribute__((visibility("default"))) int32_t GetCountryName(uint32_t country, char* buffer, uint32_t bufferSize) {
    const std::string name =
        DataFile().GetString(std::to_string(country), "Name", "", sizeof(pelreg::CountryData::name) - 1);
    return CopyOut(name, buffer, bufferSize);
}

__attribute__((visibility("default"))) int32_t GetWebSite(uint32_t selector, const char*, char* buffer,
                                                          uint32_t bufferSize) {
    const std::string site =
        selector == 0 ? DataFile().GetString("General", "WebSite", "", sizeof(pelreg::CountryData::webSite) - 1)
                      : std::string();
    return CopyOut(site, buffer, bufferSize);
}

} // extern "C"
