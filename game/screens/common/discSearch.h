#pragma once
// The game disc. The old program looked for the CD-ROM drive holding "\hlv.ico"; here the
// disc is a folder (the data set ships one, "disc" beside the data, with that marker file)
// that the CD-ROM drive letter D: is mapped to, unless TAVIK_DRIVE_D maps the drive itself.
// TAVIK_DISC_DIR names another disc folder.
#include <cstdint>
#include <string>

// The letter of the drive holding the game disc; 0 when none was found.
extern char cdDriveLetter;
// 1 once the disc search has run; no music plays before it. A track that fails is disabled
// alone by the music service.
extern int16_t cdMusicEnabled;

inline constexpr const char* kDiscMarkerFile = "\\hlv.ico";

// Maps drive D: (CD-ROM) to the disc folder when the environment does not map it already and
// the folder exists; answers the folder used, or "" when nothing was changed.
std::string configureDiscDrive();

// Searches the CD-ROM drives A to Z for the marker, stores and answers the letter (0 for none)
// and sets cdMusicEnabled.
char findCdDrive();

// The engine's path-prefix callback: kind 2 is the disc's root ("D:\"), kind 3 its Startup
// folder ("D:\Startup\"); every other kind, and both without a disc, give "".
std::string cdPathCallback(int32_t kind, const char* name);
