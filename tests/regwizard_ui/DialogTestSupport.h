#pragma once
// Runs the real dialogs under a display: a modal-dialog hook plays a script of steps, one for each
// dialog that opens, which fill fields and press buttons; the host callback's notifications are
// recorded. A watchdog ends the process if a dialog is left open.
#include "regwizard/PelregApp.h"
#include "regwizard/WizardUi.h"
#include "regwizard/ui/Dialogs.h"
#include "regwizard/ui/WxStartup.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelreg::ui::test {

struct Note {
    int32_t code;
    void* window;
    uint32_t id;
    uint32_t data;
    bool operator==(const Note&) const = default;
};

inline std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}

inline void RecordNote(int32_t code, void* window, uint32_t id, uint32_t data) { Notes().push_back({code, window, id, data}); }

// Only initialisation and destruction: activation depends on the window manager.
inline std::vector<std::pair<int32_t, uint32_t>> OpenCloseNotes() {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (const Note& note : Notes())
        if (note.code == 1 || note.code == 2)
            out.emplace_back(note.code, note.id);
    return out;
}

// A message box of the wizard counts as dialog 0.
inline uint32_t IdOf(wxDialog* dialog) {
    if (auto* base = dynamic_cast<CBaseDlg*>(dialog))
        return base->DialogId();
    return 0;
}

// Runs an action from the event loop that is running now, nested modal loops included. Timer
// sources are dispatched by every nested loop, while queued calls wait for the outer handler.
inline void Soon(std::function<void()> action, int milliseconds = 1) {
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, action](wxTimerEvent&) {
        timer->Stop();
        action();
        // The timer cannot delete itself inside its own handler.
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(milliseconds);
}

struct Step {
    uint32_t dialogId;
    std::function<void(wxDialog&)> act;
};

class Script : public wxModalDialogHook {
public:
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) { Register(); }
    ~Script() override { Unregister(); }

    int Enter(wxDialog* dialog) override {
        const uint32_t id = IdOf(dialog);
        if (std::getenv("PELREG_TEST_TRACE"))
            std::fprintf(stderr, "dialog %u opened\n", id);
        opened_.push_back(id);
        if (next_ >= steps_.size()) {
            ADD_FAILURE() << "dialog " << id << " opened after the script ended";
            Soon([dialog] { dialog->EndModal(2); });
            return wxID_NONE;
        }
        Step step = steps_[next_++];
        EXPECT_EQ(id, step.dialogId) << "step " << next_;
        Soon([dialog, step] { step.act(*dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    bool Finished() const { return next_ == steps_.size(); }
    const std::vector<uint32_t>& Opened() const { return opened_; }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<uint32_t> opened_;
};

inline CBaseDlg& Base(wxDialog& dialog) { return dynamic_cast<CBaseDlg&>(dialog); }
inline void Press(wxDialog& dialog, int id) {
    if (auto* base = dynamic_cast<CBaseDlg*>(&dialog))
        base->PressButton(id);
    else
        dialog.EndModal(wxID_OK);
}
inline wxTextCtrl& Edit(wxDialog& dialog, int id) {
    auto* edit = dynamic_cast<wxTextCtrl*>(Base(dialog).GetControl(id));
    if (!edit)
        throw std::runtime_error("no edit " + std::to_string(id));
    return *edit;
}
inline void Type(wxDialog& dialog, int id, const std::string& text) { Edit(dialog, id).SetValue(wxString::FromUTF8(text)); }
inline void SelectCountry(wxDialog& dialog, const char* name) {
    auto* list = dynamic_cast<wxChoice*>(Base(dialog).GetControl(1028));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->SetStringSelection(name)) << name;
}
inline int FocusedControl(wxDialog& dialog) {
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? Base(dialog).ControlTemplateId(focus) : -1;
}
// With PELREG_SCREENSHOT_DIR set, photographs the dialog from the display into <dir>/<name>.png once
// it has had time to paint; then runs the action.
inline void PhotographThen(wxDialog& dialog, const std::string& name, std::function<void()> then) {
    const char* shots = std::getenv("PELREG_SCREENSHOT_DIR");
    if (!shots) {
        then();
        return;
    }
    Soon(
        [&dialog, name, then, folder = std::string(shots)] {
            const wxRect r = dialog.GetScreenRect();
            const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                                        "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage " + folder + "/" +
                                        name + ".png";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            then();
        },
        400);
}

// Runs after the dialog's current handler has returned.
inline void Later(wxDialog&, std::function<void()> action) { Soon(std::move(action)); }

// The wizard application over scratch files, with the built country library; one per process.
class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(EnsureWxStarted(&error)) << error << " (run under xvfb-run)";
        static bool initialised = false;
        if (!initialised) {
            initialised = PelregApp().InitInstance(PELREG_OUTPUT_DIR);
            InstallWizardUi();
        }
        ASSERT_TRUE(initialised);
    }

    void SetUp() override {
        alarm(120); // a dialog left open would otherwise hang the run
        char pattern[] = "/tmp/pelreg-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ::setenv(kUserFolderVariable, (dir_ + "/user").c_str(), 1);
        configPath_ = dir_ + "/PELREG.INI";
        std::ofstream(configPath_) << "[Configuration]\nApplication=Tavik\nParentPartNumber=1944\n"
                                      "Bonus=the Tavik Battle Atlas\nBonusShort=a free Battle Atlas\n";
        PelregApp().OpenIniFiles(configPath_.c_str());
        PelregApp().ReadApplicationName();
        PelregApp().SetCallback(&RecordNote);
        Notes().clear();
    }

    void TearDown() override {
        PelregApp().SetCountry(nullptr);
        PelregApp().SetCallback(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        ::unsetenv(kUserFolderVariable);
        alarm(0);
    }

    // Chooses a country as Select Country would.
    void ChooseCountry(uint16_t number) {
        auto record = std::make_unique<CountryData>();
        ASSERT_NE(PelregApp().GetInternationalData(number, *record), 0) << number;
        PelregApp().SetCountry(std::move(record));
        ASSERT_TRUE(PelregApp().ComputeMethods());
    }

    std::string OwnerFile() const { return PelregApp().OwnerIni().GetPath(); }
    void WriteOwnerFile(const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(OwnerFile()).parent_path());
        std::ofstream(OwnerFile()) << text;
    }
    std::string OwnerText() const {
        std::ifstream in(OwnerFile());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Owner(const char* section, const char* key) const { return PelregApp().OwnerIni().GetString(section, key, "<none>"); }

    std::string dir_;
    std::string configPath_;
};

} // namespace pelreg::ui::test
