#pragma once
// Drives GTK's own printer dialog from a test: GTK printing may use only its print-to-file
// printer, which writes a PDF where the test says, and the dialog is answered once it has chosen
// that printer. The GTK calls are looked up in the GTK library that wx has loaded.
#include <dlfcn.h>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace pelreg::print::test {

// GTK's print-to-file printer and nothing else, so nothing waits for a print server; set before
// GTK starts (a static initialiser of the test program).
inline bool UseOnlyGtkFilePrinter() {
    // Every test process writes the same file, so one folder serves them all.
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "pelreg-gtk-file-printer";
    std::filesystem::create_directories(config / "gtk-3.0");
    // Written aside and renamed into place, so a test starting meanwhile never reads half a file.
    const std::filesystem::path part = config / "gtk-3.0" / ("settings.ini." + std::to_string(::getpid()));
    FILE* file = std::fopen(part.c_str(), "w");
    if (!file)
        return false;
    std::fputs("[Settings]\ngtk-print-backends=file\n", file);
    std::fclose(file);
    std::error_code error;
    std::filesystem::rename(part, config / "gtk-3.0" / "settings.ini", error);
    return !error && ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) == 0;
}

template <typename Function>
Function Gtk(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The printer the next print starts with: GTK's file printer writing path as PDF.
inline void PrintToFileNext(wxPrintData& data, const std::string& path) {
    data.SetPrinterName("Print to File");
    data.SetPaperId(wxPAPER_LETTER);
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    const auto set = Gtk<void (*)(GtkPrintSettings*, const char*, const char*)>("gtk_print_settings_set");
    if (!native || !set)
        return;
    set(native->GetPrintConfig(), "output-uri", ("file://" + path).c_str());
    set(native->GetPrintConfig(), "output-file-format", "pdf");
}

struct GList {
    void* data;
    GList* next;
    GList* prev;
};

// GTK's printer dialog while it is open, or null.
inline void* OpenGtkPrintDialog() {
    const auto toplevels = Gtk<GList* (*)()>("gtk_window_list_toplevels");
    const auto freeList = Gtk<void (*)(GList*)>("g_list_free");
    const auto typeName = Gtk<const char* (*)(void*)>("g_type_name_from_instance");
    const auto visible = Gtk<int (*)(void*)>("gtk_widget_get_visible");
    if (!toplevels || !freeList || !typeName || !visible)
        return nullptr;
    void* found = nullptr;
    GList* list = toplevels();
    for (GList* item = list; item; item = item->next)
        if (std::string(typeName(item->data)) == "GtkPrintUnixDialog" && visible(item->data))
            found = item->data;
    freeList(list);
    return found;
}

inline constexpr int kGtkResponseOk = -5;
inline constexpr int kGtkResponseCancel = -6;

// Answers GTK's printer dialog once it is up and has a printer (OK needs one), trying every 50 ms
// for at most about thirty seconds; calls done with whether it answered.
inline void AnswerGtkPrintDialog(int response, std::function<void(bool)> done, int triesLeft = 600) {
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, response, done, triesLeft](wxTimerEvent&) {
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
        void* dialog = OpenGtkPrintDialog();
        const auto selected = Gtk<void* (*)(void*)>("gtk_print_unix_dialog_get_selected_printer");
        const bool ready = dialog && selected && (response != kGtkResponseOk || selected(dialog));
        if (ready) {
            Gtk<void (*)(void*, int)>("gtk_dialog_response")(dialog, response);
            done(true);
        } else if (triesLeft > 0) {
            AnswerGtkPrintDialog(response, done, triesLeft - 1);
        } else {
            if (dialog) // never leave it open
                Gtk<void (*)(void*, int)>("gtk_dialog_response")(dialog, kGtkResponseCancel);
            done(false);
        }
    });
    timer->StartOnce(50);
}

} // namespace pelreg::print::test
