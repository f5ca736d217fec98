#pragma once
// The wizard's dialogs: the first screen, Select Country, the method menu, Registration Information
// with Dialing Options, and the notices.
#include "regwizard/CountryData.h"
#include "regwizard/Registration.h"
#include "regwizard/ui/BaseDlg.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxChoice;
class wxTextCtrl;

namespace pelreg {
class CPelregApp;
}

namespace pelreg::ui {

// A message in plain words for a write to the owner file that failed: what was lost, the file and
// why it could not be written, and what that means for the owner.
std::string OwnerFileProblem(const CPelregApp& app, const std::string& what, const std::string& consequence);

// The dialog of a method table of the templates that the chosen country's methods pick
// (CPelregApp::PickByMethods); throws PelregError when they pick none.
uint32_t DialogForMethods(std::string_view table);

// A message box with an OK button, owned by the given window.
void ShowWizardMessage(const std::string& text, wxWindow* parent);
class WizardMessageBox : public wxDialog {
public:
    WizardMessageBox(wxWindow* parent, const std::string& text);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Cuts a text at a separator into trimmed, non-empty pieces (postal addresses into lines).
class CTokenList : public std::vector<std::string> {
public:
    CTokenList(const char* text, char separator);
};

// An edit in which Enter moves to the next control instead of closing the dialog.
class CEnterEdit {
public:
    static void Attach(CBaseDlg& dialog, wxTextCtrl* edit);
};

// The country list of a dialog: item texts are names, item data country numbers.
class CCountryCombo {
public:
    void Attach(wxChoice* choice) { choice_ = choice; }
    void FillCountries(uint16_t select);
    uint16_t GetSelectedCountry() const;
    wxChoice* Window() const { return choice_; }

private:
    wxChoice* choice_ = nullptr;
    std::vector<uint16_t> countries_;
};

class CRegBonusDlg : public CBaseDlg {
public:
    explicit CRegBonusDlg(wxWindow* parent) : CBaseDlg(5013, parent) {}

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};

class CWhereRUDlg : public CBaseDlg {
public:
    explicit CWhereRUDlg(wxWindow* parent) : CBaseDlg(5036, parent) {}
    std::unique_ptr<CountryData> TakeCountry() { return std::move(country_); }

protected:
    bool OnInitDialog() override;
    bool SaveData() override;

private:
    CCountryCombo combo_;
    std::unique_ptr<CountryData> country_;
};

class CRegisterDlg : public CBaseDlg {
public:
    explicit CRegisterDlg(wxWindow* parent);

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};

// A notice with the common initialisation only.
class CNoticeDlg : public CBaseDlg {
public:
    CNoticeDlg(uint32_t dialogId, wxWindow* parent, int templateId = 0) : CBaseDlg(dialogId, parent, templateId) {}

protected:
    bool OnInitDialog() override;
};

class CByPhoneDlg : public CNoticeDlg {
public:
    explicit CByPhoneDlg(wxWindow* parent) : CNoticeDlg(5012, parent) {}

protected:
    bool OnInitDialog() override;
};

class CLaterDlg : public CNoticeDlg {
public:
    explicit CLaterDlg(wxWindow* parent) : CNoticeDlg(5002, parent) {}
};

class CCongratsDlg : public CNoticeDlg {
public:
    explicit CCongratsDlg(wxWindow* parent) : CNoticeDlg(DialogForMethods("Congratulations"), parent) {}
};

class CCallFailDlg : public CNoticeDlg {
public:
    explicit CCallFailDlg(wxWindow* parent) : CNoticeDlg(DialogForMethods("CallFailed"), parent) {}
};

class CNoModemDlg : public CNoticeDlg {
public:
    explicit CNoModemDlg(wxWindow* parent) : CNoticeDlg(DialogForMethods("NoModem"), parent) {}
};

class CRequiredDlg : public CBaseDlg {
public:
    CRequiredDlg(wxWindow* parent, std::string missing) : CBaseDlg(5022, parent), missing_(std::move(missing)) {}

protected:
    bool OnInitDialog() override;

private:
    std::string missing_;
};

// Built without a parent; the host hears it as dialog -1.
class CPhoneNumDlg : public CNoticeDlg {
public:
    CPhoneNumDlg() : CNoticeDlg(0xFFFFFFFFu, nullptr, 5032) {}
};

class CDialOptsDlg : public CBaseDlg {
public:
    explicit CDialOptsDlg(wxWindow* parent) : CBaseDlg(5005, parent) {}
    // The number 1030 shows now.
    std::string Preview() const { return GetControlText(1030); }

protected:
    bool OnInitDialog() override;
    bool SaveData() override;

private:
    void UpdatePreview();
};

class CRegInfoDlg : public CBaseDlg {
public:
    // -1 means the Registration Information template.
    CRegInfoDlg(int dialogId, wxWindow* parent);

    struct Field {
        const char* key;
        int control;
        unsigned maxLength;
    };
    static const std::vector<Field>& Fields();

    // Opens with these details instead of the owner file's (a second pass of a registration keeps
    // what the owner entered the first time even when it could not be stored).
    void PresetDetails(const OwnerDetails& details, uint16_t country);
    // After OK: the details as checked and trimmed, with the country's number and name.
    const OwnerDetails& Details() const { return details_; }
    uint16_t Country() const { return country_; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    bool SaveData() override;
    uint16_t SelectedCountry() const { return combo_.GetSelectedCountry(); }
    virtual int ShowRequired(const std::string& text);
    virtual void ShowPhoneFormat();

private:
    CCountryCombo combo_;
    OwnerDetails details_;
    uint16_t country_ = 0;
    bool preset_ = false;
};

// Register by Mail: the owner's details as in Registration Information; its print button checks and
// saves them, then prints the registration form (MailDialogs.cpp).
class CByMailDlg : public CRegInfoDlg {
public:
    explicit CByMailDlg(wxWindow* parent) : CRegInfoDlg(5001, parent) {}

protected:
    void OnCommand(int id) override;
};

// The phone rule of the North American countries: empty, or ten digits written "123 555-6789".
// Answers false when the number is not acceptable; phone is rewritten when it is.
bool ApplyPhoneRule(uint16_t country, std::string& phone);

// Installs the wx dialogs as the wizard's windows.
void InstallWizardUi();

} // namespace pelreg::ui
