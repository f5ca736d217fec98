#include "regwizard/ui/Templates.h"

#include "regwizard/ui/Embedded.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pelreg::ui {
namespace {

struct StyleName {
    const char* name;
    uint32_t value;
};
constexpr StyleName kStyles[] = {
    {"WS_TABSTOP", style::kTabStop},         {"WS_GROUP", style::kGroup},
    {"WS_VSCROLL", style::kVScroll},         {"WS_BORDER", style::kBorder},
    {"WS_DISABLED", style::kDisabled},       {"SS_LEFT", style::kStaticLeft},
    {"SS_CENTER", style::kStaticCenter},     {"SS_RIGHT", style::kStaticRight},
    {"SS_LEFTNOWORDWRAP", style::kStaticLeftNoWordWrap}, {"SS_SIMPLE", style::kStaticSimple},
    {"SS_NOPREFIX", style::kStaticNoPrefix}, {"BS_PUSHBUTTON", style::kButtonPush},
    {"BS_DEFPUSHBUTTON", style::kButtonDefault}, {"BS_AUTOCHECKBOX", style::kButtonAutoCheckBox},
    {"BS_GROUPBOX", style::kButtonGroupBox}, {"ES_AUTOHSCROLL", style::kEditAutoHScroll},
    {"ES_READONLY", style::kEditReadOnly},   {"CBS_DROPDOWNLIST", style::kComboDropDownList},
};

// A cursor over one line: quoted strings, numbers, names and the separators "," and "|".
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    void SkipBlanks() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
            ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= line_.size() || line_[pos_] == ';';
    }
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < line_.size() && line_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Word(std::string& out) {
        SkipBlanks();
        const size_t start = pos_;
        while (pos_ < line_.size() && (std::isalnum(static_cast<unsigned char>(line_[pos_])) || line_[pos_] == '_'))
            ++pos_;
        out.assign(line_.substr(start, pos_ - start));
        return !out.empty();
    }
    bool Number(long& out) {
        SkipBlanks();
        const size_t start = pos_;
        if (pos_ < line_.size() && line_[pos_] == '-')
            ++pos_;
        if (pos_ + 1 < line_.size() && line_[pos_] == '0' && (line_[pos_ + 1] == 'x' || line_[pos_ + 1] == 'X')) {
            pos_ += 2;
            while (pos_ < line_.size() && std::isxdigit(static_cast<unsigned char>(line_[pos_])))
                ++pos_;
        } else {
            while (pos_ < line_.size() && std::isdigit(static_cast<unsigned char>(line_[pos_])))
                ++pos_;
        }
        const std::string digits(line_.substr(start, pos_ - start));
        if (digits.empty() || digits == "-" || digits.size() > 12)
            return false;
        out = std::strtol(digits.c_str(), nullptr, 0);
        return true;
    }
    bool Quoted(std::string& out) {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"')
            return false;
        ++pos_;
        out.clear();
        while (pos_ < line_.size()) {
            const char c = line_[pos_++];
            if (c == '"') {
                if (pos_ < line_.size() && line_[pos_] == '"') {
                    out += '"';
                    ++pos_;
                    continue;
                }
                return out.size() <= TemplateSet::kMaxText;
            }
            if (c == '\\' && pos_ < line_.size()) {
                const char e = line_[pos_++];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                continue;
            }
            out += c;
        }
        return false; // unterminated
    }
    bool Style(uint32_t& out) {
        out = 0;
        do {
            SkipBlanks();
            long number = 0;
            std::string name;
            if (pos_ < line_.size() && (std::isdigit(static_cast<unsigned char>(line_[pos_])))) {
                if (!Number(number) || number < 0)
                    return false;
                out |= static_cast<uint32_t>(number);
            } else if (Word(name)) {
                bool known = false;
                for (const StyleName& s : kStyles)
                    if (name == s.name) {
                        out |= s.value;
                        known = true;
                    }
                if (!known)
                    return false;
            } else {
                return false;
            }
        } while (Take('|'));
        return true;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

bool InRange(long v, long low, long high) { return v >= low && v <= high; }

} // namespace

std::optional<unsigned> StaticDrawTextFormat(uint32_t staticStyle) {
    switch (staticStyle & 0xF) {
    case style::kStaticLeft:
        return gdi::kDtWordBreak;
    case style::kStaticCenter:
        return gdi::kDtCenter | gdi::kDtWordBreak;
    case style::kStaticRight:
        return gdi::kDtRight | gdi::kDtWordBreak;
    case style::kStaticLeftNoWordWrap:
        return gdi::kDtSingleLine | gdi::kDtNoClip;
    case style::kStaticSimple:
        return gdi::kDtSingleLine;
    default:
        return std::nullopt;
    }
}

bool IsClass(const ControlTemplate& control, std::string_view className) {
    return EqualsNoCaseAscii(control.className, className);
}

bool TemplateSet::Parse(std::string_view text, std::string* error) {
    dialogs_.clear();
    tables_.clear();
    auto fail = [&](size_t line, const std::string& why) {
        if (error)
            *error = "dialog templates, line " + std::to_string(line) + ": " + why;
        dialogs_.clear();
        tables_.clear();
        return false;
    };
    if (text.size() > kMaxBytes)
        return fail(0, "file too large");
    DialogTemplate* current = nullptr;
    bool inBody = false;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        LineReader reader(line);
        if (reader.AtEnd())
            continue;
        std::string keyword;
        if (!reader.Word(keyword))
            return fail(lineNumber, "expected a keyword");
        if (keyword == "TABLE") {
            std::string name;
            std::array<uint32_t, 4> entries{};
            if (!reader.Word(name))
                return fail(lineNumber, "table without a name");
            for (uint32_t& entry : entries) {
                long value = 0;
                if (!reader.Take(',') || !reader.Number(value) || !InRange(value, 0, 65535))
                    return fail(lineNumber, "a table has four dialog ids");
                entry = static_cast<uint32_t>(value);
            }
            tables_[name] = entries;
        } else if (keyword == "DIALOG") {
            if (current)
                return fail(lineNumber, "DIALOG inside a dialog");
            long values[5];
            for (int i = 0; i < 5; ++i)
                if ((i > 0 && !reader.Take(',')) || !reader.Number(values[i]))
                    return fail(lineNumber, "DIALOG id, x, y, width, height");
            if (!InRange(values[0], 1, 65535) || dialogs_.count(static_cast<int>(values[0])))
                return fail(lineNumber, "bad or repeated dialog id");
            for (int i = 1; i < 5; ++i)
                if (!InRange(values[i], i < 3 ? -kMaxDialogUnits : 1, kMaxDialogUnits))
                    return fail(lineNumber, "dialog size out of range");
            current = &dialogs_[static_cast<int>(values[0])];
            current->id = static_cast<int>(values[0]);
            current->x = static_cast<int>(values[1]);
            current->y = static_cast<int>(values[2]);
            current->width = static_cast<int>(values[3]);
            current->height = static_cast<int>(values[4]);
        } else if (keyword == "CAPTION") {
            if (!current || inBody || !reader.Quoted(current->caption))
                return fail(lineNumber, "CAPTION \"text\" belongs before BEGIN");
        } else if (keyword == "FONT") {
            long points = 0;
            if (!current || inBody || !reader.Number(points) || !InRange(points, 4, 72) || !reader.Take(',') ||
                !reader.Quoted(current->fontFace))
                return fail(lineNumber, "FONT points, \"face\" belongs before BEGIN");
            current->fontPoints = static_cast<int>(points);
        } else if (keyword == "BEGIN") {
            if (!current || inBody)
                return fail(lineNumber, "BEGIN without a dialog");
            inBody = true;
        } else if (keyword == "END") {
            if (!inBody)
                return fail(lineNumber, "END without BEGIN");
            inBody = false;
            current = nullptr;
        } else if (keyword == "CONTROL") {
            if (!inBody)
                return fail(lineNumber, "CONTROL outside BEGIN and END");
            if (current->controls.size() >= kMaxControls)
                return fail(lineNumber, "too many controls");
            ControlTemplate control;
            long id = 0;
            if (!reader.Quoted(control.text) || !reader.Take(',') || !reader.Number(id) || !InRange(id, -1, 65535) ||
                !reader.Take(',') || !reader.Quoted(control.className) || !reader.Take(',') || !reader.Style(control.style))
                return fail(lineNumber, "CONTROL \"text\", id, \"class\", style, x, y, width, height");
            control.id = static_cast<int>(id);
            long rect[4];
            for (long& v : rect)
                if (!reader.Take(',') || !reader.Number(v) || !InRange(v, -kMaxDialogUnits, kMaxDialogUnits))
                    return fail(lineNumber, "control rectangle missing or out of range");
            control.x = static_cast<int>(rect[0]);
            control.y = static_cast<int>(rect[1]);
            control.width = static_cast<int>(rect[2]);
            control.height = static_cast<int>(rect[3]);
            if (control.width < 0 || control.height < 0)
                return fail(lineNumber, "negative control size");
            current->controls.push_back(std::move(control));
        } else {
            return fail(lineNumber, "unknown keyword " + keyword);
        }
        if (!reader.AtEnd())
            return fail(lineNumber, "unexpected text at the end of the line");
    }
    if (current)
        return fail(lineNumber, "dialog without END");
    return true;
}

const DialogTemplate* TemplateSet::Find(int id) const {
    auto found = dialogs_.find(id);
    return found == dialogs_.end() ? nullptr : &found->second;
}

std::array<uint32_t, 4> TemplateSet::MethodTable(std::string_view name) const {
    auto found = tables_.find(name);
    return found == tables_.end() ? std::array<uint32_t, 4>{} : found->second;
}

std::vector<int> TemplateSet::Ids() const {
    std::vector<int> ids;
    for (const auto& [id, dialog] : dialogs_)
        ids.push_back(id);
    return ids;
}

const TemplateSet& WizardTemplates() {
    static TemplateSet set;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::span<const uint8_t> bytes = FindEmbedded("PELREGDLG.rc");
        std::string error;
        if (!set.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
            std::fprintf(stderr, "pelreg: %s\n", error.c_str());
    });
    return set;
}

gdi::Font TemplateFont(const DialogTemplate& dialog) {
    gdi::Font font;
    font.face = dialog.fontFace;
    font.height = -((dialog.fontPoints * 96 + 36) / 72);
    return font;
}

BaseUnits MeasureBaseUnits(const gdi::Font& font) {
    gdi::DeviceContext dc = gdi::DeviceContext::MakeBitmap(8, 8, false);
    dc.SelectFont(font);
    const gdi::Point size = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    BaseUnits units;
    units.x = std::max(1, (size.x / 26 + 1) / 2);
    units.y = std::max(1, size.y);
    return units;
}

gdi::Rect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height) {
    const int left = gdi::MulDiv(x, units.x, 4);
    const int top = gdi::MulDiv(y, units.y, 8);
    return {left, top, left + gdi::MulDiv(width, units.x, 4), top + gdi::MulDiv(height, units.y, 8)};
}

} // namespace pelreg::ui
