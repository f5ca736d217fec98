#pragma once
// The game palette: 256 colours of 6-bit red, green and blue plus the two colour remap tables,
// as TAVIK.PAL holds them (768 + 256 + 256 bytes). Entries 10 to 245 belong to the program;
// 11 is magenta, the transparent colour of every keyed blit.
//
// Palette source format (one directive per line, '#' starts a comment):
//   <index> #RRGGBB [note]        an entry, given as 8-bit values (stored shifted right by 2)
//   cube <first> <steps>          a steps x steps x steps colour cube from entry <first>
//   ramp <first> <last> #RRGGBB #RRGGBB   an even ramp between two colours
//   system                        the standard static colours at 0-9 and 246-255
//   cycle #RRGGBB x 5             the colour-cycled run 235-239 (replaces what a cube or ramp
//                                 gave those entries)
//   remap1 darken <percent>       remap table 1: every colour at that brightness (shadows)
//   remap1 grey <percent>         ... or as a grey of that brightness
//   remap2 darken|grey <percent>  remap table 2 likewise
// Every program entry 10-245 must be given, and 11 must be #FF00FF. Remap targets are the
// nearest program colour (never 11); colour 11 remaps to itself.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/datatools/diagnostics.h"

namespace tavik::datatools {

// Entries 235-239 are cycled by the map screen (rotated one place every 100 ms): a picture
// that used them would flicker, so only the selection marker's frames may. The nearest-colour
// search never answers them, so neither drawn art nor the remap tables land there.
inline constexpr int kCycledFirst = 235, kCycledLast = 239;
inline constexpr bool isCycledColour(int index) { return index >= kCycledFirst && index <= kCycledLast; }

struct Rgb6 {
    uint8_t r = 0, g = 0, b = 0;
};

struct Palette {
    std::array<Rgb6, 256> colours{};
    std::array<uint8_t, 256> remap1{};
    std::array<uint8_t, 256> remap2{};

    std::vector<uint8_t> toBytes() const;
    // Reads a .PAL file as the engine does: 768 colour bytes, then the optional remap tables
    // (missing ones become all 10 and all 15). nullopt for a short or damaged file.
    static std::optional<Palette> fromBytes(const std::vector<uint8_t>& bytes);

    // The nearest program colour (10-245, never 11 nor the cycled run) to an 8-bit colour, with the engine's
    // weighting 3 red, 4 green, 2 blue; ties keep the lower entry.
    uint8_t nearestProgramColour(int r8, int g8, int b8) const;
};

std::optional<Palette> buildPalette(const std::string& sourceName, const std::string& sourceText, Diagnostics& diag);

} // namespace tavik::datatools
