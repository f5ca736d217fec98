#include "regwizard/ui/MailDialogs.h"

#include "regwizard/Macros.h"
#include "regwizard/PelregApp.h"
#include "regwizard/WizardUi.h"
#include "regwizard/print/WxPrintJob.h"
#include "regwizard/ui/PrintingDlg.h"

#include <cstring>
#include <exception>

namespace pelreg::ui {

print::FormExtras MailFormExtras(CPelregApp& app, const std::tm& now) {
    print::FormExtras extras;
    extras.now = now;
    if (std::string code = app.BuildProductCode(); !code.empty())
        extras.productCode = code;
    try {
        std::string faxIt = print::kFaxItText;
        ExpandMacros(faxIt, app);
        extras.faxIt = faxIt;
    } catch (const std::exception&) {
        // the form goes without its fax line
    }
    extras.bonus = app.ConfigIni().GetString("Configuration", "Bonus", "");
    try {
        if (const CountryData* country = app.GetCountry()) {
            const std::string address(country->mailAddress, strnlen(country->mailAddress, sizeof country->mailAddress));
            for (std::string line : CTokenList(address.c_str(), '|')) {
                ExpandMacros(line, app);
                extras.registerAddress.push_back(line);
            }
        }
    } catch (const std::exception&) {
        // the lines found so far stay
    }
    return extras;
}

void CByMailDlg::OnCommand(int id) {
    if (id != 1027) {
        CRegInfoDlg::OnCommand(id);
        return;
    }
    if (!SaveData())
        return;
    bool close = false;
    try {
        print::MailOwner owner;
        owner.firstName = GetControlText(1005);
        owner.lastName = GetControlText(1006);
        owner.company = GetControlText(1007);
        owner.address1 = GetControlText(1009);
        owner.address2 = GetControlText(1010);
        owner.city = GetControlText(1011);
        owner.state = GetControlText(1012);
        owner.zip = GetControlText(1013);
        owner.phone = GetControlText(1014);
        owner.email = GetControlText(1008);
        owner.countryId = SelectedCountry();
        App().GetCountryName(owner.countryId, owner.countryName);

        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);

        // A new form for each print: a cancelled printer dialog and a second try print what the
        // fields hold then.
        print::CRegForm form;
        print::FillRegForm(form, owner, MailFormExtras(App(), local));
        std::unique_ptr<print::PrinterDialog> printer = print::MakeWizardPrinterDialog();
        form.SetUi({printer.get(), MakePrintingDialog, [this](const std::string& text) { ShowWizardMessage(text, this); }});
        close = print::PrintRegistrationForm(form, this, [this] { CFaxOrMailNoticeDlg(this).DoModal(); });
    } catch (const std::exception&) {
        close = false;
    }
    if (close)
        EndDialog(kResultOk);
}

} // namespace pelreg::ui
