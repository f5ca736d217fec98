#include "regwizard/print/QrxPrint.h"

#include <algorithm>

namespace pelreg::print {

CQrxPrint::~CQrxPrint() { DestroyAbortDialog(); }

bool CQrxPrint::DoPreparePrinting(const std::function<void()>& job) {
    info_->SetFromPage(info_->MinPage());
    info_->SetToPage(info_->MaxPage());
    if (!ui_.printerDialog)
        return false;
    return ui_.printerDialog->RunJob(*info_, parent_, [this, &job](PrintDevice& device) {
        device_ = &device;
        job();
        device_ = nullptr;
    });
}

void CQrxPrint::OnPrepareDC() { info_->continuePrinting = info_->MaxPage() != kPagesUnknown || info_->currentPage == 1; }

void CQrxPrint::OnBeginPrinting() {
    // Reset the device only when it does not already print the way the job wants.
    if (device_->Orientation() != info_->Orientation())
        device_->SetOrientation(info_->Orientation());
}

void CQrxPrint::CreateAbortDialog() {
    if (!ui_.makeAbortDialog)
        return;
    abortDialog_ = ui_.makeAbortDialog(parent_);
    // A printer that names no port (the toolkit's own) leaves the port line empty rather than a
    // lone "on".
    const std::string port = device_->PortName();
    if (abortDialog_)
        abortDialog_->SetTexts(GetTitle(), device_->DeviceName(), port.empty() ? std::string() : "on " + port);
}

void CQrxPrint::DestroyAbortDialog() { abortDialog_.reset(); }

void CQrxPrint::UpdatePageNumber() {
    if (abortDialog_)
        abortDialog_->SetPage(info_->currentPage);
}

bool CQrxPrint::Print(CQrxPrintInfo& info, void* parent) {
    info_ = &info;
    parent_ = parent;
    const bool confirmed = DoPreparePrinting([this] { RunDocument(); });
    device_ = nullptr;
    info_ = nullptr;
    return confirmed;
}

void CQrxPrint::RunDocument() {
    CQrxPrintInfo& info = *info_;
    OnBeginPrinting();
    CreateAbortDialog();

    std::string title = GetTitle();
    if (title.size() > kMaxTitleLength)
        title.resize(kMaxTitleLength);
    bool error = false;
    if (!device_->StartDoc(title)) {
        if (ui_.showMessage)
            ui_.showMessage(kCouldNotStartPrintJob);
        error = true;
    } else {
        const unsigned minPage = info.MinPage();
        const unsigned maxPage = info.MaxPage();
        const unsigned end0 = std::clamp(info.ToPage(), std::min(minPage, maxPage), maxPage);
        const unsigned start = std::clamp(info.FromPage(), std::min(minPage, maxPage), maxPage);
        const int step = end0 < start ? -1 : 1;
        const unsigned end = end0 == kPagesUnknown ? end0 : static_cast<unsigned>(static_cast<int>(end0) + step);
        for (info.currentPage = start; !error && info.currentPage != end;) {
            OnPrepareDC();
            if (!info.continuePrinting)
                break;
            const PageGeometry g = device_->Geometry();
            info.drawingRect = {0, 0, g.width, g.height};
            UpdatePageNumber();
            device_->StartPage();
            OnPrint();
            if (device_->EndPage() < 0 || (abortDialog_ && abortDialog_->UserAborted()))
                error = true;
            info.currentPage = static_cast<unsigned>(static_cast<int>(info.currentPage) + step);
        }
        // A stopped job is dropped rather than left half-sent: the printer or the file gets
        // nothing of it.
        if (error)
            device_->AbortDoc();
        else if (!device_->EndDoc() && ui_.showMessage)
            ui_.showMessage(kCouldNotFinishPrintJob);
    }
    OnEndPrinting();
    DestroyAbortDialog();
}

} // namespace pelreg::print
