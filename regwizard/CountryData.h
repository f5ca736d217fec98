#pragma once
// The per-country registration record the country-data library fills: 2848 bytes, little-endian,
// zero-terminated texts. Its layout is shared with that library, so every offset is pinned.
#include <cstddef>
#include <cstdint>

namespace pelreg {

struct RegNumber {
    char label[68];           // what the line is ("Modem", "Telephone", "Fax")
    int32_t dialOneFirst;     // dial "1-" before the number where the country dials one
    int32_t reserved;
    int32_t tollFree;
    char number[64];          // empty: the method is not offered
    char accessPrefix[64];
};
static_assert(sizeof(RegNumber) == 208);
static_assert(offsetof(RegNumber, dialOneFirst) == 68);
static_assert(offsetof(RegNumber, tollFree) == 76);
static_assert(offsetof(RegNumber, number) == 80);
static_assert(offsetof(RegNumber, accessPrefix) == 144);

struct CountryData {
    uint16_t country;
    uint16_t reserved0;
    int32_t dialOne;          // the country dials 1 before toll-free numbers
    RegNumber modem;
    RegNumber phone;
    RegNumber fax;
    char name[64];
    char reserved1[220];
    char mailAddress[1420];   // lines separated by "|"; empty: no mail registration
    char webSite[512];
};
static_assert(sizeof(CountryData) == 2848);
static_assert(offsetof(CountryData, dialOne) == 4);
static_assert(offsetof(CountryData, modem) == 8);
static_assert(offsetof(CountryData, phone) == 216);
static_assert(offsetof(CountryData, fax) == 424);
static_assert(offsetof(CountryData, mailAddress) == 916);
static_assert(offsetof(CountryData, webSite) == 2336);

// Whatever the library wrote, every text field ends inside its own bytes.
inline void TerminateFields(RegNumber& entry) {
    entry.label[sizeof entry.label - 1] = '\0';
    entry.number[sizeof entry.number - 1] = '\0';
    entry.accessPrefix[sizeof entry.accessPrefix - 1] = '\0';
}

inline void TerminateFields(CountryData& record) {
    TerminateFields(record.modem);
    TerminateFields(record.phone);
    TerminateFields(record.fax);
    record.name[sizeof record.name - 1] = '\0';
    record.reserved1[sizeof record.reserved1 - 1] = '\0';
    record.mailAddress[sizeof record.mailAddress - 1] = '\0';
    record.webSite[sizeof record.webSite - 1] = '\0';
}

} // namespace pelreg
