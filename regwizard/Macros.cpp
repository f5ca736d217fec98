#include "regwizard/Macros.h"

#include "regwizard/PelregApp.h"
#include "regwizard/Utility.h"

#include <optional>
#include <string_view>

namespace pelreg {
namespace {

// What the configuration lookup answers for an absent key (a configured value equal to it counts as
// absent too).
constexpr const char* kNotFound = "foobarbaz";

struct NamedColour {
    const char* name;
    Colour colour;
};

constexpr NamedColour kColours[] = {
    {"Black", MakeRgb(0, 0, 0)},         {"Maroon", MakeRgb(128, 0, 0)},     {"Green", MakeRgb(0, 128, 0)},
    {"Olive", MakeRgb(128, 128, 0)},     {"Navy", MakeRgb(0, 0, 128)},       {"Purple", MakeRgb(128, 0, 128)},
    {"Teal", MakeRgb(0, 128, 128)},      {"Gray", MakeRgb(128, 128, 128)},   {"Silver", MakeRgb(192, 192, 192)},
    {"Red", MakeRgb(255, 0, 0)},         {"Lime", MakeRgb(0, 255, 0)},       {"Yellow", MakeRgb(255, 255, 0)},
    {"Blue", MakeRgb(0, 0, 255)},        {"Fuchsia", MakeRgb(255, 0, 255)},  {"Aqua", MakeRgb(0, 255, 255)},
    {"LtGray", MakeRgb(192, 192, 192)},  {"DkGray", MakeRgb(128, 128, 128)}, {"White", MakeRgb(255, 255, 255)},
};

constexpr const char* kSystemColourNames[] = {
    "ScrollBar",   "Background",  "ActiveCaption", "InactiveCaption", "Menu",         "Window",
    "WindowFrame", "MenuText",    "WindowText",    "CaptionText",     "ActiveBorder", "InactiveBorder",
    "AppWorkSpace", "Highlight",  "HighlightText", "BtnFace",         "BtnShadow",    "GrayText",
    "BtnText",     "InactiveCaptionText", "BtnHighlight",
};

// The classic desktop scheme.
constexpr Colour kClassicSystemColours[] = {
    MakeRgb(192, 192, 192), MakeRgb(0, 128, 128),   MakeRgb(0, 0, 128),     MakeRgb(128, 128, 128),
    MakeRgb(192, 192, 192), MakeRgb(255, 255, 255), MakeRgb(0, 0, 0),       MakeRgb(0, 0, 0),
    MakeRgb(0, 0, 0),       MakeRgb(255, 255, 255), MakeRgb(192, 192, 192), MakeRgb(192, 192, 192),
    MakeRgb(128, 128, 128), MakeRgb(0, 0, 128),     MakeRgb(255, 255, 255), MakeRgb(192, 192, 192),
    MakeRgb(128, 128, 128), MakeRgb(128, 128, 128), MakeRgb(0, 0, 0),       MakeRgb(192, 192, 192),
    MakeRgb(255, 255, 255),
};

std::function<Colour(int)>& SystemColourProvider() {
    static std::function<Colour(int)> provider;
    return provider;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "Free<word>?yes:no": the text chosen by the entry's toll-free flag.
std::optional<std::string> FreeChoice(std::string_view name, std::string_view word, const RegNumber& entry) {
    if (!StartsWithNoCase(name, word) || name.size() < word.size() + 2 || name[word.size()] != '?')
        return std::nullopt;
    const std::string_view choices = name.substr(word.size() + 1);
    const size_t colon = choices.find(':');
    if (entry.tollFree)
        return std::string(choices.substr(0, colon));
    return colon == std::string_view::npos ? std::string() : std::string(choices.substr(colon + 1));
}

std::optional<std::string> BuiltInMacro(std::string_view name, CPelregApp& app) {
    const CountryData* country = app.GetCountry();
    if (!country) {
        if (!EqualsNoCase(name, "WebSite"))
            return std::nullopt;
        std::string site;
        app.GetWebSite(0, site);
        return site;
    }
    if (auto value = FreeChoice(name, "FreeModem", country->modem))
        return value;
    if (auto value = FreeChoice(name, "FreePhone", country->phone))
        return value;
    if (auto value = FreeChoice(name, "FreeFax", country->fax))
        return value;
    if (EqualsNoCase(name, "ModemNumber"))
        return app.BuildDialNumber(*country, country->modem, false);
    if (EqualsNoCase(name, "PhoneNumber"))
        return app.BuildDialNumber(*country, country->phone, false);
    if (EqualsNoCase(name, "FaxNumber"))
        return app.BuildDialNumber(*country, country->fax, false);
    if (EqualsNoCase(name, "WebSite"))
        return std::string(country->webSite);
    if (EqualsNoCase(name, "RegistrationCode"))
        return app.BuildProductCode();
    if (EqualsNoCase(name, "Department")) {
        std::string text;
        // The product code is a value, never a format.
        FormatText(text, StringId{56}, {app.BuildProductCode()});
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> ConfiguredMacro(const std::string& name, const CPelregApp& app) {
    const std::string value = app.ConfigIni().GetString("Configuration", name, kNotFound);
    if (value == kNotFound)
        return std::nullopt;
    return value;
}

std::optional<std::string> MacroValue(const std::string& name, CPelregApp& app) {
    if (auto value = ConfiguredMacro(name, app))
        return value;
    const size_t shortAt = name.find("Short");
    if (shortAt != std::string::npos && shortAt > 0 && shortAt + 5 == name.size()) {
        if (auto value = ConfiguredMacro(name.substr(0, shortAt), app))
            return value;
    }
    try {
        return BuiltInMacro(name, app);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

Colour GetSystemColour(int index) {
    if (SystemColourProvider())
        return SystemColourProvider()(index);
    if (index < 0 || index >= static_cast<int>(std::size(kClassicSystemColours)))
        return 0;
    return kClassicSystemColours[index];
}

void SetSystemColourProvider(std::function<Colour(int)> provider) { SystemColourProvider() = std::move(provider); }

void ExpandMacros(std::string& text, CPelregApp& app) {
    std::string result;
    std::string rest = text;
    for (size_t at = rest.find('@'); at != std::string::npos; at = rest.find('@')) {
        result += rest.substr(0, at);
        rest.erase(0, at + 1);
        const size_t close = rest.find('@');
        if (close == std::string::npos) {
            result += '@';
            result += rest;
            rest.clear();
            break;
        }
        const std::string name = rest.substr(0, close);
        rest.erase(0, close + 1);
        const std::optional<std::string> value = MacroValue(name, app);
        if (!value) {
            result += '@';
            result += name;
            result += '@';
        } else if (value->empty()) {
            // An empty value must not leave two spaces, or one dangling at the end.
            if (!rest.empty() && rest.front() == ' ' && (result.empty() || result.back() == ' '))
                rest.erase(0, 1);
            if (!result.empty() && result.back() == ' ' && rest.empty())
                result.pop_back();
        } else {
            result += *value;
        }
    }
    text = result + rest;
}

void ExpandMacros(std::string& text) { ExpandMacros(text, PelregApp()); }

void InsertProductCode(std::string& text, const std::string& productCode) {
    std::string result;
    size_t start = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", start)) {
        result += text.substr(start, at - start);
        result += productCode;
        start = at + 2;
    }
    result += text.substr(start);
    if (result.size() > 256)
        result.resize(256);
    text = std::move(result);
}

bool CPropString::SplitText(std::string& text) {
    parts_.clear();
    const size_t bar = text.find('|');
    if (bar == std::string::npos)
        return false;
    const std::string list = text.substr(bar + 1);
    text.erase(bar);
    ParseList(list);
    return true;
}

bool CPropString::ParseList(const std::string& list) {
    parts_.clear();
    const std::string all = list + "|";
    size_t start = 0;
    for (size_t bar = all.find('|'); bar != std::string::npos; bar = all.find('|', start)) {
        std::string part = all.substr(start, bar - start);
        TrimText(part, true, true);
        parts_.push_back(std::move(part));
        start = bar + 1;
    }
    return start == all.size();
}

bool CPropString::GetString(int index, std::string& out, const char* defaultValue) const {
    out = defaultValue ? defaultValue : "";
    if (index < 0 || index >= GetCount())
        return false;
    out = parts_[static_cast<size_t>(index)];
    return true;
}

bool CPropString::GetInt(int index, int32_t& out, int32_t defaultValue) const {
    out = defaultValue;
    if (index < 0 || index >= GetCount())
        return false;
    const std::string& part = parts_[static_cast<size_t>(index)];
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    int64_t value = 0;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9' && value <= 2147483648LL)
        value = value * 10 + (part[i++] - '0');
    if (value > 2147483647LL)
        value = negative ? 2147483648LL : 2147483647LL;
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool CPropString::GetColour(int index, Colour& out, Colour defaultValue) const {
    out = defaultValue;
    if (index < 0 || index >= GetCount())
        return false;
    return ParseColour(parts_[static_cast<size_t>(index)], out);
}

bool ParseColour(const std::string& part, Colour& out) {
    if (!part.empty() && part.front() == '$') {
        if (part.size() != 7)
            return false;
        int value[6];
        for (size_t i = 0; i < 6; ++i) {
            value[i] = HexDigit(part[i + 1]);
            if (value[i] < 0)
                return false;
        }
        out = MakeRgb(static_cast<uint8_t>(value[0] * 16 + value[1]), static_cast<uint8_t>(value[2] * 16 + value[3]),
                      static_cast<uint8_t>(value[4] * 16 + value[5]));
        return true;
    }
    for (const NamedColour& named : kColours) {
        if (EqualsNoCase(part, named.name)) {
            out = named.colour;
            return true;
        }
    }
    for (size_t i = 0; i < std::size(kSystemColourNames); ++i) {
        if (EqualsNoCase(part, kSystemColourNames[i])) {
            out = GetSystemColour(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

} // namespace pelreg
