// The real dialogs driven through a modal-dialog hook: the road of a run, the owner's details with
// their checks, the dialing options preview and the host notifications.
#include "DialogTestSupport.h"

#include "regwizard/PelregError.h"

#include <wx/frame.h>
#include <wx/stattext.h>

#include <dlfcn.h>

namespace pelreg::ui::test {
namespace {

using Pairs = std::vector<std::pair<int32_t, uint32_t>>;

TEST_F(DialogTest, RegisterLaterFromTheMenuEndsTheRunUnregistered) {
    Script script({
        {5013, [](wxDialog& d) { Press(d, 1000); }},
        {5036, [](wxDialog& d) { SelectCountry(d, "United States"); Press(d, 1); }},
        {5000, [](wxDialog& d) { Press(d, 1002); }},
        {5002, [](wxDialog& d) { Press(d, 1); }},
    });
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(OpenCloseNotes(), (Pairs{{1, 5013}, {2, 5013}, {1, 5036}, {2, 5036}, {1, 5000}, {1, 5002}, {2, 5002}, {2, 5000}}));
    for (const Note& note : Notes()) {
        EXPECT_GE(note.code, 1);
        EXPECT_LE(note.code, 4);
        EXPECT_NE(note.window, nullptr);
        EXPECT_EQ(note.data, 0u);
    }
    EXPECT_EQ(PelregApp().GetCountry(), nullptr);
    EXPECT_EQ(Owner("CustomerInformation", "CallingFrom"), "1222");
}

TEST_F(DialogTest, CancelledLaterKeepsTheMenuAndThePhoneNoticeShowsTheProductCode) {
    std::string phoneText;
    Script script({
        {5013, [](wxDialog& d) { Press(d, 1000); }},
        {5036, [](wxDialog& d) { SelectCountry(d, "Canada"); Press(d, 1); }},
        {5000, [](wxDialog& d) { Press(d, 1002); }},
        {5002, [](wxDialog& d) {
             wxWindow* menu = d.GetParent();
             Press(d, 2);
             Later(*static_cast<wxDialog*>(menu), [menu] { Press(*static_cast<wxDialog*>(menu), 1004); });
         }},
        {5012, [&](wxDialog& d) {
             phoneText = Base(d).GetControlText(1025);
             Press(d, 1);
         }},
    });
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(phoneText, "Call 1-800-555-0153 and provide the operator with your Product Code Number: CR3-1944");
}

TEST_F(DialogTest, CountryWithoutTelephoneGetsTheShortMenu) {
    Script script({
        {5013, [](wxDialog& d) { Press(d, 1000); }},
        {5036, [](wxDialog& d) { SelectCountry(d, "Germany"); Press(d, 1); }},
        {5016, [](wxDialog& d) {
             EXPECT_EQ(d.GetTitle(), "Tavik Registration");
             EXPECT_EQ(Base(d).GetControl(1004), nullptr);
             Press(d, 2);
         }},
    });
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
    EXPECT_TRUE(script.Finished());
}

TEST_F(DialogTest, CountryWithoutRegistrationIsRefusedAndTheListStaysOpen) {
    std::string message;
    Script script({
        {5013, [](wxDialog& d) { Press(d, 1000); }},
        {5036, [](wxDialog& d) {
             SelectCountry(d, "Antarctica");
             Press(d, 1);
             Later(d, [&d] { Press(d, 2); });
         }},
        {0, [&](wxDialog& d) {
             message = dynamic_cast<WizardMessageBox&>(d).Text();
             d.EndModal(wxID_OK);
         }},
    });
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(message, "Registration from Antarctica is not currently available");
    // CallingFrom is written before the country is checked, so the refused choice comes back.
    EXPECT_EQ(Owner("CustomerInformation", "CallingFrom"), "1672");
}

TEST_F(DialogTest, CancelOnTheFirstScreenWritesNothing) {
    Script script({{5013, [](wxDialog& d) { Press(d, 2); }}});
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), nullptr, configPath_.c_str(), &RecordNote), 3);
    EXPECT_FALSE(std::filesystem::exists(OwnerFile()));
    EXPECT_EQ(OpenCloseNotes(), (Pairs{{1, 5013}, {2, 5013}}));
}

TEST_F(DialogTest, AHostGtkWindowOwnsTheFirstScreenAndAStrayHandleIsIgnored) {
    using TransientFn = void* (*)(void*);
    auto transientFor = reinterpret_cast<TransientFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_transient_for"));
    ASSERT_NE(transientFor, nullptr);
    wxFrame* host = new wxFrame(nullptr, wxID_ANY, "host");
    host->Show();
    void* owner = nullptr;
    int stray = 42;
    Script script({
        {5013, [&](wxDialog& d) {
             owner = transientFor(d.GetHandle());
             Press(d, 2);
         }},
        {5013, [&](wxDialog& d) {
             owner = transientFor(d.GetHandle());
             Press(d, 2);
         }},
    });
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), host->GetHandle(), configPath_.c_str(), &RecordNote), 3);
    EXPECT_EQ(owner, host->GetHandle());
    EXPECT_EQ(RunRegister(PelregApp(), CurrentWizardUi(), &stray, configPath_.c_str(), &RecordNote), 3);
    EXPECT_NE(owner, static_cast<void*>(&stray));
    EXPECT_TRUE(script.Finished());
    host->Destroy();
}

TEST_F(DialogTest, OkWithoutACountryAsksForOne) {
    std::string message;
    Script script({
        {5036, [](wxDialog& d) {
             Press(d, 1);
             Later(d, [&d] { Press(d, 2); });
         }},
        {0, [&](wxDialog& d) {
             message = dynamic_cast<WizardMessageBox&>(d).Text();
             d.EndModal(wxID_OK);
         }},
    });
    CWhereRUDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.TakeCountry(), nullptr);
    EXPECT_EQ(message, "Can't get registration parameters for selected country.");
}

TEST_F(DialogTest, NoticesFollowTheMethodsOfTheCountry) {
    struct Case {
        uint16_t country;
        uint32_t menu, congratulations, callFailed, noModem;
    } cases[] = {{1049, 5016, 5029, 5018, 5017}, {1222, 5000, 5003, 5006, 5008}};
    for (const Case& c : cases) {
        ChooseCountry(c.country);
        EXPECT_EQ(CRegisterDlg(nullptr).DialogId(), c.menu);
        EXPECT_EQ(CCongratsDlg(nullptr).DialogId(), c.congratulations);
        EXPECT_EQ(CCallFailDlg(nullptr).DialogId(), c.callFailed);
        EXPECT_EQ(CNoModemDlg(nullptr).DialogId(), c.noModem);
    }
    PelregApp().SetCountry(nullptr);
    PelregApp().ComputeMethods();
    EXPECT_THROW(CRegisterDlg(nullptr), PelregError);
}

struct MissingCase {
    const char* first;
    const char* last;
    const char* address;
    const char* city;
    const char* state;
    const char* zip;
    const char* list;
    int focus;
};

TEST_F(DialogTest, MissingFieldsAreListedAndTheFocusGoesToTheFirst) {
    ChooseCountry(1222);
    const MissingCase cases[] = {
        {"  ", "Smith", "1 Main St", "", "XX", "55501", "First Name     \n\nCity/Town     ", 1005},
        {"Ann", "Smith", "1 Main St", "Town", "XX", "", "Zip/Postal Code     ", 1013},
        {"Ann", "", "", "Town", "", "1", "Last/Surname     \n\nAddress     \n\nState/Province     ", 1006},
    };
    for (const MissingCase& c : cases) {
        std::string list;
        int focus = -1;
        Script script({
            {5004, [&](wxDialog& d) {
                 Type(d, 1005, c.first);
                 Type(d, 1006, c.last);
                 Type(d, 1009, c.address);
                 Type(d, 1011, c.city);
                 Type(d, 1012, c.state);
                 Type(d, 1013, c.zip);
                 Press(d, 1);
             }},
            {5022, [&](wxDialog& d) {
                 list = Base(d).GetControlText(1026);
                 wxDialog* info = static_cast<wxDialog*>(d.GetParent());
                 Press(d, 1);
                 Later(*info, [&, info] {
                     focus = FocusedControl(*info);
                     EXPECT_EQ(Edit(*info, 1005).GetValue(), wxString(c.first).Trim().Trim(false)); // trimmed in place
                     Press(*info, 2);
                 });
             }},
        });
        CRegInfoDlg dialog(-1, nullptr);
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(focus, c.focus) << c.list;
        EXPECT_FALSE(std::filesystem::exists(OwnerFile())) << "Cancel writes nothing";
    }
}

struct PhoneCase {
    uint16_t country;
    const char* countryName;
    const char* typed;
    bool accepted;
    const char* stored;
};

TEST_F(DialogTest, TenDigitPhoneRuleForTheNorthAmericanCountries) {
    const PhoneCase cases[] = {
        {1222, "United States", "(123) 555-6789", true, "123 555-6789"},
        {1038, "Canada", " 123.555.6789 ", true, "123 555-6789"},
        {1222, "United States", "", true, ""},
        {1049, "Germany", "069 12", true, "069 12"},
        {1038, "Canada", "555-1234", false, nullptr},
        {1222, "United States", "1 (123) 555-6789", false, nullptr},
    };
    for (const PhoneCase& c : cases) {
        ChooseCountry(c.country);
        std::filesystem::remove(OwnerFile());
        Notes().clear();
        int focus = -1;
        bool allSelected = false;
        std::vector<Step> steps = {{5004, [&](wxDialog& d) {
                                        Type(d, 1005, "Ann");
                                        Type(d, 1006, "Smith");
                                        Type(d, 1009, "1 Main St");
                                        Type(d, 1011, "Town");
                                        Type(d, 1012, "XX");
                                        Type(d, 1013, "55501");
                                        Type(d, 1014, c.typed);
                                        SelectCountry(d, c.countryName);
                                        Press(d, 1);
                                    }}};
        if (!c.accepted)
            steps.push_back({0xFFFFFFFFu, [&](wxDialog& d) {
                                 wxDialog* info = static_cast<wxDialog*>(wxTheApp->GetTopWindow());
                                 Press(d, 1);
                                 for (wxWindow* w : wxTopLevelWindows)
                                     if (auto* reg = dynamic_cast<CRegInfoDlg*>(w))
                                         info = reg;
                                 Later(*info, [&, info] {
                                     focus = FocusedControl(*info);
                                     long from = 0;
                                     long to = 0;
                                     Edit(*info, 1014).GetSelection(&from, &to);
                                     allSelected = from == 0 && to == static_cast<long>(Edit(*info, 1014).GetValue().size());
                                     Press(*info, 2);
                                 });
                             }});
        Script script(steps);
        CRegInfoDlg dialog(-1, nullptr);
        const int result = dialog.DoModal();
        EXPECT_TRUE(script.Finished()) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(result, 1) << c.typed;
            EXPECT_EQ(Owner("CustomerInformation", "Phone"), c.stored) << c.typed;
            EXPECT_EQ(Owner("CustomerInformation", "Country"), std::to_string(c.country));
            EXPECT_EQ(Owner("CustomerInformation", "Title"), "");
        } else {
            EXPECT_EQ(result, 2) << c.typed;
            EXPECT_EQ(focus, 1014) << c.typed;
            EXPECT_TRUE(allSelected) << c.typed;
            EXPECT_FALSE(std::filesystem::exists(OwnerFile()));
            // The Phone Number notice is built without a parent and the host hears it as -1.
            const Pairs notes = OpenCloseNotes();
            EXPECT_NE(std::find(notes.begin(), notes.end(), std::make_pair(1, 0xFFFFFFFFu)), notes.end());
        }
    }
}

TEST_F(DialogTest, SavedDetailsComeBackAndTheSavedCountryWins) {
    ChooseCountry(1222);
    WriteOwnerFile("[CustomerInformation]\nFirstName=Ann\nLastName=Smith\nCountry=1038\nPhone=123 555-6789\n");
    Script script({{5004, [](wxDialog& d) {
                        EXPECT_EQ(Edit(d, 1005).GetValue(), "Ann");
                        EXPECT_EQ(Edit(d, 1014).GetValue(), "123 555-6789");
                        auto* list = dynamic_cast<wxChoice*>(Base(d).GetControl(1028));
                        EXPECT_EQ(list->GetStringSelection(), "Canada");
                        Press(d, 2);
                    }}});
    const std::string before = OwnerText();
    CRegInfoDlg dialog(-1, nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(OwnerText(), before);
}

struct DialCase {
    uint16_t country;
    const char* prefix;
    bool tick;
    const char* preview;
    bool boxEnabled;
};

TEST_F(DialogTest, DialingOptionsPreviewFollowsTheScreen) {
    const DialCase cases[] = {
        {1222, "9", true, "9,1-800-555-0142", true},
        {1222, "9,", true, "9,1-800-555-0142", true},
        {1222, "", false, "800-555-0142", true},
        {1222, "8,,", false, "8,,800-555-0142", true},
        {1044, "9", true, "9,001-212-555-0160", false}, // the country does not dial one: never "1-"
    };
    for (const DialCase& c : cases) {
        ChooseCountry(c.country);
        std::string preview;
        bool enabled = false;
        Script script({{5005, [&](wxDialog& d) {
                            // An owner file without DialingOptions: empty prefix, box ticked.
                            EXPECT_EQ(Edit(d, 1016).GetValue(), "");
                            auto* box = dynamic_cast<wxCheckBox*>(Base(d).GetControl(1017));
                            EXPECT_TRUE(box->GetValue());
                            enabled = box->IsEnabled();
                            Type(d, 1016, c.prefix);
                            box->SetValue(c.tick);
                            wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
                            click.SetEventObject(box);
                            click.SetInt(c.tick);
                            box->ProcessWindowEvent(click);
                            preview = dynamic_cast<CDialOptsDlg&>(d).Preview();
                            Press(d, 2);
                        }}});
        CDialOptsDlg dialog(nullptr);
        dialog.DoModal();
        EXPECT_EQ(preview, c.preview) << c.prefix;
        EXPECT_EQ(enabled, c.boxEnabled);
        EXPECT_FALSE(std::filesystem::exists(OwnerFile())) << "Cancel writes nothing";
    }
}

TEST_F(DialogTest, DialingOptionsOkSavesBothSettings) {
    ChooseCountry(1222);
    WriteOwnerFile("[DialingOptions]\nPrefix=7\nDialOne=1\n");
    Script script({{5005, [](wxDialog& d) {
                        EXPECT_EQ(Edit(d, 1016).GetValue(), "7");
                        EXPECT_EQ(dynamic_cast<CDialOptsDlg&>(d).Preview(), "7,1-800-555-0142");
                        Type(d, 1016, "9");
                        dynamic_cast<wxCheckBox*>(Base(d).GetControl(1017))->SetValue(false);
                        Press(d, 1);
                    }}});
    CDialOptsDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(Owner("DialingOptions", "Prefix"), "9");
    EXPECT_EQ(Owner("DialingOptions", "DialOne"), "0");
    // The dial string of the send step now uses the new settings.
    EXPECT_EQ(PelregApp().BuildDialNumber(*PelregApp().GetCountry(), PelregApp().GetCountry()->modem, true), "9,800-555-0142");
}

TEST_F(DialogTest, DialingOptionsThatCannotBeSavedAreTold) {
    ChooseCountry(1222);
    WriteOwnerFile("[DialingOptions]\nPrefix=7\n" + std::string(CIniFile::kMaxFileBytes, ';'));
    std::string message;
    Script script({{5005, [](wxDialog& d) {
                        Type(d, 1016, "9");
                        Press(d, 1);
                    }},
                   {0, [&](wxDialog& d) {
                        message = dynamic_cast<WizardMessageBox&>(d).Text();
                        d.EndModal(wxID_OK);
                    }}});
    CDialOptsDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(message.find("Your dialing options could not be saved on this computer."), 0u) << message;
    EXPECT_NE(message.find(OwnerFile() + " cannot be written: the file is larger than"), std::string::npos) << message;
}

TEST_F(DialogTest, HelpRequestsFollowTheHitTest) {
    ChooseCountry(1222);
    struct Hit {
        uint32_t edit;
        uint32_t label;
        uint32_t empty;
        uint32_t outside;
    } hit{};
    Script script({{5004, [&](wxDialog& d) {
                        CBaseDlg& dialog = Base(d);
                        hit.edit = dialog.HelpHitTest(dialog.GetControl(1005)->GetRect().GetPosition() + wxPoint(2, 2));
                        for (CPropCtl* text : dialog.TextStatics())
                            if (text->Text() == "&First Name")
                                hit.label = dialog.HelpHitTest(text->GetRect().GetPosition() + wxPoint(1, 1));
                        hit.empty = dialog.HelpHitTest(wxPoint(2, d.GetClientSize().y - 2));
                        hit.outside = dialog.HelpHitTest(wxPoint(-3, 5));
                        dialog.RequestHelp(dialog.GetControl(1014)->GetRect().GetPosition() + wxPoint(2, 2));
                        Press(d, 2);
                    }}});
    CRegInfoDlg dialog(-1, nullptr);
    dialog.DoModal();
    EXPECT_EQ(hit.edit, 1005u);
    EXPECT_EQ(hit.label, 5004u + 0x20000u);
    EXPECT_EQ(hit.empty, 5004u + 0x20000u);
    EXPECT_EQ(hit.outside, 0u);
    EXPECT_NE(std::find(Notes().begin(), Notes().end(), Note{5, nullptr, kHelpContextCommand, 1014}), Notes().end());
}

TEST_F(DialogTest, ActivationIsReportedBothWays) {
    Script script({{5002, [](wxDialog& d) {
                        wxActivateEvent on(wxEVT_ACTIVATE, true, d.GetId(), wxActivateEvent::Reason_Mouse);
                        on.SetEventObject(&d);
                        d.ProcessWindowEvent(on);
                        wxActivateEvent off(wxEVT_ACTIVATE, false, d.GetId());
                        off.SetEventObject(&d);
                        d.ProcessWindowEvent(off);
                        Press(d, 1);
                    }}});
    CLaterDlg dialog(nullptr);
    dialog.DoModal();
    std::vector<int32_t> codes;
    for (const Note& note : Notes())
        if (note.id == 5002)
            codes.push_back(note.code);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), 1);
    EXPECT_EQ(codes.back(), 2);
    // Whatever the window manager adds, the forced pair arrives in order.
    auto on = std::find(codes.begin(), codes.end(), 3);
    ASSERT_NE(on, codes.end());
    EXPECT_NE(std::find(on, codes.end(), 4), codes.end());
}

TEST_F(DialogTest, EnterMovesToTheNextFieldInsteadOfClosing) {
    ChooseCountry(1222);
    std::vector<std::pair<int, int>> moves;
    bool stillOpen = false;
    Script script({{5004, [&](wxDialog& d) {
                        CBaseDlg& dialog = Base(d);
                        for (int id : {1005, 1012, 1013, 1028, 1014, 1008}) {
                            wxWindow* next = dialog.NextDialogControl(dialog.GetControl(id));
                            moves.emplace_back(id, next ? dialog.ControlTemplateId(next) : 0);
                            wxKeyEvent key(wxEVT_CHAR_HOOK);
                            key.m_keyCode = WXK_RETURN;
                            key.SetEventObject(dialog.GetControl(id));
                            d.ProcessWindowEvent(key);
                        }
                        stillOpen = d.IsModal();
                        Press(d, 2);
                    }}});
    CRegInfoDlg dialog(-1, nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(stillOpen); // Enter in a field never pressed OK
    // Tab order of the template, the country list included; after the last field comes OK.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1005, 1006}, {1012, 1013}, {1013, 1028}, {1028, 1014}, {1014, 1008}, {1008, 1}}));
}

// The wizard's own messages look like its dialogs (grey, black text, the dialogs' font), not like
// the desktop theme.
TEST_F(DialogTest, MessagesHaveTheLookOfTheWizardsDialogs) {
    ChooseCountry(1222);
    struct Look {
        wxColour background, text, label;
        wxFont font, labelFont;
    } dialogLook, messageLook;
    Script script({{5002, [&](wxDialog& d) {
                        dialogLook.background = d.GetBackgroundColour();
                        dialogLook.text = d.GetForegroundColour();
                        dialogLook.font = d.GetFont();
                        Press(d, 2);
                    }},
                   {0, [&](wxDialog& d) {
                        messageLook.background = d.GetBackgroundColour();
                        messageLook.text = d.GetForegroundColour();
                        messageLook.font = d.GetFont();
                        for (wxWindow* child : d.GetChildren())
                            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                                messageLook.label = label->GetForegroundColour();
                                messageLook.labelFont = label->GetFont();
                            }
                        PhotographThen(d, "message-owner-file", [&d] { d.EndModal(wxID_OK); });
                    }}});
    CLaterDlg(nullptr).DoModal();
    // A write refused by the settings reader gives the message its reason.
    WriteOwnerFile("[CustomerInformation]\n" + std::string(CIniFile::kMaxFileBytes, ';'));
    ASSERT_FALSE(PelregApp().OwnerIni().WriteString("CustomerInformation", "FirstName", "Ann"));
    ShowWizardMessage(OwnerFileProblem(PelregApp(), "Your details could not be saved on this computer.",
                                       "This registration uses them as you entered them, but you will have to enter "
                                       "them again next time."),
                      nullptr);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(dialogLook.background, wxColour(192, 192, 192));
    EXPECT_EQ(messageLook.background, dialogLook.background);
    EXPECT_EQ(messageLook.text, dialogLook.text);
    EXPECT_EQ(messageLook.label, dialogLook.text);
    EXPECT_TRUE(messageLook.font == dialogLook.font) << messageLook.font.GetNativeFontInfoDesc() << " / "
                                                     << dialogLook.font.GetNativeFontInfoDesc();
    EXPECT_TRUE(messageLook.labelFont == dialogLook.font);
}

TEST(TokenList, CutsTrimsAndSkipsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"Tavik Registration|P.O. Box 555|Springfield", {"Tavik Registration", "P.O. Box 555", "Springfield"}},
        {"|  a \t|| b|", {"a", "b"}},
        {"   ", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::vector<std::string>>(CTokenList(c.text, '|')), c.pieces) << (c.text ? c.text : "null");
}

} // namespace
} // namespace pelreg::ui::test
