#include "tools/datatools/cp1252.h"

#include <gtest/gtest.h>

namespace {

using namespace tavik::datatools;

TEST(Cp1252, ConvertsBothWaysIncludingThe80To9FRow) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xe9"},                 // e acute, Latin-1 range
        {"\xe2\x82\xac" "5", "\x80" "5"},           // euro sign
        {"\xe2\x80\x9cQ\xe2\x80\x9d", "\x93Q\x94"}, // curly quotes
        {"\xc2\x81", "\x81"},                       // a byte without a character keeps its code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToCp1252(c.utf8), std::string(c.cp1252));
        EXPECT_EQ(cp1252ToUtf8(c.cp1252), std::string(c.utf8));
    }
}

TEST(Cp1252, RefusesBrokenUtf8AndCharactersItLacks) {
    for (const char* bad : {"\xc3", "\xe2\x82", "\xff", "a\x80", "\xce\xa9" /* Omega */, "\xf0\x9f\x98\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(utf8ToCp1252(bad));
    }
}

} // namespace
