#include "regwizard/ui/Dialogs.h"

#include "regwizard/Macros.h"
#include "regwizard/PelregApp.h"
#include "regwizard/PelregError.h"
#include "regwizard/Utility.h"
#include "regwizard/WizardUi.h"
#include "regwizard/ui/ModemFlow.h"
#include "regwizard/ui/WxStartup.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>

namespace pelreg::ui {
namespace {

constexpr const char* kCustomer = "CustomerInformation";
constexpr const char* kDialing = "DialingOptions";

wxString ToWx(const std::string& text) {
    wxString out = wxString::FromUTF8(text);
    if (out.empty() && !text.empty())
        out = wxString(text.c_str(), wxConvISO8859_1);
    return out;
}

std::string FromWx(const wxString& text) { return std::string(text.utf8_str()); }

// The owner's details in the order of CRegInfoDlg::Fields().
constexpr std::string OwnerDetails::*kDetailOfField[] = {
    &OwnerDetails::firstName, &OwnerDetails::lastName, &OwnerDetails::company, &OwnerDetails::address1,
    &OwnerDetails::address2,  &OwnerDetails::city,     &OwnerDetails::state,   &OwnerDetails::zip,
    &OwnerDetails::phone,     &OwnerDetails::email,
};

} // namespace

std::string OwnerFileProblem(const CPelregApp& app, const std::string& what, const std::string& consequence) {
    const CIniFile& owner = app.OwnerIni();
    const std::string& reason = owner.LastError();
    return what + "\n\nThe file " + owner.GetPath() + " cannot be written" + (reason.empty() ? "" : ": " + reason) +
           ".\n\n" + consequence;
}

uint32_t DialogForMethods(std::string_view table) { return PelregApp().PickByMethods(WizardTemplates().MethodTable(table)); }

WizardMessageBox::WizardMessageBox(wxWindow* parent, const std::string& text)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(PelregApp().ApplicationName())), text_(text) {
    // A dialog of our own rather than the desktop's message box, so it looks like the wizard's
    // other dialogs and ends like them.
    ApplyWizardLook(*this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(this, wxID_ANY, ToWx(text));
    label->SetForegroundColour(GetForegroundColour());
    label->SetFont(GetFont());
    // Long messages (a file's path and why it failed) wrap rather than widen the box off the screen.
    label->Wrap(FromDIP(420));
    sizer->Add(label, 0, wxALL, 16);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetFont(GetFont());
    ok->SetDefault();
    sizer->Add(ok, 0, wxALIGN_CENTER | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_OK);
}

void ShowWizardMessage(const std::string& text, wxWindow* parent) {
    WizardMessageBox box(parent, text);
    box.CentreOnParent();
    box.ShowModal();
}

CTokenList::CTokenList(const char* text, char separator) {
    if (!text)
        return;
    std::string_view rest(text);
    while (true) {
        const size_t at = rest.find(separator);
        std::string piece(rest.substr(0, at));
        TrimText(piece, true, true);
        if (!piece.empty())
            push_back(piece);
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + 1);
    }
}

void CEnterEdit::Attach(CBaseDlg& dialog, wxTextCtrl* edit) {
    if (!edit)
        return;
    // The dialog's key hook sees Enter before the edit does and moves the focus on.
    edit->Bind(wxEVT_TEXT_ENTER, [edit](wxCommandEvent&) { edit->Navigate(wxNavigationKeyEvent::IsForward); });
    (void)dialog;
}

void CCountryCombo::FillCountries(uint16_t select) {
    if (!choice_)
        return;
    choice_->Clear();
    countries_.clear();
    struct Context {
        CCountryCombo* combo;
        int selected;
    } context{this, -1};
    PelregApp().FillCountryComboBox(
        [](void* data, const char* name, uint32_t country, int32_t selected) {
            auto* c = static_cast<Context*>(data);
            if (!name || c->combo->countries_.size() >= 1000)
                return;
            c->combo->choice_->Append(ToWx(name));
            c->combo->countries_.push_back(static_cast<uint16_t>(country));
            if (selected)
                c->selected = static_cast<int>(c->combo->countries_.size()) - 1;
        },
        &context, select);
    if (context.selected >= 0)
        choice_->SetSelection(context.selected);
}

uint16_t CCountryCombo::GetSelectedCountry() const {
    if (!choice_)
        return 0;
    const int selection = choice_->GetSelection();
    if (selection < 0 || static_cast<size_t>(selection) >= countries_.size())
        return 0;
    return countries_[static_cast<size_t>(selection)];
}

bool CRegBonusDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    return true;
}

void CRegBonusDlg::OnCommand(int id) {
    if (id == 1000)
        EndDialog(kResultRegisterNow);
    else
        CBaseDlg::OnCommand(id);
}

bool CWhereRUDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    combo_.Attach(dynamic_cast<wxChoice*>(GetControl(1028)));
    combo_.FillCountries(static_cast<uint16_t>(App().OwnerIni().GetInt(kCustomer, "CallingFrom", 0)));
    CommonFinish();
    return true;
}

bool CWhereRUDlg::SaveData() {
    country_.reset();
    const uint16_t country = combo_.GetSelectedCountry();
    if (country != 0) {
        App().OwnerIni().WriteInt(kCustomer, "CallingFrom", country);
        country_ = std::make_unique<CountryData>();
        if (App().GetInternationalData(country, *country_) == 0)
            country_.reset();
        if (country_ && (country_->modem.number[0] == '\0' || country_->mailAddress[0] == '\0')) {
            std::string name;
            App().GetCountryName(country, name);
            MessageBoxFormat(static_cast<wxWindow*>(this), kMessageBoxOk, 0, StringId{27}, {name});
            country_.reset();
            return false;
        }
    }
    if (!country_) {
        ShowWizardMessage(LoadString(54), this);
        return false;
    }
    return true;
}

CRegisterDlg::CRegisterDlg(wxWindow* parent) : CBaseDlg(DialogForMethods("MethodMenu"), parent) {}

bool CRegisterDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    return true;
}

void CRegisterDlg::OnCommand(int id) {
    switch (id) {
    case 1000:
        if (RunModemFlow(this))
            EndDialog(kResultOk);
        break;
    case 1004:
        if (CByPhoneDlg(this).DoModal() == kResultOk)
            EndDialog(kResultOk);
        break;
    case 1001:
        if (CByMailDlg(this).DoModal() == kResultOk)
            EndDialog(kResultOk);
        break;
    case 1002:
        if (CLaterDlg(this).DoModal() == kResultOk)
            EndDialog(kResultOk);
        break;
    default:
        CBaseDlg::OnCommand(id);
    }
}

bool CNoticeDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    return true;
}

bool CByPhoneDlg::OnInitDialog() {
    CNoticeDlg::OnInitDialog();
    const std::string code = App().BuildProductCode();
    if (!code.empty()) {
        std::string text = GetControlText(1025);
        InsertProductCode(text, code);
        SetControlText(1025, text);
    }
    return true;
}

bool CRequiredDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    if (!missing_.empty())
        SetControlText(1026, missing_);
    CommonFinish();
    return true;
}

bool CDialOptsDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CommonFinish();
    auto* prefix = dynamic_cast<wxTextCtrl*>(GetControl(1016));
    auto* dialOne = dynamic_cast<wxCheckBox*>(GetControl(1017));
    if (prefix) {
        prefix->SetMaxLength(10);
        prefix->ChangeValue(ToWx(App().OwnerIni().GetString(kDialing, "Prefix", "")));
        prefix->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdatePreview(); });
    }
    if (dialOne) {
        dialOne->SetValue(App().OwnerIni().GetInt(kDialing, "DialOne", 1) != 0);
        const CountryData* country = App().GetCountry();
        if (country && country->dialOne == 0)
            dialOne->Disable();
        dialOne->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdatePreview(); });
    }
    UpdatePreview();
    return true;
}

void CDialOptsDlg::UpdatePreview() {
    if (!GetControl(1030))
        return;
    std::string text;
    if (const CountryData* country = App().GetCountry()) {
        auto* prefix = dynamic_cast<wxTextCtrl*>(GetControl(1016));
        auto* dialOne = dynamic_cast<wxCheckBox*>(GetControl(1017));
        text = prefix ? FromWx(prefix->GetValue()) : std::string();
        if (!text.empty() && text.back() != ',')
            text += ',';
        text += country->modem.accessPrefix;
        if (country->modem.dialOneFirst && country->dialOne && dialOne && dialOne->GetValue())
            text += "1-";
        text += country->modem.number;
    }
    SetControlText(1030, text);
}

bool CDialOptsDlg::SaveData() {
    auto* prefix = dynamic_cast<wxTextCtrl*>(GetControl(1016));
    auto* dialOne = dynamic_cast<wxCheckBox*>(GetControl(1017));
    CIniFile& owner = App().OwnerIni();
    const bool saved = owner.WriteString(kDialing, "Prefix", prefix ? FromWx(prefix->GetValue()).c_str() : "") &&
                       owner.WriteInt(kDialing, "DialOne", dialOne && dialOne->GetValue() ? 1 : 0);
    if (!saved)
        ShowWizardMessage(OwnerFileProblem(App(), "Your dialing options could not be saved on this computer.",
                                           "Calls are dialed without the changes."),
                          this);
    return true;
}

const std::vector<CRegInfoDlg::Field>& CRegInfoDlg::Fields() {
    // In the order of the saved section, Title aside.
    static const std::vector<Field> fields = {
        {"FirstName", 1005, 15}, {"LastName", 1006, 20}, {"Company", 1007, 40}, {"Address1", 1009, 30},
        {"Address2", 1010, 30},  {"City", 1011, 20},     {"State", 1012, 15},   {"Zip", 1013, 15},
        {"Phone", 1014, 24},     {"Email", 1008, 255},
    };
    return fields;
}

CRegInfoDlg::CRegInfoDlg(int dialogId, wxWindow* parent) : CBaseDlg(static_cast<uint32_t>(dialogId == -1 ? 5004 : dialogId), parent) {}

void CRegInfoDlg::PresetDetails(const OwnerDetails& details, uint16_t country) {
    details_ = details;
    country_ = country;
    preset_ = true;
}

bool CRegInfoDlg::OnInitDialog() {
    std::vector<std::string> values;
    for (size_t i = 0; i < Fields().size(); ++i)
        values.push_back(preset_ ? details_.*kDetailOfField[i] : App().OwnerIni().GetString(kCustomer, Fields()[i].key, ""));
    int country = preset_ ? country_ : App().OwnerIni().GetInt(kCustomer, "Country", 0);
    if (country == 0 && App().GetCountry())
        country = App().GetCountry()->country;

    CBaseDlg::OnInitDialog();
    for (size_t i = 0; i < Fields().size(); ++i) {
        auto* edit = dynamic_cast<wxTextCtrl*>(GetControl(Fields()[i].control));
        if (!edit)
            continue;
        edit->ChangeValue(ToWx(values[i]));
        edit->SetMaxLength(Fields()[i].maxLength);
        SetEnterMovesNext(edit, true);
        CEnterEdit::Attach(*this, edit);
    }
    CommonFinish();
    combo_.Attach(dynamic_cast<wxChoice*>(GetControl(1028)));
    combo_.FillCountries(static_cast<uint16_t>(country));
    SetEnterMovesNext(combo_.Window(), true);
    if (values[0].empty()) {
        wxWindow* first = GetControl(1005);
        if (first)
            CallAfter([first] { first->SetFocus(); });
        return false;
    }
    // The template's first tab stop (OK, or Print in Register by Mail) takes the focus.
    return true;
}

void CRegInfoDlg::OnCommand(int id) {
    if (id == 1004)
        CDialOptsDlg(this).DoModal();
    else
        CBaseDlg::OnCommand(id);
}

bool ApplyPhoneRule(uint16_t country, std::string& phone) {
    if (country != 1222 && country != 1038)
        return true;
    if (phone.empty())
        return true;
    std::string digits;
    for (char c : phone)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() != 10)
        return false;
    phone = digits.substr(0, 3) + " " + digits.substr(3, 3) + "-" + digits.substr(6);
    return true;
}

int CRegInfoDlg::ShowRequired(const std::string& text) { return CRequiredDlg(this, text).DoModal(); }

void CRegInfoDlg::ShowPhoneFormat() { CPhoneNumDlg().DoModal(); }

bool CRegInfoDlg::SaveData() {
    std::vector<std::string> values;
    for (const Field& field : Fields()) {
        auto* edit = dynamic_cast<wxTextCtrl*>(GetControl(field.control));
        std::string value = edit ? FromWx(edit->GetValue()) : std::string();
        TrimText(value, true, true);
        values.push_back(value);
    }
    const uint16_t country = combo_.GetSelectedCountry();
    std::string countryName;
    App().GetCountryName(country, countryName);
    std::string& phone = values[8];
    const bool phoneAccepted = ApplyPhoneRule(country, phone);
    for (size_t i = 0; i < Fields().size(); ++i)
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetControl(Fields()[i].control)))
            edit->ChangeValue(ToWx(values[i]));

    // Required fields, line by line: first and last name, address, city and state, zip.
    struct Required {
        size_t field;
        uint32_t label;
    };
    static const std::vector<std::vector<Required>> lines = {
        {{0, 7}, {1, 8}}, {{3, 14}}, {{5, 18}, {6, 19}}, {{7, 20}}};
    std::string missing;
    int firstMissing = 0;
    for (const auto& line : lines) {
        std::string text;
        for (const Required& required : line) {
            if (!values[required.field].empty())
                continue;
            text += LoadString(required.label) + "     ";
            if (firstMissing == 0)
                firstMissing = Fields()[required.field].control;
        }
        if (text.empty())
            continue;
        if (!missing.empty())
            missing += "\n\n";
        missing += text;
    }
    if (!missing.empty()) {
        ShowRequired(missing);
        if (wxWindow* field = GetControl(firstMissing))
            field->SetFocus();
        return false;
    }
    if (!phoneAccepted) {
        ShowPhoneFormat();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetControl(1014))) {
            edit->SetFocus();
            edit->SelectAll();
        }
        return false;
    }
    // The details live on in the dialog whatever the owner file does: the request and the printed
    // form are made from what the owner entered, not from what could be stored.
    details_ = OwnerDetails{};
    for (size_t i = 0; i < Fields().size(); ++i)
        details_.*kDetailOfField[i] = values[i];
    details_.country = countryName;
    country_ = country;
    CIniFile& owner = App().OwnerIni();
    const bool saved = owner.WriteString(kCustomer, "FirstName", values[0].c_str()) &&
                       owner.WriteString(kCustomer, "LastName", values[1].c_str()) &&
                       owner.WriteString(kCustomer, "Company", values[2].c_str()) &&
                       owner.WriteString(kCustomer, "Title", "") &&
                       owner.WriteString(kCustomer, "Address1", values[3].c_str()) &&
                       owner.WriteString(kCustomer, "Address2", values[4].c_str()) &&
                       owner.WriteString(kCustomer, "City", values[5].c_str()) &&
                       owner.WriteString(kCustomer, "State", values[6].c_str()) &&
                       owner.WriteString(kCustomer, "Zip", values[7].c_str()) &&
                       owner.WriteInt(kCustomer, "Country", country) &&
                       owner.WriteString(kCustomer, "Phone", values[8].c_str()) &&
                       owner.WriteString(kCustomer, "Email", values[9].c_str());
    if (!saved)
        ShowWizardMessage(OwnerFileProblem(App(), "Your details could not be saved on this computer.",
                                           "This registration uses them as you entered them, but you will have to "
                                           "enter them again next time."),
                          this);
    return true;
}

namespace {

class WxWizardUi : public WizardUi {
public:
    int ShowFirstScreen(CPelregApp& app, void* parent) override {
        if (!Start())
            return kResultCancel;
        CBmpCtl::SetPictureFolder(app.LibraryFolder());
        CRegBonusDlg dialog(nullptr);
        dialog.SetHostWindow(parent);
        return dialog.DoModal();
    }
    std::unique_ptr<CountryData> ShowSelectCountry(CPelregApp&, void* parent) override {
        if (!Start())
            return nullptr;
        CWhereRUDlg dialog(nullptr);
        dialog.SetHostWindow(parent);
        if (dialog.DoModal() != kResultOk)
            return nullptr;
        return dialog.TakeCountry();
    }
    void ShowMethodMenu(CPelregApp&, void* parent) override {
        if (!Start())
            return;
        CRegisterDlg dialog(nullptr);
        dialog.SetHostWindow(parent);
        dialog.DoModal();
    }
    void ShowMessage(const std::string& text, void* parent) override {
        if (wxTheApp && Start())
            ShowWizardMessage(text, OurWindow(parent));
        else
            std::fprintf(stderr, "pelreg: %s\n", text.c_str());
    }

private:
    // The wizard's own window a message belongs to; anything else (a host's window) is not ours to
    // use and is only compared, never followed.
    static wxWindow* OurWindow(void* parent) {
        if (!parent)
            return nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (static_cast<void*>(window) == parent)
                return window;
        return nullptr;
    }
    static bool Start() {
        // Unattended runs (installers in batch mode, the window-less tests) keep every dialog closed.
        if (const char* headless = std::getenv("PELREG_HEADLESS"); headless && std::string(headless) == "1")
            return false;
        std::string error;
        if (!EnsureWxStarted(&error)) {
            std::fprintf(stderr, "pelreg: %s\n", error.c_str());
            return false;
        }
        static bool coloursInstalled = false;
        if (!coloursInstalled) {
            coloursInstalled = true;
            // The system colour indexes of the property strings are the toolkit's own numbering.
            SetSystemColourProvider([](int index) {
                const wxColour colour = wxSystemSettings::GetColour(static_cast<wxSystemColour>(index));
                return MakeRgb(colour.Red(), colour.Green(), colour.Blue());
            });
        }
        return true;
    }
};

} // namespace

void InstallWizardUi() { SetWizardUi(std::make_unique<WxWizardUi>()); }

} // namespace pelreg::ui
