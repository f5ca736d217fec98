#include "tools/datatools/elementLayouts.h"

#include <cstring>

namespace tavik::datatools {

namespace {

using K = ids::IdKind;

FieldLayout i32(const char* name) { return {name, FieldType::Int32, 4, std::nullopt, std::nullopt}; }
FieldLayout i32(const char* name, int32_t def) { return {name, FieldType::Int32, 4, def, std::nullopt}; }
FieldLayout ref(const char* name, K kind) { return {name, FieldType::Int32, 4, 0, kind}; }
// Texts default to empty; a name of the layout's text field may still be given.
FieldLayout textOpt(const char* name, int size) { return {name, FieldType::Text, size, 0, std::nullopt}; }

// The fields every bitmap and label button begins with.
std::vector<FieldLayout> bitmapButtonFields() {
    return {i32("id"), i32("x"), i32("y"), i32("visible", 1), i32("keyed", 0), ref("bitmap", K::Bitmap),
            i32("sourceX", 0), i32("sourceY", 0), i32("width"), i32("height"), i32("default", 0),
            textOpt("helpTitle", 16), textOpt("helpText", 64), i32("hotKey", 0)};
}

std::vector<FieldLayout> labelButtonFields() {
    std::vector<FieldLayout> f = bitmapButtonFields();
    for (FieldLayout extra : {i32("shadowColour2", 0), i32("shadowColour1", 0), i32("unused", 0), i32("labelColour", 0),
                              i32("activeColour", 0), ref("font", K::Font), i32("shadowed", 0), textOpt("label", 16)})
        f.push_back(extra);
    return f;
}

// Check box fields from offset 124 on (the radio button has its group first).
std::vector<FieldLayout> boxFields(bool radio) {
    std::vector<FieldLayout> f = {i32("id"), i32("x"), i32("y"), i32("visible", 1), i32("width"), i32("height"),
                                  textOpt("helpTitle", 16), textOpt("helpText", 64), i32("hotKey", 0), i32("keyed", 0),
                                  ref("bitmap", K::Bitmap), i32("sourceX", 0), i32("sourceY", 0)};
    if (radio) f.push_back(i32("group"));
    for (FieldLayout extra : {i32("colourA", 0), i32("colourB", 0), i32("colourC", 0), i32("textColour1", 0),
                              i32("textColour2", 0), ref("font", K::Font), i32("drawn3D", 0), textOpt("label", 16)})
        f.push_back(extra);
    return f;
}

std::vector<FieldLayout> scrollBarFields() {
    return {i32("id"), i32("x"), i32("y"), i32("unused1", 0), i32("unused2", 0), i32("width"), i32("height"),
            i32("visible", 1), i32("minimum", 0), i32("maximum", 100), i32("arrowKeys", 0), i32("pageKeys", 0),
            i32("unused3", 0), ref("endArrowCut", K::Cut), ref("endArrowPressedCut", K::Cut),
            ref("endArrowDisabledCut", K::Cut), ref("startArrowCut", K::Cut), ref("startArrowPressedCut", K::Cut),
            ref("startArrowDisabledCut", K::Cut), ref("trackCut", K::Cut), ref("thumbCut", K::Cut),
            i32("trackFill", 0), i32("thumbColour1", 0), i32("thumbColour2", 0), i32("trackFrame", 0)};
}

std::vector<FieldLayout> labelFields(bool withText) {
    std::vector<FieldLayout> f = {i32("id"), i32("x"), i32("y"), i32("visible", 1), i32("colour", 0),
                                  i32("shadowColour1", 0), i32("shadowColour2", 0), ref("font", K::Font),
                                  i32("alignment", 0), i32("effect", 0)};
    if (withText) f.push_back(textOpt("text", 64));
    return f;
}

const std::vector<ElementLayout>& layouts() {
    static const std::vector<ElementLayout> table = {
        {1, "bitmapButton", bitmapButtonFields()},
        {2,
         "drawnButton",
         {i32("id"), i32("x"), i32("y"), i32("visible", 1), i32("width"), i32("height"), i32("default", 0),
          textOpt("helpTitle", 16), textOpt("helpText", 64), i32("hotKey", 0), i32("lightColour", 0),
          i32("darkColour", 0), i32("faceColour", 0), i32("labelColour", 0), i32("activeColour", 0),
          ref("font", K::Font), i32("outlined", 0), textOpt("label", 16)}},
        {3,
         "dragPicture",
         {i32("id"), i32("x"), i32("y"), i32("visible", 1), ref("cut", K::Cut), i32("width"), i32("height"),
          textOpt("helpTitle", 16), textOpt("helpText", 64)}},
        {4, "radioButton", boxFields(true)},
        {5, "checkBox", boxFields(false)},
        {6,
         "entryField",
         {i32("id"), i32("x"), i32("y"), i32("visible", 1), i32("width"), i32("height"), i32("tabOrder", 0),
          textOpt("helpTitle", 16), textOpt("helpText", 64), i32("drawn3D", 0), i32("boxColour2", 0),
          i32("boxColour1", 0), i32("fillColour", 0), i32("frameColour", 0), i32("textColour", 0),
          i32("caretColour1", 0), i32("caretColour2", 0), ref("font", K::Font), i32("maxLength", 79),
          i32("numeric", 0), i32("minimum", 0), i32("maximum", 0)}},
        // Shapes: id, corner points, visible flag and colours, all 32-bit.
        {7, "shapeLine", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {8, "shapeFilledBox", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {9, "shapeBox", {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour")}},
        {10,
         "shape3DBox",
         {i32("id"), i32("x1"), i32("y1"), i32("x2"), i32("y2"), i32("visible", 1), i32("colour"),
          i32("colour2")}},
        {11, "hScrollBar", scrollBarFields()},
        {12, "vScrollBar", scrollBarFields()},
        {13,
         "textList",
         {i32("id"), i32("x"), i32("y"), i32("width"), i32("height"), i32("visible", 1), i32("scrollBar", 0),
          i32("rows"), i32("rowHeight"), ref("font", K::Font), i32("fillColour", 0), i32("selectColour", 0),
          i32("textColour", 0), i32("selectTextColour", 0), i32("frameColour", 0)}},
        {14,
         "pictureList",
         {i32("id"), i32("x"), i32("y"), i32("width"), i32("height"), i32("visible", 1), i32("scrollBar", 0),
          i32("rows"), i32("rowHeight"), i32("fillColour", 0), i32("selectColour", 0), i32("frameColour", 0)}},
        {17, "picture", {i32("id"), i32("x"), i32("y"), i32("visible", 1), ref("cut", K::Cut)}},
        {18, "textLabel", labelFields(true)},
        {19, "dynamicLabel", labelFields(false)},
        {20,
         "textPage",
         {i32("id"), i32("x"), i32("y"), i32("width"), i32("height"), i32("visible", 1), i32("colour", 0),
          i32("shadowColour1", 0), i32("shadowColour2", 0), ref("font", K::Font), i32("effect", 0)}},
        {21, "labelButton", labelButtonFields()},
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
