// Every static text of every dialog fits its rectangle with the dialog's font, measured the way the
// text is drawn. With PELREG_SCREENSHOT_DIR set, each dialog is also photographed from the display
// (docs/regwizard/ holds the pictures).
#include "DialogTestSupport.h"

#include "regwizard/ui/SysInfoDlg.h"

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
    case 5037:
        return std::make_unique<CSysInfoDlg>(nullptr);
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

namespace pelreg::ui::test {
namespace {

TEST_F(DialogTest, TemplateControlsBecomeTheWizardsControls) {
    ChooseCountry(1222);
    struct Seen {
        bool statusColoured = false;
        gdi::Colour statusText = 0, statusBackground = 0;
        std::string statusShown;
        int bluePixels = 0;
        bool plainColoured = true;
        bool barShown = true;
        wxSize picture;
        wxPoint pictureCentre, templateCentre;
    } seen;
    auto search = std::make_unique<CNoticeDlg>(5007, nullptr);
    auto send = std::make_unique<CNoticeDlg>(5011, nullptr);
    auto first = std::make_unique<CRegBonusDlg>(nullptr);
    Script script({
        {5007, [&](wxDialog& d) {
             auto* status = dynamic_cast<CPropCtl*>(Base(d).GetControl(1020));
             ASSERT_NE(status, nullptr);
             seen.statusColoured = status->IsColoured();
             seen.statusText = status->TextColour();
             seen.statusBackground = status->BackgroundColour();
             seen.statusShown = status->Text();
             cairo_surface_t* image = status->RenderImage();
             for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
                 for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
                 {
                     // Antialiased letters: count the clearly blue pixels.
                     const gdi::Colour c = PixelAt(image, x, y);
                     seen.bluePixels += gdi::BlueOf(c) > gdi::RedOf(c) + 80 && gdi::BlueOf(c) > gdi::GreenOf(c) + 80;
                 }
             cairo_surface_destroy(image);
             Press(d, 2);
         }},
        {5011, [&](wxDialog& d) {
             seen.barShown = Base(d).GetControl(1022)->IsShown();
             Press(d, 2);
         }},
        {5013, [&](wxDialog& d) {
             for (CPropCtl* text : Base(d).TextStatics())
                 seen.plainColoured = seen.plainColoured && text->IsColoured();
             wxWindow* picture = Base(d).GetControl(1003);
             seen.picture = picture->GetClientSize();
             const wxRect r = picture->GetRect();
             seen.pictureCentre = {r.x + r.width / 2, r.y + r.height / 2};
             const DialogTemplate* t = WizardTemplates().Find(5013);
             for (const ControlTemplate& c : t->controls)
                 if (c.id == 1003) {
                     const gdi::Rect p = DialogUnitsToPixels(MeasureBaseUnits(TemplateFont(*t)), c.x, c.y, c.width, c.height);
                     seen.templateCentre = {p.left + p.Width() / 2, p.top + p.Height() / 2};
                 }
             Press(d, 2);
         }},
    });
    search->DoModal();
    send->DoModal();
    first->DoModal();
    EXPECT_TRUE(script.Finished());
    // "Searching...\n|blue|white": the text before the bar, blue on white.
    EXPECT_TRUE(seen.statusColoured);
    EXPECT_EQ(seen.statusText, gdi::Rgb(0, 0, 255));
    EXPECT_EQ(seen.statusBackground, gdi::Rgb(255, 255, 255));
    EXPECT_EQ(seen.statusShown, "Searching...\n");
    EXPECT_GT(seen.bluePixels, 10);
    EXPECT_TRUE(seen.plainColoured); // every text of the first screen carries its colours
    EXPECT_FALSE(seen.barShown);     // the send step shows the bar when there is progress
    // The picture control takes the picture's size about its template centre.
    EXPECT_EQ(seen.picture, wxSize(80, 80));
    EXPECT_LE(std::abs(seen.pictureCentre.x - seen.templateCentre.x), 1);
    EXPECT_LE(std::abs(seen.pictureCentre.y - seen.templateCentre.y), 1);
}

TEST_F(DialogTest, PlainStaticsOnlyGetTheirMacrosExpanded) {
    bool coloured = true;
    std::string text;
    Script script({{5022, [&](wxDialog& d) {
                        for (CPropCtl* t : Base(d).TextStatics())
                            if (t->Text().rfind("Additional", 0) == 0) {
                                coloured = t->IsColoured();
                                text = t->Text();
                            }
                        Press(d, 1);
                    }}});
    CRequiredDlg dialog(nullptr, "");
    dialog.DoModal();
    EXPECT_FALSE(coloured);
    EXPECT_EQ(text, "Additional information is required to register your copy of Tavik. Please make sure the following fields "
                    "are properly filled in and try again.");
}

} // namespace
} // namespace pelreg::ui::test
