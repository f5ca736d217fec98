#include "regwizard/ui/ModemSupport.h"

#include "regwizard/ui/Controls.h"
#include "regwizard/ui/StateTimer.h"

#include <cstdio>
#include <cstdlib>

namespace pelreg::ui {
namespace {

ModemStatusWatcher& Watcher() {
    static ModemStatusWatcher watcher;
    return watcher;
}

} // namespace

std::string ModemText(uint32_t id, std::initializer_list<FormatArg> values) {
    std::string out;
    return FormatText(out, StringId{id}, values);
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
