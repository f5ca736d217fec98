#pragma once
// The game's path-prefix callback. The engine object xcVorn keeps the callback the game
// gives it and forwards it here, so that the file layer (which sits below xcVorn) can ask
// for the folder to put before a prefixed name.
#include <cstdint>
#include <string>

// Answers the folder prefix for (prefix id, file name), e.g. "SAVE\\"; null when none is set.
using xPathPrefixFn = std::string (*)(int32_t prefixId, const char* name);

void xSetPathPrefixCallback(xPathPrefixFn callback);
xPathPrefixFn xGetPathPrefixCallback();
// The callback's answer, or "" when no callback is set (names then stay unchanged).
std::string xPathPrefixFor(int32_t prefixId, const char* name);
