#pragma once
// Filling the registration form from the Register by Mail dialog's fields, and the print command:
// a confirmed printer dialog (even when the job then could not start) is followed by the notice
// "Fax or mail your printed registration form to Pelloran."; a cancelled one leaves the dialog open.
#include "regwizard/print/RegForm.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelreg::print {

inline constexpr uint16_t kCountryWithoutCountryLine = 1222;
inline constexpr const char* kFaxOrMailNoticeTitle = "Fax or Mail Registration Form";
inline constexpr const char* kFaxOrMailNotice = "Fax or mail your printed registration form to Pelloran.";
// The fax line of the form, before its macros are filled in.
inline constexpr const char* kFaxItText = "or fax it @FreeFax?toll-free:@ to @FaxNumber@";

struct MailOwner {
    std::string firstName, lastName, company, address1, address2, city, state, zip, countryName, phone, email;
    uint16_t countryId = 0;
};

struct FormExtras {
    std::optional<std::string> productCode;
    std::optional<std::string> faxIt;          // string 5 after macro expansion; none when that failed
    std::optional<std::string> bonus;          // Bonus of [Configuration], as it stands
    std::vector<std::string> registerAddress;  // the country's mail address lines, macros expanded
    std::tm now{};                             // local time of printing
};

// The owner's address block without empty optional lines, at most six lines.
std::vector<std::string> ReturnAddressLines(const MailOwner& owner);
void FillRegForm(CRegForm& form, const MailOwner& owner, const FormExtras& extras);

// The "Print Registration Form" command once the fields are valid: answers true when the dialog
// should close with OK.
bool PrintRegistrationForm(CRegForm& form, void* parent, const std::function<void()>& showNotice);

} // namespace pelreg::print
