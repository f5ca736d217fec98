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

} // namespace pelreg::wmf
