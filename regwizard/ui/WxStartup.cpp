#include "regwizard/ui/WxStartup.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include <dlfcn.h>
#include <glib.h>

#include <cstdio>

namespace pelreg::ui {
namespace {

class WizardWxApp : public wxApp {
public:
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        return true;
    }
};

bool g_startedByUs = false;

// A failed assertion must never open a modal box inside a host (or hang a test): it is logged.
void LogAssert(const wxString& file, int line, const wxString& function, const wxString& condition, const wxString& message) {
    std::fprintf(stderr, "pelreg: wx assertion %s in %s (%s:%d): %s\n", static_cast<const char*>(condition.utf8_str()),
                 static_cast<const char*>(function.utf8_str()), static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(message.utf8_str()));
}

} // namespace

bool EnsureWxStarted(std::string* error) {
    wxSetAssertHandler(LogAssert);
    if (wxTheApp)
        return true;
    // Until the toolkit runs, its messages go to the error stream: the default log target would
    // show them in a message box, which without a display crashes inside the toolkit when the
    // failed start-up is cleaned up.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new WizardWxApp);
    static char name[] = "pelregx32";
    char* argv[] = {name, nullptr};
    int argc = 1;
    if (!wxEntryStart(argc, argv)) {
        if (error)
            *error = "cannot open the display for the registration dialogs";
        // wxEntryStart leaves the instance for wxEntryCleanup to delete.
        wxEntryCleanup();
        return false;
    }
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
        if (error)
            *error = "the dialog toolkit did not initialise";
        wxEntryCleanup();
        return false;
    }
    wxLog::EnableLogging(false); // toolkit chatter is not the host's business
    g_startedByUs = true;
    return true;
}

void PinToolkitLibraries() {
    // GTK and GObject register types and caches that cannot be unloaded; when the host unloads the
    // wizard, the toolkit libraries stay mapped (the wizard itself still unloads and cleans up).
    const void* inToolkit[] = {reinterpret_cast<const void*>(&wxGetTopLevelParent),
                               reinterpret_cast<const void*>(static_cast<bool (*)(int&, wxChar**)>(&wxEntryStart))};
    for (const void* address : inToolkit) {
        Dl_info info{};
        if (dladdr(address, &info) && info.dli_fname)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

void StopWxIfStarted() {
    if (!g_startedByUs)
        return;
    g_startedByUs = false;
    if (wxTheApp)
        wxTheApp->OnExit();
    wxEntryCleanup();
}

void AttachToHostWindow(void* dialogHandle, void* hostWindow) {
    if (!dialogHandle || !hostWindow)
        return;
    // GTK is already loaded by wx; its functions are looked up rather than linked so the library
    // needs no GTK development files.
    using ListFn = GList* (*)();
    using TransientFn = void (*)(void*, void*);
    auto list = reinterpret_cast<ListFn>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    auto transient = reinterpret_cast<TransientFn>(dlsym(RTLD_DEFAULT, "gtk_window_set_transient_for"));
    if (!list || !transient)
        return;
    GList* windows = list();
    bool known = false;
    for (GList* item = windows; item; item = item->next)
        if (item->data == hostWindow && item->data != dialogHandle)
            known = true;
    g_list_free(windows);
    if (known)
        transient(dialogHandle, hostWindow);
}

} // namespace pelreg::ui
