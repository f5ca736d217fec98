#include "regwizard/PelregError.h"
#include "regwizard/Utility.h"

#include <gtest/gtest.h>

namespace pelreg {
namespace {

TEST(WizardPaths, SplitJoinAndSeparators) {
    std::string folder, name;
    SplitFolderAndName("/opt/tavik/libpelregx32.so", &folder, &name);
    EXPECT_EQ(folder, "/opt/tavik/");
    EXPECT_EQ(name, "libpelregx32.so");
    SplitFolderAndName("PELREG.INI", &folder, &name);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(name, "PELREG.INI");
    SplitFolderAndName("/", &folder, nullptr);
    EXPECT_EQ(folder, "/");

    EXPECT_EQ(JoinPath("/opt/tavik", "a.bmp"), "/opt/tavik/a.bmp");
    EXPECT_EQ(JoinPath("/opt/tavik/", "a.bmp"), "/opt/tavik/a.bmp");
    EXPECT_EQ(JoinPath("", "a.bmp"), "a.bmp");

    std::string path = "/a/";
    EXPECT_EQ(RemoveBackslash(path, false), "/a");
    path = "/";
    EXPECT_EQ(RemoveBackslash(path, true), "/");
    path = "/";
    EXPECT_EQ(RemoveBackslash(path, false), "");
}

TEST(WizardText, TrimText) {
    std::string text = " \t a b \t";
    EXPECT_TRUE(TrimText(text, true, false));
    EXPECT_EQ(text, "a b \t");
    EXPECT_TRUE(TrimText(text, false, true));
    EXPECT_EQ(text, "a b");
    text = " \t \t";
    EXPECT_FALSE(TrimText(text, true, true));
    EXPECT_EQ(text, "");
}

TEST(WizardText, FormatText) {
    std::string out;
    EXPECT_EQ(FormatText(out, "%d%%%s%", {7, "x"}), "7%x");
    EXPECT_EQ(FormatText(out, "%x%ld", {7}), "xld");
    EXPECT_EQ(FormatText(out, StringId{56}, {"CR3-1944"}), "Registration Dept. CR3-1944");
    EXPECT_EQ(FormatText(out, "%s and %s", {StringId{49}, StringId{50}}), "Yes and None");
    // A value holding "%" is copied, never interpreted.
    EXPECT_EQ(FormatText(out, "[%s]", {"%s%d%n"}), "[%s%d%n]");
    // Missing values give nothing rather than reading past the list.
    EXPECT_EQ(FormatText(out, "%s|%d", {}), "|0");
    EXPECT_THROW(FormatText(out, StringId{9999}, {}), PelregError);
}

TEST(WizardText, FormatDouble) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.004, 2, "0"}, {0.006, 2, "0.01"}, {-3.14159, 2, "-3.14"}, {12.5, -3, "12.5"}, {7, 0, "7"},
        {12.0, -2, "12"}, {0.5, 1, "0.5"}, {1234.5678, 1, "1234.6"},
    };
    for (const Case& c : cases) {
        std::string out;
        FormatDouble(c.value, c.decimals, out);
        EXPECT_EQ(out, c.expected) << c.value << " with " << c.decimals;
    }
}

TEST(WizardText, NumberChecks) {
    EXPECT_TRUE(IsIntInRange("  -+12 \t", -20, 20));
    EXPECT_FALSE(IsIntInRange("12x", -20, 20));
    EXPECT_FALSE(IsIntInRange("", -20, 20));
    EXPECT_FALSE(IsIntInRange("-", -20, 20));
    EXPECT_FALSE(IsIntInRange("2147483648", INT32_MIN, INT32_MAX));
    EXPECT_TRUE(IsIntInRange("2147483647", INT32_MIN, INT32_MAX));
    EXPECT_FALSE(IsIntInRange("21", -20, 20));

    EXPECT_TRUE(IsUIntInRange("4294967295", 0, UINT32_MAX));
    EXPECT_FALSE(IsUIntInRange("4294967296", 0, UINT32_MAX));
    EXPECT_FALSE(IsUIntInRange("-1", 0, UINT32_MAX));

    EXPECT_TRUE(IsDoubleInRange("1.5e", 0, 2));
    EXPECT_TRUE(IsDoubleInRange(".5", 0, 2));
    EXPECT_TRUE(IsDoubleInRange(" 1.5D0 ", 0, 2));
    EXPECT_TRUE(IsDoubleInRange("-+1", -2, 0));
    EXPECT_FALSE(IsDoubleInRange(".", 0, 2));
    EXPECT_FALSE(IsDoubleInRange("1.5x", 0, 2));
    EXPECT_FALSE(IsDoubleInRange("3", 0, 2));
}

} // namespace
} // namespace pelreg
