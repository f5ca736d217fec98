#pragma once
// List boxes: rows of text items, or rows the screen's cel-draw handler draws. A list linked
// to a scroll bar keeps the bar's range and is scrolled by it. Lists take presses only.
#include "engine/controls/xcElement.h"

#include <array>
#include <cstdint>
#include <vector>

class xcScrollBar;
class xcElementList;

class xcListBox : public xcElement {
public:
    void xSelect(int32_t index);
    void xScrollTo(int32_t top);
    virtual void xClear();

    int32_t xBarId() const { return barId_; }
    xcScrollBar* xBar() const { return bar_; }
    void xSetBar(xcScrollBar* bar) { bar_ = bar; }
    int32_t xRows() const { return rows_; }
    int32_t xRowHeight() const { return rowHeight_; }
    int32_t xTopRow() const { return topRow_; }
    int32_t xLastRow() const { return lastRow_; }
    int32_t xSelected() const { return selected_; }
    int32_t xRowsShown() const { return rowsShown_; }
    int32_t xCount() const { return count_; }

protected:
    // One more row: the bookkeeping shared by every kind of list.
    void appendRow();
    // The linked bar takes the list's range, page and position.
    void refreshBar();
    template <size_t N>
    void readCommon(const xcRecord<N>& r);
    void drawFrame();
    int32_t rowTop(int32_t index) const { return top_ + (index - topRow_) * rowHeight_ + 1; }
    bool rowShown(int32_t index) const { return index >= 0 && index >= topRow_ && index <= lastRow_; }

    int32_t barId_ = 0;
    xcScrollBar* bar_ = nullptr;
    int16_t rows_ = 0;
    uint16_t fillColour_ = 0;
    uint16_t selectColour_ = 0;
    uint16_t frameColour_ = 0;
    int16_t rowHeight_ = 1;
    int32_t fullRedraw_ = 1;
    int32_t changed_ = 1;
    int16_t topRow_ = 0;
    int16_t lastRow_ = -1;
    int16_t selected_ = -1;
    int16_t rowsShown_ = 0;
    int16_t count_ = 0;
    int16_t drawnSelection_ = -1;
};

class xcTextList : public xcListBox {
public:
    static constexpr int32_t kType = 13;
    static constexpr int32_t kRecordSize = 60;
    static constexpr int32_t kMaxItems = 1000;
    static constexpr size_t kItemChars = 32;

    xcTextList() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    void xClear() override;
    // Null only refreshes the linked bar.
    void xAddItem(const char* text);
    // Copies item `index` into buffer (at least 33 bytes); "" for an index out of range.
    void xGetItem(int32_t index, char* buffer) const;

private:
    void drawRow(int32_t index, bool selected);

    int32_t fontId_ = 0;
    uint16_t textColour_ = 0;
    uint16_t selectTextColour_ = 0;
    std::vector<std::array<char, kItemChars + 1>> items_;
};

class xcPictureList : public xcListBox {
public:
    static constexpr int32_t kType = 14;
    static constexpr int32_t kRecordSize = 48;

    xcPictureList() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    // One more row for the cel-draw handler to draw.
    void xAddItem();

private:
    void drawRow(int32_t index, bool selected);
};

// Every list of the screen whose bar id is set gets that bar (which is disabled).
void xLinkListsToBars(xcElementList& screen);
// The first list of the top screen holding the view-relative point, or null.
xcListBox* xListAt(int32_t x, int32_t y);
// The view's press hook for lists; (x, y) window coordinates. Answers whether it was taken.
bool xListPress(int32_t x, int32_t y, bool doubleClick, bool right);
