#pragma once
// System Information (dialog 5037): measures the machine, shows the results in eight read-only fields
// and builds the code string that a registration by modem sends when the owner leaves the box ticked.
#include "regwizard/SystemInfo.h"
#include "regwizard/ui/BaseDlg.h"

#include <memory>
#include <string>

namespace pelreg {
class CCpuinfDll;
}

namespace pelreg::ui {

// The display fields: a click neither focuses nor edits them, and the pointer stays an arrow.
class CInfoEdit {
public:
    static void Attach(wxWindow* edit);
};

class CSysInfoDlg : public CBaseDlg {
public:
    explicit CSysInfoDlg(wxWindow* parent);
    ~CSysInfoDlg() override;

    // After OK: the code string (empty when a measurement failed).
    const std::string& Code() const { return code_; }
    // The code to send: the code string when the box was ticked, else nothing.
    std::string CodeToSend() const { return include_ ? code_ : std::string(); }

    static constexpr int kFieldIds[8] = {1031, 1032, 1034, 1035, 1036, 1037, 1038, 1039};

protected:
    bool OnInitDialog() override;
    bool SaveData() override;
    // The measurements; this machine unless a test gives others.
    virtual std::unique_ptr<ISystemProbe> MakeProbe();

private:
    int include_ = 1;
    std::string code_;
    std::unique_ptr<CCpuinfDll> cpuinf_;
};

} // namespace pelreg::ui
