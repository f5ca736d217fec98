// Every static text of every dialog fits its rectangle with the dialog's font, measured the way the
// text is drawn. With PELREG_SCREENSHOT_DIR set, each dialog is also photographed from the display
// (docs/regwizard/ holds the pictures).
#include "DialogTestSupport.h"

#include <memory>

namespace pelreg::ui::test {
namespace {

std::unique_ptr<CBaseDlg> MakeDialog(int id) {
    switch (id) {
    case 5013:
        return std::make_unique<CRegBonusDlg>(nullptr);
    case 5036:
        return std::make_unique<CWhereRUDlg>(nullptr);
    case 5012:
        return std::make_unique<CByPhoneDlg>(nullptr);
    case 5022:
        return std::make_unique<CRequiredDlg>(
            nullptr, "First Name     Last/Surname     \n\nAddress     \n\nCity/Town     State/Province     \n\nZip/Postal Code     ");
    case 5032:
        return std::make_unique<CPhoneNumDlg>();
    case 5004:
        return std::make_unique<CRegInfoDlg>(-1, nullptr);
    case 5001:
        return std::make_unique<CByMailDlg>(nullptr);
    case 5005:
        return std::make_unique<CDialOptsDlg>(nullptr);
    default:
        return std::make_unique<CNoticeDlg>(static_cast<uint32_t>(id), nullptr);
    }
}

constexpr int kDialogs[] = {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5011, 5012, 5013,
                            5016, 5017, 5018, 5022, 5029, 5032, 5033, 5036, 5037, 30722};

TEST_F(DialogTest, EveryStaticTextFitsItsRectangle) {
    ChooseCountry(1222);
    WriteOwnerFile("[CustomerInformation]\nFirstName=Ann\n");
    const char* shots = std::getenv("PELREG_SCREENSHOT_DIR");
    for (int id : kDialogs) {
        std::unique_ptr<CBaseDlg> dialog = MakeDialog(id);
        int measured = 0;
        Script script({{dialog->DialogId(), [&](wxDialog& d) {
                            for (CPropCtl* text : Base(d).TextStatics()) {
                                ++measured;
                                EXPECT_LE(text->NeededHeight(), text->GetClientSize().y)
                                    << "dialog " << id << ": \"" << text->Text() << "\" in " << text->GetClientSize().x << "x"
                                    << text->GetClientSize().y;
                                EXPECT_EQ(text->Text().find('@'), std::string::npos) << "dialog " << id << ": " << text->Text();
                            }
                            if (!shots) {
                                Base(d).EndDialog(2);
                                return;
                            }
                            // Give the display time to paint before the picture is taken.
                            Soon(
                                [&d, id, shots] {
                                    const wxRect r = d.GetScreenRect();
                                    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                                                                std::to_string(r.y) + " +repage " + shots + "/dialog-" +
                                                                std::to_string(id) + ".png";
                                    EXPECT_EQ(std::system(command.c_str()), 0) << command;
                                    Base(d).EndDialog(2);
                                },
                                400);
                        }}});
        dialog->DoModal();
        EXPECT_TRUE(script.Finished()) << id;
        EXPECT_GT(measured, 0) << id;
    }
}

} // namespace
} // namespace pelreg::ui::test
