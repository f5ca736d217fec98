#pragma once
// The three thirds of the printed registration form, drawn as placeable metafiles. The library
// carries them as its built-in resources 3000, 3001 and 3002 of type "METAFILE"; the template tool
// writes the same bytes to files so they can be looked at and replaced.
#include "regwizard/print/wmf/Wmf.h"

namespace pelreg::wmf {

inline constexpr int kFormTemplateTop = 3000;
inline constexpr int kFormTemplateMiddle = 3001;
inline constexpr int kFormTemplateBottom = 3002;
inline constexpr std::string_view kMetafileResourceType = "METAFILE";

// Empty for a name that is not one of the three.
std::vector<uint8_t> MakeFormTemplate(int name);

class FormTemplateResources final : public ResourceModule {
public:
    FormTemplateResources();
    std::optional<std::span<const uint8_t>> FindResource(int name, std::string_view type) const override;

private:
    std::map<int, std::vector<uint8_t>> templates_;
};

// The one instance the wizard uses.
const FormTemplateResources& BuiltInFormTemplates();

// Where a placeholder's value may go, in its template's units: from its anchor across to right and
// down to bottom, clear of the texts and artwork around it.
struct FieldBox {
    int right = 0;
    int bottom = 0;
};
std::optional<FieldBox> FormFieldBox(std::string_view key);

// A numbered placeholder family ("~LREGISTERADDRESS1" to "~LREGISTERADDRESS6"). When the form holds
// more values than the template has slots, the first slot lays them all out as one block down to
// blockBottom, and the other slots print nothing.
struct FieldFamily {
    std::string_view prefix;
    int slots = 0;
    int blockBottom = 0;
};
// The family a key belongs to (its prefix followed by a slot number), or none.
std::optional<FieldFamily> FormFieldFamily(std::string_view key, int* slot = nullptr);

} // namespace pelreg::wmf
