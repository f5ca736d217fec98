#pragma once
// Text macros ("@Name@", filled from the configuration and the chosen country) and property strings
// ("text|part|part", colours and drawing properties carried by a static text).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pelreg {

class CPelregApp;

// COLORREF layout: red in the low byte, then green, then blue.
using Colour = uint32_t;
constexpr Colour MakeRgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}

// The current colour of a system colour index (0 to 20). The dialogs install the desktop's theme
// colours; until then the classic defaults answer.
Colour GetSystemColour(int index);
void SetSystemColourProvider(std::function<Colour(int)> provider);

// Replaces the macros of text. Values are inserted as they stand and never expanded again.
void ExpandMacros(std::string& text, CPelregApp& app);
void ExpandMacros(std::string& text);

// Puts the product code where a text holds "%s", as plain text: the text itself may come from the
// configuration and is never used as a format. The result is cut to 256 characters.
void InsertProductCode(std::string& text, const std::string& productCode);

class CPropString {
public:
    virtual ~CPropString() = default;
    virtual bool SplitText(std::string& text);
    virtual bool ParseList(const std::string& list);
    virtual int GetCount() const { return static_cast<int>(parts_.size()); }
    virtual bool GetString(int index, std::string& out, const char* defaultValue) const;
    virtual bool GetInt(int index, int32_t& out, int32_t defaultValue) const;
    virtual bool GetColour(int index, Colour& out, Colour defaultValue) const;

private:
    std::vector<std::string> parts_;
};

// A property part as a colour: "$rrggbb", a colour name or a system colour name.
bool ParseColour(const std::string& part, Colour& out);

} // namespace pelreg
