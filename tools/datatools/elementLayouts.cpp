#include "tools/datatools/elementLayouts.h"

#include <cstring>

namespace tavik::datatools {

namespace {

using K = ids::IdKind;

FieldLayout i32(const char* name) { return {name, FieldType::Int32, 4, std::nullopt, std::nullopt}; }
FieldLayout i32(const char* name, int32_t def) { return {name, FieldType::Int32, 4, def, std::nullopt}; }

const std::vector<ElementLayout>& layouts() {
    static const std::vector<ElementLayout> table = {
        // Shapes: id, corner points, visible flag and colours, all 32-bit.
        {7, "shapeLine", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {8, "shapeFilledBox", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {9, "shapeBox", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {10,
         "shape3DBox",
         {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour"),
          i32("colour2")}},
    };
    return table;
}

} // namespace

const ElementLayout* findElementLayout(int32_t type) {
    for (const auto& layout : layouts()) {
        if (layout.type == type) return &layout;
    }
    return nullptr;
}

const ElementLayout* findElementLayout(const char* name) {
    for (const auto& layout : layouts()) {
        if (std::strcmp(layout.name, name) == 0) return &layout;
    }
    return nullptr;
}

bool elementTypeHasRecord(int32_t type) { return (type >= 1 && type <= 14) || (type >= 17 && type <= 21); }

int recordSize(const ElementLayout& layout) {
    int size = 0;
    for (const auto& field : layout.fields) {
        size += field.type == FieldType::Int32 ? 4 : field.type == FieldType::Int16 ? 2 : field.size;
    }
    return size;
}

} // namespace tavik::datatools
