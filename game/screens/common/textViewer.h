#pragma once
// The text viewer (pop-up 1): one rich-text file shown a page at a time, with the emblem of the
// force it belongs to. Briefings of the start screen, the about text and formation histories
// come through it.
#include "engine/input/xEvent.h"

#include <cstdint>
#include <string>

class xcElementList;

namespace tavik::screens {

namespace textViewerControl {
inline constexpr int32_t close = 1, next = 2, previous = 3, page = 4;
} // namespace textViewerControl

// Where the emblems of the three forces lie in the emblem sheet (bitmap 5).
inline constexpr int32_t kEmblemY = 98, kEmblemWidth = 35, kEmblemHeight = 43;
inline constexpr int32_t kEmblemAtX = 162, kEmblemAtY = 2;
// The dark slot under the emblem (palette entry 70, the dark olive of the colour cube).
inline constexpr int32_t kEmblemSlotX = 158, kEmblemSlotY = 0, kEmblemSlotWidth = 43, kEmblemSlotHeight = 48;
inline constexpr uint8_t kEmblemSlotColour = 70;

// The file (a game path, read with path-prefix 0) and its force (1 U.S., 2 British, 3 Axis;
// anything else shows no emblem).
void setTextDocument(const std::string& fileName, int16_t force);
void openTextViewer();
// The page shown (1 the first; 0 while nothing is loaded) and how many there are.
int32_t textViewerPage();
int32_t textViewerPageCount();

int16_t textViewerEvent(const xcEvent* event);
void textViewerRedraw(xcElementList* screen);
void textViewerPhase(int32_t phase);

} // namespace tavik::screens
