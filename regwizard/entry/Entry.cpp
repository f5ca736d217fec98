// The wizard library's exported entry. Loading the library builds its application object and finds
// the library's own folder; unloading releases the country-data library.
#include "regwizard/PelregApi.h"
#include "regwizard/PelregApp.h"
#include "regwizard/WizardUi.h"

#ifdef PELREG_WITH_WINDOWS
#include "regwizard/ui/Dialogs.h"
#include "regwizard/ui/WxStartup.h"
#endif

namespace {

class WizardLibrary {
public:
    WizardLibrary() {
        // The folder comes from the library file itself, so the current directory of the host
        // never decides which PELREG.INI or helper library is used.
        const std::string folder = pelreg::FindModuleFolder(reinterpret_cast<const void*>(&Register));
        initialised_ = pelreg::PelregApp().InitInstance(folder);
#ifdef PELREG_WITH_WINDOWS
        // The dialogs start the toolkit themselves on the first Register call, not at load time:
        // loading the library must work without a display.
        pelreg::ui::PinToolkitLibraries();
        pelreg::ui::InstallWizardUi();
#endif
    }
    ~WizardLibrary() {
#ifdef PELREG_WITH_WINDOWS
        pelreg::SetWizardUi(nullptr);
        pelreg::ui::StopWxIfStarted();
#endif
        pelreg::PelregApp().ExitInstance();
    }
    WizardLibrary(const WizardLibrary&) = delete;
    WizardLibrary& operator=(const WizardLibrary&) = delete;

    bool IsInitialised() const { return initialised_; }

private:
    bool initialised_ = false;
};

WizardLibrary& Library() {
    static WizardLibrary library;
    return library;
}

// Built at load time, as the old library's application object was.
[[maybe_unused]] const bool kLoaded = Library().IsInitialised();

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t Register(void* parentWindow, uint32_t, const char* configPath,
                                                                   RegisterCallback callback) {
    if (!Library().IsInitialised())
        return 2;
    return pelreg::RunRegister(pelreg::PelregApp(), pelreg::CurrentWizardUi(), parentWindow, configPath, callback);
}
