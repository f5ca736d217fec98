#include "regwizard/ui/ModemFlow.h"

#include "regwizard/PelregApp.h"
#include "regwizard/Registration.h"
#include "regwizard/WizardUi.h"
#include "regwizard/ui/Dialogs.h"
#include "regwizard/ui/ModemSearchDlg.h"
#include "regwizard/ui/SendRegDlg.h"
#include "regwizard/ui/SysInfoDlg.h"

#include <cstdio>
#include <exception>

namespace pelreg::ui {
namespace {

constexpr const char* kCustomer = "CustomerInformation";

// What Registration Information saved in the owner file.
OwnerDetails SavedOwnerDetails(CPelregApp& app) {
    const CIniFile& owner = app.OwnerIni();
    OwnerDetails details;
    details.firstName = owner.GetString(kCustomer, "FirstName", "");
    details.lastName = owner.GetString(kCustomer, "LastName", "");
    details.company = owner.GetString(kCustomer, "Company", "");
    details.address1 = owner.GetString(kCustomer, "Address1", "");
    details.address2 = owner.GetString(kCustomer, "Address2", "");
    details.city = owner.GetString(kCustomer, "City", "");
    details.zip = owner.GetString(kCustomer, "Zip", "");
    details.state = owner.GetString(kCustomer, "State", "");
    details.phone = owner.GetString(kCustomer, "Phone", "");
    details.email = owner.GetString(kCustomer, "Email", "");
    int country = owner.GetInt(kCustomer, "Country", 0);
    if (country <= 0 || country > 0xFFFF)
        country = app.GetCountry() ? app.GetCountry()->country : 0;
    app.GetCountryName(static_cast<uint16_t>(country), details.country);
    return details;
}

enum class Pass { kRetry, kStop, kRegistered };

// One pass of the loop: Registration Information, System Information, the packet and the call.
Pass RunPass(CPelregApp& app, wxWindow* parent, int port, int speed) {
    if (CRegInfoDlg(-1, parent).DoModal() != kResultOk)
        return Pass::kStop;
    std::string systemInformation;
    {
        CSysInfoDlg systemInfo(parent);
        if (systemInfo.DoModal() != kResultOk)
            return Pass::kRetry;
        systemInformation = systemInfo.CodeToSend();
    }
    std::unique_ptr<CPacketFolder> request = BuildRegistrationRequest(app, SavedOwnerDetails(app), systemInformation);
    // The file and its private folder go away when this pass ends, however it ends.
    CTempPacketFile file;
    if (!file.Create() || !file.WriteRecord(*request))
        return Pass::kStop;
    int result = CSendDlg::kFailed;
    {
        CSendDlg send(port, speed, file.Path(), parent);
        result = send.DoModal();
    }
    if (result == CSendDlg::kDone) {
        if (StoreRegistrationAnswer(file.Path(), app.OwnerIni()))
            return Pass::kRegistered;
        CCallFailDlg(parent).DoModal();
        return Pass::kRetry;
    }
    if (result == CSendDlg::kFailed)
        CCallFailDlg(parent).DoModal();
    return Pass::kRetry;
}

} // namespace

bool RunModemFlow(wxWindow* parent) {
    CPelregApp& app = PelregApp();
    try {
        int port = 0;
        int speed = 0;
        {
            CSearchDlg search(parent);
            const int found = search.DoModal();
            if (found == CSearchDlg::kNotFound)
                CNoModemDlg(parent).DoModal();
            if (found != CSearchDlg::kFound)
                return false;
            port = search.Port();
            speed = search.Speed();
        }
        Pass pass = Pass::kRetry;
        do
            pass = RunPass(app, parent, port, speed);
        while (pass == Pass::kRetry);
        if (pass != Pass::kRegistered)
            return false;
        app.SetRegistered();
        CCongratsDlg(parent).DoModal();
        return true;
    } catch (const std::exception& error) {
        // The menu stays open for another method.
        std::fprintf(stderr, "pelreg: registration by modem stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pelreg: registration by modem stopped\n");
    }
    return false;
}

} // namespace pelreg::ui
