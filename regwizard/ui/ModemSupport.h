#pragma once
// What the modem search and send dialogs share: the texts of their status lines, a watcher of those
// lines (diagnosis and tests), the toolkit's message pump as the serial port's idle hook sees it, and
// the send dialog's progress bar as the transfer monitor drives it.
#include "regwizard/Utility.h"
#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/CRegZmodem.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace pelreg::ui {

class CProgBar;

// The texts of the modem steps (string ids 9 to 26), formatted with the given values.
std::string ModemText(uint32_t id, std::initializer_list<FormatArg> values = {});

// Sees every text a modem dialog puts on its status line, with the dialog's id. PELREG_MODEM_TRACE=1
// also writes them to the error stream.
using ModemStatusWatcher = std::function<void(uint32_t dialogId, const std::string& text)>;
void SetModemStatusWatcher(ModemStatusWatcher watcher);
void ReportModemStatus(uint32_t dialogId, const std::string& text);

// Each pass of the port's idle hook lets painting and the user's input through once (timers are
// held back by the state machines themselves); the toolkit has no quit message that could arrive here.
class CWxMessagePump : public CRegMessagePump {
public:
    bool PeekMessage(int& messageNumber) override;
    bool PumpMessage() override;
    void PostQuitMessage(int) override {}
    bool IsPaintMessage(int messageNumber) const override { return messageNumber == kPaint; }

private:
    static constexpr int kPaint = 15;
};

// Installs the pump while a modem dialog lives; the one that was installed before comes back.
class ScopedModemPump {
public:
    ScopedModemPump();
    ~ScopedModemPump();
    ScopedModemPump(const ScopedModemPump&) = delete;
    ScopedModemPump& operator=(const ScopedModemPump&) = delete;

private:
    CWxMessagePump pump_;
    CRegMessagePump* previous_;
};

// The progress bar control as the transfer monitor sees it; no bar is allowed.
class CProgBarView : public CRegProgressView {
public:
    explicit CProgBarView(CProgBar* bar) : bar_(bar) {}
    void SetProgressPos(int position) override;
    void ShowProgress(bool show) override;
    int Position() const { return position_; }
    bool Shown() const { return shown_; }

private:
    CProgBar* bar_;
    int position_ = 0;
    bool shown_ = true;
};

} // namespace pelreg::ui
