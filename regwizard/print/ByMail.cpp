#include "regwizard/print/ByMail.h"

#include "regwizard/print/wmf/FormTemplates.h"

namespace pelreg::print {
namespace {

// The old code formatted these lines into 128-character buffers.
constexpr size_t kMaxLine = 127;

std::string Cut(std::string text) {
    if (text.size() > kMaxLine)
        text.resize(kMaxLine);
    return text;
}

} // namespace

std::vector<std::string> ReturnAddressLines(const MailOwner& o) {
    std::vector<std::string> lines;
    lines.push_back(Cut(o.firstName + " " + o.lastName));
    for (const std::string* optional : {&o.company, &o.address1, &o.address2})
        if (!optional->empty())
            lines.push_back(*optional);
    lines.push_back(Cut(o.city + ", " + o.state + "  " + o.zip));
    if (o.countryId != kCountryWithoutCountryLine)
        lines.push_back(o.countryName);
    return lines;
}

void FillRegForm(CRegForm& form, const MailOwner& o, const FormExtras& extras) {
    if (extras.productCode)
        form.SetValue("~LPRODUCTCODE", *extras.productCode);
    if (extras.faxIt)
        form.SetValue("~LFAXIT", *extras.faxIt);
    form.SetValue("~LBONUS", extras.bonus.value_or("") + "!");
    const auto lines = ReturnAddressLines(o);
    for (size_t i = 0; i < lines.size(); ++i)
        form.SetValueN("~LRETURNADDRESS", static_cast<int>(i + 1), lines[i]);
    for (size_t i = 0; i < extras.registerAddress.size(); ++i)
        form.SetValueN("~LREGISTERADDRESS", static_cast<int>(i + 1), extras.registerAddress[i]);
    form.SetValue("~LFIRSTNAME", o.firstName);
    form.SetValue("~LLASTNAME", o.lastName);
    form.SetValue("~LCOMPANY", o.company);
    form.SetValue("~LADDRESS1", o.address1);
    form.SetValue("~LADDRESS2", o.address2);
    form.SetValue("~LCITY", o.city);
    form.SetValue("~LZIP", o.zip);
    form.SetValue("~LSTATE", o.state);
    form.SetValue("~LCOUNTRY", o.countryName);
    form.SetValue("~LPHONE", o.phone);
    form.SetValue("~LEMAIL", o.email);
    form.SetValue("~LDATE", FormatPrintDate(extras.now));
    form.SetResources(&wmf::BuiltInFormTemplates(), wmf::kFormTemplateTop, wmf::kFormTemplateMiddle,
                      wmf::kFormTemplateBottom, wmf::kMetafileResourceType);
}

bool PrintRegistrationForm(CRegForm& form, void* parent, const std::function<void()>& showNotice) {
    try {
        if (!form.Print(parent))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (showNotice)
        showNotice();
    return true;
}

} // namespace pelreg::print
