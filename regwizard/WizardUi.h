#pragma once
// The seam between the wizard's flow and its windows. The flow of a Register call asks this
// interface for every screen; the dialog layer provides the real one, tests provide scripted ones,
// and without windows the headless one ends the run at the first screen.
#include "regwizard/CountryData.h"
#include "regwizard/PelregApi.h"

#include <memory>
#include <string>

namespace pelreg {

class CPelregApp;

// Dialog results shared by every screen.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
// The first screen's "Click here to Register now!".
inline constexpr int kResultRegisterNow = 1000;

class WizardUi {
public:
    virtual ~WizardUi() = default;
    // Dialog 5013: kResultRegisterNow, kResultOk or kResultCancel.
    virtual int ShowFirstScreen(CPelregApp& app, void* parent) = 0;
    // Dialog 5036: the chosen country's record, or null when the owner cancelled.
    virtual std::unique_ptr<CountryData> ShowSelectCountry(CPelregApp& app, void* parent) = 0;
    // The method menu; its result does not matter to the flow.
    virtual void ShowMethodMenu(CPelregApp& app, void* parent) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, void* parent) = 0;
};

// No windows: every screen is cancelled at once and messages go to the error stream.
class HeadlessWizardUi : public WizardUi {
public:
    int ShowFirstScreen(CPelregApp&, void*) override { return kResultCancel; }
    std::unique_ptr<CountryData> ShowSelectCountry(CPelregApp&, void*) override { return nullptr; }
    void ShowMethodMenu(CPelregApp&, void*) override {}
    void ShowMessage(const std::string& text, void* parent) override;
};

// The screens Register uses; the dialog layer installs its own when it can open windows.
WizardUi& CurrentWizardUi();
void SetWizardUi(std::unique_ptr<WizardUi> ui);

// One Register run: 1 registered, 3 not, 2 failed.
int32_t RunRegister(CPelregApp& app, WizardUi& ui, void* parent, const char* configPath, RegisterCallback callback);

} // namespace pelreg
