/*
 * Keeps the row bookkeeping of list boxes, draws them and turns presses into list events. Adding a
 * row updates the counts and then the linked scroll bar, while selecting and scrolling leave flags
 * from which xDraw picks a whole repaint or a repaint of two rows. Text rows are drawn from stored
 * items, picture rows through the screen stack's cel-draw call.
 */
#include "engine/controls/xcListBox.h"

#include "engine/display/xDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"

#include <algorithm>
#include <cstring>

template <size_t N>
void xcListBox::readCommon(const xcRecord<N>& r) {
    id_ = r.i32(0);
    setRect(r.i32(4), r.i32(8), r.i32(12), r.i32(16));
    visible_ = r.i32(20) != 0 ? 1 : 0;
    barId_ = r.i32(24);
    rows_ = r.i16(28);
    // A row is at least one pixel high: a press divides by it.
    rowHeight_ = std::max<int16_t>(r.i16(32), 1);
}

// The index is stored without a range check; -1 means no selection. fullRedraw_ is left alone, so
// that for a row in view xDraw repaints just the old and the new selection.
void xcListBox::xSelect(int32_t index) {
    selected_ = static_cast<int16_t>(index);
    if (index >= topRow_ && index <= lastRow_) {
        changed_ = 1;
        redraw_ = 1;
    }
}

void xcListBox::xScrollTo(int32_t top) {
    // The last page stays full: with 20 items and 8 rows, a top of 15 becomes 12 and lastRow_
    // becomes 19. With fewer items than rows the limit is negative and the top becomes 0.
    top = std::max(std::min(top, count_ - rows_), 0);
    if (top == topRow_) return;
    topRow_ = static_cast<int16_t>(top);
    lastRow_ = static_cast<int16_t>(std::min(top + rows_ - 1, count_ - 1));
    rowsShown_ = static_cast<int16_t>(lastRow_ - top + 1);
    fullRedraw_ = 1;
    changed_ = 1;
    redraw_ = 1;
    if (bar_ != nullptr) bar_->xSetValue(top);
}

void xcListBox::xClear() {
    selected_ = -1;
    drawnSelection_ = -1;
    topRow_ = 0;
    rowsShown_ = 0;
    lastRow_ = -1;
    count_ = 0;
    fullRedraw_ = 1;
    changed_ = 1;
    redraw_ = 1;
}

// The visible part grows until the page is full, then only the count does. With 8 rows and topRow_
// 0, the third item gives lastRow_ 2, while the ninth leaves it at 7 and makes count_ 9.
void xcListBox::appendRow() {
    if (rowsShown_ < rows_) {
        ++rowsShown_;
        lastRow_ = static_cast<int16_t>(topRow_ + rowsShown_ - 1);
    }
    ++count_;
    fullRedraw_ = 1;
    changed_ = 1;
    redraw_ = 1;
}

void xcListBox::refreshBar() {
    if (bar_ == nullptr) return;
    // The bar's value is a top row, so its range ends where the last page starts: 20 items in 8
    // rows give 0 to 12, with a page of 7 that keeps one row in sight. If everything fits, the bar
    // is disabled.
    bar_->xSetRange(0, count_ - rows_, rows_ - 1);
    if (count_ > rows_)
        bar_->xEnable();
    else
        bar_->xDisable();
    bar_->xSetValue(topRow_);
    bar_->xDraw();
}

void xcListBox::drawFrame() {
    xRectScr(left_, top_, width_, height_, static_cast<uint8_t>(frameColour_));
    xFillRectScr(left_ + 1, top_ + 1, width_ - 2, height_ - 2, static_cast<uint8_t>(fillColour_));
}

// ---------------------------------------------------------------------------------------

xcReadResult xcTextList::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    fontId_ = r.i32(36);
    fillColour_ = static_cast<uint16_t>(r.i16(40));
    selectColour_ = static_cast<uint16_t>(r.i16(44));
    textColour_ = static_cast<uint16_t>(r.i16(48));
    selectTextColour_ = static_cast<uint16_t>(r.i16(52));
    frameColour_ = static_cast<uint16_t>(r.i16(56));
    return xcReadResult::Keep;
}

void xcTextList::xClear() {
    items_.clear();
    xcListBox::xClear();
}

void xcTextList::xAddItem(const char* text) {
    if (text != nullptr && count_ < kMaxItems) {
        // The array starts zeroed and is one longer than the copy, so a text cut at 32 characters
        // still ends in a zero.
        std::array<char, kItemChars + 1> item{};
        std::strncpy(item.data(), text, kItemChars);
        items_.push_back(item);
        appendRow();
    }
    refreshBar();
}

void xcTextList::xGetItem(int32_t index, char* buffer) const {
    if (buffer == nullptr) return;
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, items_[static_cast<size_t>(index)].data(), kItemChars + 1);
}

void xcTextList::drawRow(int32_t index, bool selected) {
    const int32_t r = rowTop(index);
    if (selected) xFillRectScr(left_ + 1, r, width_ - 2, rowHeight_, static_cast<uint8_t>(selectColour_));
    else xFillRectScr(left_ + 1, r, width_ - 2, rowHeight_, static_cast<uint8_t>(fillColour_));
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    xcTextStyle style;
    style.fontId = fontId_;
    style.colour = static_cast<uint8_t>(selected ? selectTextColour_ : textColour_);
    xElementDrawText(style, left_ + 6, r + 1, items_[static_cast<size_t>(index)].data());
}

void xcTextList::xDraw() {
    // changed_ is 0 when the redraw was asked for from outside the list, for example by xMarkAll;
    // what is on the screen is then unknown and everything is painted. If only the selection
    // moved, changed_ is 1 and fullRedraw_ is 0, and two rows are enough.
    if (changed_ == 0 || fullRedraw_ != 0) {
        drawFrame();
        for (int32_t i = 0; i < rowsShown_ && topRow_ >= 0 && count_ >= 1; ++i) {
            const int32_t n = topRow_ + i;
            const bool selected = n == selected_;
            const int32_t r = rowTop(n);
            if (selected) xFillRectScr(left_ + 1, r, width_ - 2, rowHeight_, static_cast<uint8_t>(selectColour_));
            if (static_cast<size_t>(n) < items_.size()) {
                xcTextStyle style;
                style.fontId = fontId_;
                style.colour = static_cast<uint8_t>(selected ? selectTextColour_ : textColour_);
                xElementDrawText(style, left_ + 6, r + 1, items_[static_cast<size_t>(n)].data());
            }
        }
    } else {
        // The old row goes first, so that when both indices are the same the row ends up
        // highlighted.
        if (rowShown(drawnSelection_)) drawRow(drawnSelection_, false);
        if (rowShown(selected_)) drawRow(selected_, true);
    }
    drawnSelection_ = selected_;
    fullRedraw_ = 0;
    changed_ = 0;
    redraw_ = 0;
}

// ---------------------------------------------------------------------------------------

xcReadResult xcPictureList::xRead(xcResStream& stream) {
    xcRecord<kRecordSize> r;
    if (!r.xLoad(stream)) return xcReadResult::Fail;
    readCommon(r);
    fillColour_ = static_cast<uint16_t>(r.i16(36));
    selectColour_ = static_cast<uint16_t>(r.i16(40));
    frameColour_ = static_cast<uint16_t>(r.i16(44));
    return xcReadResult::Keep;
}

void xcPictureList::xAddItem() {
    appendRow();
    refreshBar();
}

void xcPictureList::drawRow(int32_t index, bool selected) {
    const int32_t r = rowTop(index);
    xFillRectScr(left_ + 1, r, width_ - 2, rowHeight_, static_cast<uint8_t>(selected ? selectColour_ : fillColour_));
    if (xScreenStack != nullptr) xScreenStack->xCallCelDraw(id_, left_ + 6, r, index);
}

void xcPictureList::xDraw() {
    // The cel-draw handler may close this screen. The guard puts that off until the end of this
    // method, after the last fields are written.
    xcScreenBusy busy;
    if (changed_ == 0 || fullRedraw_ != 0) {
        drawFrame();
        for (int32_t i = 0; i < rowsShown_ && topRow_ >= 0 && count_ >= 1; ++i) {
            const int32_t n = topRow_ + i;
            const int32_t r = rowTop(n);
            if (n == selected_)
                xFillRectScr(left_ + 1, r, width_ - 2, rowHeight_, static_cast<uint8_t>(selectColour_));
            if (xScreenStack != nullptr) xScreenStack->xCallCelDraw(id_, left_ + 6, r, n);
        }
    } else {
        if (rowShown(drawnSelection_)) drawRow(drawnSelection_, false);
        if (rowShown(selected_)) drawRow(selected_, true);
    }
    drawnSelection_ = selected_;
    fullRedraw_ = 0;
    changed_ = 0;
    redraw_ = 0;
}

// ---------------------------------------------------------------------------------------

void xLinkListsToBars(xcElementList& screen) {
    for (size_t i = 0; i < screen.xElementCount(); ++i) {
        xcElement* e = screen.xElementAt(i);
        if (e->xGetType() != xcTextList::kType && e->xGetType() != xcPictureList::kType) continue;
        auto* list = static_cast<xcListBox*>(e);
        if (list->xBarId() == 0) continue;
        xcElement* target = screen.xFindElement(list->xBarId());
        if (target == nullptr ||
            (target->xGetType() != xcHScrollBar::kType && target->xGetType() != xcVScrollBar::kType))
            continue;
        auto* bar = static_cast<xcScrollBar*>(target);
        list->xSetBar(bar);
        bar->xSetList(list);
        // An empty list has nothing to scroll; refreshBar enables the bar once there are more
        // items than rows.
        bar->xDisable();
    }
}

xcListBox* xListAt(int32_t x, int32_t y) {
    xcElementList* top = xScreenStack != nullptr ? xScreenStack->xTop() : nullptr;
    if (top == nullptr) return nullptr;
    for (size_t i = 0; i < top->xElementCount(); ++i) {
        xcElement* e = top->xElementAt(i);
        if ((e->xGetType() == xcTextList::kType || e->xGetType() == xcPictureList::kType) && e->xContains(x, y))
            return static_cast<xcListBox*>(e);
    }
    return nullptr;
}

bool xListPress(int32_t x, int32_t y, bool doubleClick, bool right) {
    const int32_t wx = x, wy = y;
    if (xScreenStack != nullptr) xScreenStack->xRemoveOffset(x, y);
    xcListBox* list = xListAt(x, y);
    if (list == nullptr) return false;
    // The 1 skips the frame. With the list's top at 50, rows 10 high and y at 73, this is 22 / 10
    // = row 2, which is item 7 when the top row is 5. A press on the frame line itself gives -1 /
    // 10, which truncates to row 0.
    const int32_t row = (y - list->xTop() - 1) / list->xRowHeight();
    if (row >= list->xRowsShown() || row < 0) return true;
    const int32_t n = list->xTopRow() + row;
    // Copied before the draw below: a picture list's handler may close the screen there, and the
    // list may be gone when the event is posted.
    const int32_t id = list->xGetId();
    if (right) {
        xPostEvent(xcEvent::make(xk_EVENT_LIST_RCLICK, id, n, wx, wy, x, y));
        return true;
    }
    // The first click of a double click selects the row and the second finds it selected, so
    // activation is posted from here. A single click on the selected row is taken without an
    // event.
    if (n == list->xSelected()) {
        if (doubleClick) xPostEvent(xcEvent::make(xk_EVENT_LIST_ACTIVATE, id, n, wx, wy, x, y));
        return true;
    }
    list->xSelect(n);
    list->xDraw();
    xPostEvent(xcEvent::make(xk_EVENT_LIST_SELECT, id, n, wx, wy, x, y));
    return true;
}
