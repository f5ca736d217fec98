#include "regwizard/ui/ModemSupport.h"

#include "regwizard/ui/Controls.h"
#include "regwizard/ui/StateTimer.h"

#include <cstdio>
#include <cstdlib>

namespace pelreg::ui {
namespace {

struct ModemString {
    uint32_t id;
    const char* text;
};

// The wizard's string table entries of the modem steps. "%ld" of the old table is the same 32-bit
// number as "%d" here.
constexpr ModemString kModemStrings[] = {
    {9, "Cancel operation..."},
    {10, "Unable to complete operation."},
    {11, "Contacting Pelloran..."},
    {12, "Sending information to Pelloran..."},
    {13, "Working..."},
    {15, "Receiving information from Pelloran..."},
    {16, "Operation complete."},
    {17, "Hanging Up..."},
    {21, "Trying communications port COM%d"},
    {22, "Found modem on communications port COM%d"},
    {23, "Unable to locate a modem."},
    {24, "Testing COM%d at %d baud"},
    {25, "Unable to find a speed for your modem."},
    {26, "Tested COM%d at %d baud"},
};

ModemStatusWatcher& Watcher() {
    static ModemStatusWatcher watcher;
    return watcher;
}

} // namespace

std::string ModemText(uint32_t id, std::initializer_list<FormatArg> values) {
    for (const ModemString& entry : kModemStrings) {
        if (entry.id == id) {
            std::string out;
            return FormatText(out, entry.text, values);
        }
    }
    return LoadString(id);
}

void SetModemStatusWatcher(ModemStatusWatcher watcher) { Watcher() = std::move(watcher); }

void ReportModemStatus(uint32_t dialogId, const std::string& text) {
    if (const char* trace = std::getenv("PELREG_MODEM_TRACE"); trace && trace[0] == '1')
        std::fprintf(stderr, "pelreg: [%u] %s\n", dialogId, text.c_str());
    CommTrace("Status %u: %s\n", dialogId, text.c_str());
    if (Watcher())
        Watcher()(dialogId, text);
}

bool CWxMessagePump::PeekMessage(int& messageNumber) {
    // Something may always be waiting; one pass pumps once and ends as after a paint.
    messageNumber = kPaint;
    return true;
}

bool CWxMessagePump::PumpMessage() {
    PumpUserInput();
    return true;
}

ScopedModemPump::ScopedModemPump() : previous_(CRegComPort::MessagePump()) { CRegComPort::SetMessagePump(&pump_); }

ScopedModemPump::~ScopedModemPump() { CRegComPort::SetMessagePump(previous_); }

void CProgBarView::SetProgressPos(int position) {
    position_ = position;
    if (bar_)
        bar_->SetPos(static_cast<uint32_t>(position < 0 ? 0 : position));
}

void CProgBarView::ShowProgress(bool show) {
    shown_ = show;
    if (bar_)
        bar_->Show(show);
}

} // namespace pelreg::ui
