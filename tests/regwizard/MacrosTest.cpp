#include "regwizard/Macros.h"

#include "WizardFixture.h"

namespace pelreg {
namespace {

using test::MakeCountry;
using test::MakeNorthAmerica;
using test::WriteText;

class MacrosTest : public test::WizardFixture {
protected:
    std::string Expand(std::string text) {
        ExpandMacros(text, app);
        return text;
    }
    void Configure(const std::string& extra) {
        WriteText(configPath, "[Configuration]\nApplication=Tavik\nParentPartNumber=1944\n" + extra);
    }
};

TEST_F(MacrosTest, ConfiguredMacrosAndTheirFallbacks) {
    Configure("Bonus=the Battle Atlas\nOdd=@Application@\nAbsent=foobarbaz\nEmpty=\nPercent=%s%n\n");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Register @Application@ now", "Register Tavik now"},
        {"@application@", "Tavik"},
        {"@BonusShort@", "the Battle Atlas"},
        {"@BonusShortShort@", "@BonusShortShort@"},
        {"@Short@", "@Short@"},
        {"@Odd@", "@Application@"},
        {"[@Absent@]", "[@Absent@]"},
        {"@Unknown@ stays", "@Unknown@ stays"},
        {"a lone @ stays", "a lone @ stays"},
        {"trailing @", "trailing @"},
        {"@@", "@@"},
        {"@Percent@", "%s%n"},
        {"Get @Empty@ now", "Get now"},
        {"Get @Empty@", "Get"},
        {"@Empty@ first", "first"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;

    Configure("Bonus=the Battle Atlas\nBonusShort=an Atlas\n");
    EXPECT_EQ(Expand("@BonusShort@"), "an Atlas");
}

TEST_F(MacrosTest, BuiltInMacrosBeforeACountryIsChosen) {
    // Only the web site is known, and it comes from the country-data library.
    EXPECT_EQ(Expand("@PhoneNumber@ @WebSite@ @RegistrationCode@"), "@PhoneNumber@ www.tavik.example/register @RegistrationCode@");
}

TEST_F(MacrosTest, BuiltInMacrosOfTheChosenCountry) {
    SetCountry(MakeNorthAmerica());
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"You may also register @FreePhone?toll-free:@ over the phone.", "You may also register over the phone."},
        {"a @FreeModem?Toll-Free:phone@ call", "a Toll-Free call"},
        {"a @freemodem?yes@ call", "a yes call"},
        {"a @FreeFax?yes@ call", "a call"},
        {"a @FreeFax?yes:no:maybe@ call", "a no:maybe call"},
        {"@FreeModem?@", "@FreeModem?@"},
        {"@FreeModemX?a:b@", "@FreeModemX?a:b@"},
        {"@ModemNumber@", "1-800-555-0142"},
        {"@PhoneNumber@", "1-800-555-0143"},
        {"@FaxNumber@", "212-555-0144"},
        {"@WebSite@", "www.tavik.example/us"},
        {"@RegistrationCode@", "CR3-1944"},
        {"@Department@", "Registration Dept. CR3-1944"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;

    app.GetCountry()->phone.tollFree = 1;
    EXPECT_EQ(Expand("You may also register @FreePhone?toll-free:@ over the phone."),
              "You may also register toll-free over the phone.");
    // A configured value wins over the built-in one.
    Configure("PhoneNumber=ask the operator\n");
    EXPECT_EQ(Expand("@PhoneNumber@"), "ask the operator");
}

TEST_F(MacrosTest, ProductCodeIsNeverAFormat) {
    WriteText(configPath, "[Configuration]\nApplication=Tavik\nParentPartNumber=%s%s%n\n");
    SetCountry(MakeNorthAmerica());
    EXPECT_EQ(Expand("@Department@"), "Registration Dept. CR3-%s%s%n");
}

TEST(Colours, ParsesHexNamesAndSystemColours) {
    struct Case {
        const char* text;
        bool recognised;
        Colour colour;
    } cases[] = {
        {"$ff8000", true, MakeRgb(255, 128, 0)},
        {"$FF8000", true, MakeRgb(255, 128, 0)},
        {"$00000a", true, MakeRgb(0, 0, 10)},
        {"$fff0", false, 0},
        {"$ff80001", false, 0},
        {"$ff80zz", false, 0},
        {"$", false, 0},
        {"navy", true, MakeRgb(0, 0, 128)},
        {"NAVY", true, MakeRgb(0, 0, 128)},
        {"DkGray", true, MakeRgb(128, 128, 128)},
        {"LtGray", true, MakeRgb(192, 192, 192)},
        {"Fuchsia", true, MakeRgb(255, 0, 255)},
        {"btnface", true, MakeRgb(192, 192, 192)},
        {"WindowText", true, MakeRgb(0, 0, 0)},
        {"Mauve", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        Colour colour = 0x123456;
        EXPECT_EQ(ParseColour(c.text, colour), c.recognised) << c.text;
        EXPECT_EQ(colour, c.recognised ? c.colour : 0x123456u) << c.text;
    }
}

TEST(Colours, SystemColoursFollowTheInstalledProvider) {
    SetSystemColourProvider([](int index) { return static_cast<Colour>(index * 3); });
    Colour colour = 0;
    EXPECT_TRUE(ParseColour("Highlight", colour));
    EXPECT_EQ(colour, 39u);
    SetSystemColourProvider(nullptr);
    EXPECT_TRUE(ParseColour("Highlight", colour));
    EXPECT_EQ(colour, MakeRgb(0, 0, 128));
}

TEST(PropString, SplitsTextFromItsProperties) {
    CPropString props;
    std::string text = "Searching...\n|blue|white";
    ASSERT_TRUE(props.SplitText(text));
    EXPECT_EQ(text, "Searching...\n");
    ASSERT_EQ(props.GetCount(), 2);
    Colour ink = 0, paper = 0;
    EXPECT_TRUE(props.GetColour(0, ink, MakeRgb(1, 1, 1)));
    EXPECT_TRUE(props.GetColour(1, paper, MakeRgb(1, 1, 1)));
    EXPECT_EQ(ink, MakeRgb(0, 0, 255));
    EXPECT_EQ(paper, MakeRgb(255, 255, 255));
    EXPECT_FALSE(props.GetColour(2, paper, MakeRgb(1, 2, 3)));
    EXPECT_EQ(paper, MakeRgb(1, 2, 3));

    std::string plain = "No properties here";
    EXPECT_FALSE(props.SplitText(plain));
    EXPECT_EQ(plain, "No properties here");
    EXPECT_EQ(props.GetCount(), 0);
}

TEST(PropString, ParsesListsWithEmptyPartsAndTypedReads) {
    CPropString props;
    EXPECT_TRUE(props.ParseList(" SCM |\tShape| |42|-7x|$zz0000"));
    ASSERT_EQ(props.GetCount(), 6);
    std::string part;
    EXPECT_TRUE(props.GetString(0, part, "d"));
    EXPECT_EQ(part, "SCM");
    EXPECT_TRUE(props.GetString(2, part, "d"));
    EXPECT_EQ(part, "");
    EXPECT_FALSE(props.GetString(6, part, nullptr));
    EXPECT_EQ(part, "");
    int32_t number = 0;
    EXPECT_TRUE(props.GetInt(3, number, 5));
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(props.GetInt(4, number, 5));
    EXPECT_EQ(number, -7);
    EXPECT_FALSE(props.GetInt(-1, number, 5));
    EXPECT_EQ(number, 5);
    Colour colour = 0;
    EXPECT_FALSE(props.GetColour(5, colour, MakeRgb(9, 9, 9)));
    EXPECT_EQ(colour, MakeRgb(9, 9, 9));
}

} // namespace
} // namespace pelreg

namespace pelreg {
namespace {

TEST(ProductCodeText, ReplacesThePlaceholderAsPlainText) {
    struct Case {
        const char* text;
        const char* code;
        std::string expected;
    } cases[] = {
        {"Call 800-555-0143 and provide the operator with your Product Code Number: %s", "CR3-1944",
         "Call 800-555-0143 and provide the operator with your Product Code Number: CR3-1944"},
        {"No placeholder", "CR3-1944", "No placeholder"},
        {"100% sure: %s %d %n", "%s", "100% sure: %s %d %n"},
        {"%s and %s", "X", "X and X"},
        {"%s", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        InsertProductCode(text, c.code);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    std::string longText(250, 'a');
    longText += "%s";
    InsertProductCode(longText, "CR3-1944");
    EXPECT_EQ(longText, std::string(250, 'a') + "CR3-19");
}

} // namespace
} // namespace pelreg
