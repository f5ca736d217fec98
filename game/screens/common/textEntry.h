#pragma once
// The text-entry pop-up (13): three lines of text over one entry field, OK and Cancel. OK
// answers only while the entry holds text; the text goes into the shared buffer and the
// handler is told 1, Cancel tells it 0. The pop-up closes before the handler runs.
#include <cstdint>
#include <string>

#include "engine/input/xEvent.h"

class xcElementList;

namespace tavik::screens {

namespace textEntryControl {
inline constexpr int32_t firstLine = 1, entry = 4, ok = 5, cancel = 6;
} // namespace textEntryControl

using textEntryAnswerFn = void (*)(int answer);

// Answers false when the pop-up could not be opened (the handler is not called then).
bool openTextEntry(const char* line1, const char* line2, const char* line3, textEntryAnswerFn answer);
bool textEntryIsOpen();

// What OK took from the entry (at most 79 characters).
std::string& textEntryBuffer();

int16_t textEntryEvent(const xcEvent* event);

} // namespace tavik::screens
