#pragma once
// Dialog templates: the wizard's dialogs described in a readable text file (res/PELREGDLG.rc) in
// dialog units, read by a bounded parser, looked up by id and converted to pixels.
#include "regwizard/gdi/Gdi.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelreg::ui {

// Style bits of the old window classes that the templates name.
namespace style {
inline constexpr uint32_t kTabStop = 0x00010000;
inline constexpr uint32_t kGroup = 0x00020000;
inline constexpr uint32_t kVScroll = 0x00200000;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kDisabled = 0x08000000;
inline constexpr uint32_t kStaticLeft = 0x0;
inline constexpr uint32_t kStaticCenter = 0x1;
inline constexpr uint32_t kStaticRight = 0x2;
inline constexpr uint32_t kStaticLeftNoWordWrap = 0xB;
inline constexpr uint32_t kStaticSimple = 0xC;
inline constexpr uint32_t kStaticNoPrefix = 0x80;
inline constexpr uint32_t kButtonPush = 0x0;
inline constexpr uint32_t kButtonDefault = 0x1;
inline constexpr uint32_t kButtonAutoCheckBox = 0x3;
inline constexpr uint32_t kButtonGroupBox = 0x7;
inline constexpr uint32_t kEditAutoHScroll = 0x80;
inline constexpr uint32_t kEditReadOnly = 0x800;
inline constexpr uint32_t kComboDropDownList = 0x3;
} // namespace style

struct ControlTemplate {
    std::string text;
    int id = -1;
    std::string className;
    uint32_t style = 0;
    int x = 0, y = 0, width = 0, height = 0; // dialog units
};

struct DialogTemplate {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0; // dialog units
    std::string caption;
    int fontPoints = 8;
    std::string fontFace = "MS Sans Serif";
    std::vector<ControlTemplate> controls;
};

// The text styles of a static and the DrawText format each is drawn with; nullopt for statics that
// carry no text (frames, icons).
std::optional<unsigned> StaticDrawTextFormat(uint32_t staticStyle);
bool IsClass(const ControlTemplate& control, std::string_view className);

class TemplateSet {
public:
    // Limits that keep a damaged file from growing without bound.
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr size_t kMaxControls = 200;
    static constexpr size_t kMaxText = 1024;
    static constexpr int kMaxDialogUnits = 2000;

    // Answers false with a message naming the line when the text is not a valid template file.
    bool Parse(std::string_view text, std::string* error);

    const DialogTemplate* Find(int id) const;
    // A four-entry table of dialog ids by the available methods (CPelregApp::PickByMethods picks
    // from it); all 0 (no dialog) when the file has no table of that name.
    std::array<uint32_t, 4> MethodTable(std::string_view name) const;
    std::vector<int> Ids() const;

private:
    std::map<int, DialogTemplate> dialogs_;
    std::map<std::string, std::array<uint32_t, 4>, std::less<>> tables_;
};

// The templates built into the library (parsed once; a damaged built-in file is a build error that
// the tests catch, so this never fails at run time).
const TemplateSet& WizardTemplates();

// Dialog base units of a font: the average width of the letters and the font's height in pixels.
struct BaseUnits {
    int x = 6;
    int y = 13;
};
BaseUnits MeasureBaseUnits(const gdi::Font& font);
// The pixel height of a template font given in points (the desktop's 96 dots an inch).
gdi::Font TemplateFont(const DialogTemplate& dialog);
gdi::Rect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height);

} // namespace pelreg::ui
