#pragma once
// Registration by modem, as the method menu's "Register by Modem" runs it: find the modem, take the
// owner's details and the system information, write the request packet, have the send step dial and
// exchange it, and read the answer. A failed or cancelled call brings the owner back to the details.
class wxWindow;

namespace pelreg::ui {

// True when the publisher accepted the registration: Congratulations has been shown, or, when the
// registered flag could not be stored, a message saying so (the run then ends unregistered). The
// menu then ends with OK.
bool RunModemFlow(wxWindow* parent);

} // namespace pelreg::ui
