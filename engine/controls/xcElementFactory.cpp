// The element loader's table of types: one class per type word of an element stream.
#include "engine/controls/xcButton.h"
#include "engine/controls/xcCheckBox.h"
#include "engine/controls/xcElementFactory.h"
#include "engine/controls/xcEntryField.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcListBox.h"
#include "engine/controls/xcPicture.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/controls/xcShape.h"
#include "engine/controls/xcTextPage.h"

namespace {
// Read at the moment a text page is created, so a change affects later pages only.
xcElementMakerFn gTextPageMaker = nullptr;
} // namespace

void xSetTextPageMaker(xcElementMakerFn maker) { gTextPageMaker = maker; }

// Makes an empty element for a type word and hands ownership to the caller. Nothing is read here:
// the object has only its constructor's values until its xRead takes the record from the stream.
// Type 5, for example, gives an xcCheckBox and type 4 an xcRadioButton. The case labels are the
// classes' own kType constants, so two classes with the same number would not compile.
std::unique_ptr<xcElement> xCreateElement(int32_t type) {
    switch (type) {
    case xcBitmapButton::kType: return std::make_unique<xcBitmapButton>();
    case xcDrawnButton::kType: return std::make_unique<xcDrawnButton>();
    case xcDragPicture::kType: return std::make_unique<xcDragPicture>();
    case xcRadioButton::kType: return std::make_unique<xcRadioButton>();
    case xcCheckBox::kType: return std::make_unique<xcCheckBox>();
    case xcEntryField::kType: return std::make_unique<xcEntryField>();
    case xcShapeLine::kType: return std::make_unique<xcShapeLine>();
    case xcShapeFilledBox::kType: return std::make_unique<xcShapeFilledBox>();
    case xcShapeBox::kType: return std::make_unique<xcShapeBox>();
    case xcShape3DBox::kType: return std::make_unique<xcShape3DBox>();
    case xcHScrollBar::kType: return std::make_unique<xcHScrollBar>();
    case xcVScrollBar::kType: return std::make_unique<xcVScrollBar>();
    case xcTextList::kType: return std::make_unique<xcTextList>();
    case xcPictureList::kType: return std::make_unique<xcPictureList>();
    case xcPicture::kType: return std::make_unique<xcPicture>();
    case xcTextLabel::kType: return std::make_unique<xcTextLabel>();
    case xcDynamicLabel::kType: return std::make_unique<xcDynamicLabel>();
    case xk_ELEMENT_TEXT_PAGE:
        // The maker's result is passed on as it is; a null from it does not fall back to
        // xcTextPage.
        if (gTextPageMaker != nullptr) return gTextPageMaker();
        return std::make_unique<xcTextPage>();
    case xcLabelButton::kType: return std::make_unique<xcLabelButton>();
    // An unknown type word gives null, so the caller must test the result before using it.
    default: return nullptr;
    }
}
