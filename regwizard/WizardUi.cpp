#include "regwizard/WizardUi.h"

#include "regwizard/PelregApp.h"
#include "regwizard/PelregError.h"

#include <cstdio>

namespace pelreg {
namespace {

std::unique_ptr<WizardUi>& InstalledUi() {
    static std::unique_ptr<WizardUi> ui;
    return ui;
}

// The callback and the country belong to one run only, however it ends.
class RunScope {
public:
    RunScope(CPelregApp& app, RegisterCallback callback) : app_(app) { app_.SetCallback(callback); }
    ~RunScope() {
        app_.SetCountry(nullptr);
        app_.SetCallback(nullptr);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CPelregApp& app_;
};

} // namespace

void HeadlessWizardUi::ShowMessage(const std::string& text, void*) { std::fprintf(stderr, "pelreg: %s\n", text.c_str()); }

WizardUi& CurrentWizardUi() {
    static HeadlessWizardUi headless;
    return InstalledUi() ? *InstalledUi() : headless;
}

void SetWizardUi(std::unique_ptr<WizardUi> ui) { InstalledUi() = std::move(ui); }

int32_t RunRegister(CPelregApp& app, WizardUi& ui, void* parent, const char* configPath, RegisterCallback callback) {
    RunScope scope(app, callback);
    try {
        app.OpenIniFiles(configPath);
        app.ReadApplicationName();
        if (ui.ShowFirstScreen(app, parent) == kResultRegisterNow) {
            std::unique_ptr<CountryData> country = ui.ShowSelectCountry(app, parent);
            if (country) {
                app.SetCountry(std::move(country));
                if (!app.ComputeMethods())
                    throw PelregError("the chosen country offers no registration method the wizard knows");
                ui.ShowMethodMenu(app, parent);
            }
            app.SetCountry(nullptr);
        }
        return app.IsRegistered() ? 1 : 3;
    } catch (...) {
        return 2;
    }
}

} // namespace pelreg
