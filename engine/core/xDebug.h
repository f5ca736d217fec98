#pragma once
// The engine's levelled debug log: level 0 is the most important, routine traces use 9.
// Messages go to an output callback and, when switched on, are appended to debug.out in
// the user directory, which never grows past a limit. Safe to call from several threads.
#include <cstdint>

using xDebugOutputFn = void (*)(const char* text);

// flags for xDebugInit
constexpr uint32_t xk_DEBUG_TIMESTAMPS = 1;   // stamps stay on once set
constexpr uint32_t xk_DEBUG_DELETEFILE = 2;   // delete an existing log file now

// Sets the callback (null: output is dropped), the file name (null or "": keep the current
// one; names longer than 15 characters are refused and keep it) and the flags; the start of
// the time stamps is now.
void xDebugInit(xDebugOutputFn callback, const char* fileName, uint32_t flags);
// Switches appending to the log file on (nonzero) or off; answers the previous setting.
int32_t xDebugSetFileLog(int32_t on);
// Once the log file reaches `bytes` (8 MB unless set; 0 or less restores that) it is moved
// to "<name>.old", replacing the one before, and the log starts a new file. Answers the
// previous limit.
int64_t xDebugSetFileLimit(int64_t bytes);
// Sets the threshold (messages of a level above it are dropped); answers the previous one.
int32_t xDebugSetLevel(int32_t level);
int32_t xDebugGetLevel();

// Logs text as it stands: never read as a format.
void xDebugText(int32_t level, const char* text);
// printf-style; only for literal formats, which the macro below enforces. Messages longer
// than 255 characters are cut.
void xDebugPrintfLiteral(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// xDebugPrintf(level, "literal %d", value): a format that is not a string literal does not
// compile, so a message can never be taken as a format. Log outside text with xDebugText.
#define xDebugPrintf(level, format, ...) xDebugPrintfLiteral((level), "" format __VA_OPT__(, ) __VA_ARGS__)

// Puts the log back to its state at load (tests).
void xDebugReset();
