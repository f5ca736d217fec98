#pragma once
// The print job's window on wx: the modeless "Printing" dialog.
#include "regwizard/print/QrxPrint.h"

namespace pelreg::print {

// parent is a wxWindow* (may be null); it is disabled while the dialog is up and enabled again
// when the dialog goes.
std::unique_ptr<AbortDialog> MakeWxAbortDialog(void* parent);

} // namespace pelreg::print
