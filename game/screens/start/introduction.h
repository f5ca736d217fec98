#pragma once
// The introduction at start-up (base screen 4): publisher and logo, the scrolling prologue, the
// cover, the tank film, the title, eleven story pictures and five maps, with music and sounds,
// all in the 640 x 279 band 101 rows below the top of the 640 x 480 picture.
//
// It runs on the UI thread: every wait and every palette fade pumps the engine's messages, and
// a left click or a key sets the skip flag, after which each step returns at once; a close
// request skips the rest the same way and the program then ends as it always does.
#include <cstdint>

namespace tavik::screens {

// The band's place on the screen: the 640 x 480 picture is centred on a larger screen, and the
// band, the film and every copy are placed from this one origin.
struct IntroBand {
    int32_t pictureX = 0, pictureY = 0; // top-left of the 640 x 480 picture on the screen
    int32_t x() const { return pictureX; }
    int32_t y() const { return pictureY + 101; }
};
inline constexpr int32_t kBandWidth = 640, kBandHeight = 279;
IntroBand introBandFor(int32_t screenWidth, int32_t screenHeight);

// A copy into the band clipped to it: the source rectangle moves with whatever part of the
// destination falls outside the band. Empty (w or h <= 0) when nothing is left.
struct BandCopy {
    int32_t sourceX, sourceY, width, height, bandX, bandY;
};
BandCopy clipToBand(BandCopy copy);

// One frame of the scrolling prologue: the text picture's rows from `textRow` drawn at band
// row `bandRow`, as many as fit in the band and the text. `done` once the last row of a text
// taller than the band has come up, or once the text reached the top when it is not taller.
struct ScrollFrame {
    int32_t bandRow, textRow, rows;
};
ScrollFrame scrollFrame(int32_t frame, int32_t textHeight);
bool scrollDone(int32_t frame, int32_t textHeight);
inline constexpr int32_t kScrollStartRow = 214;

// Whether start-up plays it: a disc was found, music is on, and TAVIK_NO_INTRO is not 1 (the
// player's switch, which the screen tests also use).
bool introductionWanted();
// Plays the introduction; with force 0 nothing happens while music is off.
void VornMovie(int16_t force);
// The introduction was cut short by a click, a key or a close request (for tests).
bool introductionSkipped();

} // namespace tavik::screens
