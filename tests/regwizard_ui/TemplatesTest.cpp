// The built-in templates hold every dialog the flow can reach, and a damaged template file is
// refused with the line that is wrong.
#include "regwizard/ui/Templates.h"

#include <gtest/gtest.h>

namespace pelreg::ui {
namespace {

TEST(Templates, EveryReachableDialogIsBuiltIn) {
    const TemplateSet& set = WizardTemplates();
    for (int id : {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5011, 5012, 5013, 5016, 5017, 5018, 5022, 5029,
                   5032, 5033, 5036, 5037, 30722}) {
        const DialogTemplate* dialog = set.Find(id);
        ASSERT_NE(dialog, nullptr) << id;
        EXPECT_FALSE(dialog->caption.empty()) << id;
        EXPECT_FALSE(dialog->controls.empty()) << id;
        for (const ControlTemplate& control : dialog->controls) {
            EXPECT_LE(control.x + control.width, dialog->width) << id << " control " << control.id;
            EXPECT_LE(control.y + control.height, dialog->height + (IsClass(control, "ComboBox") ? 120 : 0))
                << id << " control " << control.id;
        }
    }
    EXPECT_EQ(set.Find(5000)->controls.size(), 18u);
    EXPECT_EQ(set.Find(5005)->fontPoints, 8);
    EXPECT_EQ(set.Find(5033)->fontPoints, 10);
}

TEST(Templates, MethodTablesHoldTheDialogOfEachMethodsNumber) {
    using Table = std::array<uint32_t, 4>;
    const struct {
        const char* name;
        Table table;
    } cases[] = {
        {"MethodMenu", {0, 0, 5016, 5000}},   {"Congratulations", {0, 0, 5029, 5003}},
        {"CallFailed", {0, 0, 5018, 5006}},   {"NoModem", {0, 0, 5017, 5008}},
        {"NoSuchTable", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WizardTemplates().MethodTable(c.name), c.table) << c.name;
}

TEST(Templates, ParsesQuotesEscapesAndStyles) {
    TemplateSet set;
    std::string error;
    ASSERT_TRUE(set.Parse("DIALOG 7, 0, 0, 100, 50\nCAPTION \"Say \"\"hi\"\"\"\nBEGIN\n"
                          "  CONTROL \"a\\nb \\\"c\\\"\", -1, \"Static\", SS_RIGHT | 0x80, 1, 2, 3, 4 ; note\nEND\n",
                          &error))
        << error;
    const DialogTemplate* dialog = set.Find(7);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Say \"hi\"");
    ASSERT_EQ(dialog->controls.size(), 1u);
    EXPECT_EQ(dialog->controls[0].text, "a\nb \"c\"");
    EXPECT_EQ(dialog->controls[0].style, 0x82u);
    EXPECT_EQ(dialog->controls[0].height, 4);
}

TEST(Templates, RefusesDamagedFilesNamingTheLine) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"DIALOG 1, 0, 0, 10\n", "line 1"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nCONTROL \"x, 1, \"Static\", 0, 0, 0, 1, 1\nEND\n", "line 3"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nCONTROL \"x\", 1, \"Static\", WS_NOPE, 0, 0, 1, 1\nEND\n", "line 3"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nCONTROL \"x\", 1, \"Static\", 0, 0, 0, -1, 1\nEND\n", "line 3"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nCONTROL \"x\", 1, \"Static\", 0, 0, 0, 99999, 1\nEND\n", "line 3"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\n", "line"},
        {"CONTROL \"x\", 1, \"Static\", 0, 0, 0, 1, 1\n", "line 1"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nEND\nDIALOG 1, 0, 0, 10, 10\nBEGIN\nEND\n", "line 4"},
        {"TABLE T, 1, 2, 3\n", "line 1"},
        {"DIALOG 1, 0, 0, 10, 10 extra\n", "line 1"},
        {"WHATEVER\n", "line 1"},
    };
    for (const Case& c : cases) {
        TemplateSet set;
        std::string error;
        EXPECT_FALSE(set.Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(set.Ids().empty()) << c.text;
    }
    TemplateSet set;
    std::string manyControls = "DIALOG 1, 0, 0, 10, 10\nBEGIN\n";
    for (size_t i = 0; i <= TemplateSet::kMaxControls; ++i)
        manyControls += "CONTROL \"\", 1, \"Static\", 0, 0, 0, 1, 1\n";
    EXPECT_FALSE(set.Parse(manyControls + "END\n", nullptr));
}

TEST(Templates, DialogUnitsFollowTheFont) {
    DialogTemplate dialog;
    const BaseUnits units = MeasureBaseUnits(TemplateFont(dialog));
    EXPECT_GE(units.x, 4);
    EXPECT_LE(units.x, 8);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 16);
    const gdi::Rect rect = DialogUnitsToPixels({6, 13}, 4, 8, 40, 16);
    EXPECT_EQ(rect.left, 6);
    EXPECT_EQ(rect.top, 13);
    EXPECT_EQ(rect.Width(), 60);
    EXPECT_EQ(rect.Height(), 26);
}

} // namespace
} // namespace pelreg::ui
