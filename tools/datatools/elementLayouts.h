#pragma once
// Record layouts of the element types that may appear in an element stream. Each screen
// element type that comes in adds its row here; the compiler and the dump then handle it.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/screens/common/resourceIds.h"

namespace tavik::datatools {

enum class FieldType : uint8_t {
    Int32,
    Int16,
    Text, // fixed-width Windows-1252 text field of `size` bytes, ending in a zero
};

struct FieldLayout {
    const char* name;
    FieldType type;
    int size = 0;                               // Text only: bytes of the field
    std::optional<int32_t> defaultValue;        // absent: the field must be given
    std::optional<ids::IdKind> reference;       // the value names an id of this kind (0 = none)
};

struct ElementLayout {
    int32_t type;
    const char* name;
    std::vector<FieldLayout> fields;
};

// The layout of an element type, or null.
const ElementLayout* findElementLayout(int32_t type);
const ElementLayout* findElementLayout(const char* name);
// Types that the loader creates an element for: their records have a layout (once the element
// is built) and must not be written without one. Every other type is only its type word.
bool elementTypeHasRecord(int32_t type);
// Bytes of a record of this layout, without the type word.
int recordSize(const ElementLayout& layout);

} // namespace tavik::datatools
