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
#include <optional>

namespace pelreg::ui {
namespace {

enum class Pass { kRetry, kStop, kAccepted };

// What the owner entered last, so that a second pass opens with it even when the owner file could
// not keep it.
struct Entered {
    std::optional<OwnerDetails> details;
    uint16_t country = 0;
};

// One pass of the loop: Registration Information, System Information, the packet and the call.
// An accepted answer's customer number goes to the owner file; numberStored tells whether it stayed.
Pass RunPass(CPelregApp& app, wxWindow* parent, int port, int speed, Entered& entered, bool& numberStored) {
    OwnerDetails details;
    {
        CRegInfoDlg info(-1, parent);
        if (entered.details)
            info.PresetDetails(*entered.details, entered.country);
        if (info.DoModal() != kResultOk)
            return Pass::kStop;
        details = info.Details();
        entered.details = details;
        entered.country = info.Country();
    }
    std::string systemInformation;
    {
        CSysInfoDlg systemInfo(parent);
        if (systemInfo.DoModal() != kResultOk)
            return Pass::kRetry;
        systemInformation = systemInfo.CodeToSend();
    }
    std::unique_ptr<CPacketFolder> request = BuildRegistrationRequest(app, details, systemInformation);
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
        const AnswerOutcome outcome = StoreRegistrationAnswer(file.Path(), app.OwnerIni());
        if (outcome != AnswerOutcome::kRefused) {
            numberStored = outcome == AnswerOutcome::kStored;
            return Pass::kAccepted;
        }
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
        Entered entered;
        bool numberStored = false;
        Pass pass = Pass::kRetry;
        do
            pass = RunPass(app, parent, port, speed, entered, numberStored);
        while (pass == Pass::kRetry);
        if (pass != Pass::kAccepted)
            return false;
        // The publisher has the registration now: calling again would only register twice. What
        // this computer could not keep is told, and the run does not count as registered.
        if (!app.SetRegistered()) {
            ShowWizardMessage(OwnerFileProblem(app, "Your registration was received, but this computer could not record it.",
                                               app.ApplicationName() + " will ask you to register until the file can be written."),
                              parent);
            return true;
        }
        if (!numberStored)
            std::fprintf(stderr, "pelreg: the customer number could not be stored: %s\n", app.OwnerIni().LastError().c_str());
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
