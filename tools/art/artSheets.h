#pragma once
// The pictures of the data set, one drawing function per bitmap file. Each draws the whole
// picture into a canvas of the size its record in data/res/bitmaps.json gives.
#include "tools/art/artCanvas.h"

namespace tavik::art {

// The terrain grid of the play area (rows of class letters, row 1 first), for the small map;
// without it the small map is plain ground.
void setTerrainGrid(std::vector<std::string> rows);

void drawPointerSheet(Canvas& c);     // 61
void drawStartBackdrop(Canvas& c);    // 1
void drawStartParts(Canvas& c);       // 3
void drawLoadingBackdrop(Canvas& c);  // 4
void drawLoadingSheet(Canvas& c, int sheet); // 48-50
// The staff map of the Ardennes at stage 0-14 (each stage adds a layer), w x h at (x, y).
void drawStaffMap(Canvas& c, int x, int y, int w, int h, int stage);
// The introduction: picture `id` (62, 63, 65-95, 96-117, 122) and its palettes.
void drawIntroPicture(Canvas& c, int id);
void winterLandscape(Canvas& c, int w, int h, int force, bool wrecked, double tankAt);
void drawMessageBox(Canvas& c);       // 7
void drawSummaryBackdrop(Canvas& c);  // 8
void drawButtonSheet(Canvas& c);      // 6
void drawForceEmblems(Canvas& c);     // 5
void drawMapBackdrop(Canvas& c);      // 2
void drawMapButtonSheet(Canvas& c);   // 37
void drawMinimapSheet(Canvas& c);     // 58
void drawPlainTiles(Canvas& c);       // 9
void drawDetailTiles(Canvas& c, int sheet); // 18-28
void drawIconSheet(Canvas& c);        // 11
void drawOverviewMap(Canvas& c);      // 34
void drawRoadSheet(Canvas& c);        // 12
void drawPartsSheet(Canvas& c);       // 14
void drawSidePanelSheet(Canvas& c);   // 15
void drawPanelParts(Canvas& c);       // 17
void drawMarkerSheet(Canvas& c);      // 29
void drawCardSheet(Canvas& c);        // 31
// The special-phase panel's cells: on the side-panel sheet (15) and on the panel sheet (17).
void drawSpecialPanelCells(Canvas& c);
void drawGreifSlotCells(Canvas& c);
void drawCardBackground(Canvas& c, int variant); // views\popup0, popup1 (30)
void drawMiscSheet(Canvas& c);        // 32
void drawUnitTypeSheet(Canvas& c);    // 51
void drawTurnPicture(Canvas& c, int force); // views\aldturn, britturn, axsturn (16)
void drawEndPicture(Canvas& c, int code);    // eanim\alvictory, aldefeat, axvictory, axdefeat, error (118)
void drawOverviewMarkers(Canvas& c);  // 35
void drawCombatPanel(Canvas& c);      // 33
void drawStatusSheet(Canvas& c);      // 42
void drawFormationFrames(Canvas& c);  // 44
void drawSenderPictures(Canvas& c);   // 46
void drawFlags(Canvas& c);            // 54
void drawScheduleSheet(Canvas& c);    // 57
void drawEndEmblems(Canvas& c);       // 119
void drawSliders(Canvas& c);          // 125
void drawTextViewer(Canvas& c);       // 123, the text viewer's backdrop and buttons
void drawScheduleBackdrop(Canvas& c); // 171, the schedule pop-up
void drawEquipmentBackdrop(Canvas& c); // 172, the equipment reference
void drawStatusBackdrop(Canvas& c); // 173, the status report
void drawHistoryBackdrop(Canvas& c);   // 177, the turn history
void drawOrderOfBattleBackdrop(Canvas& c); // 175, the order of battle
// The picture of one side's order of battle (views\aldob, axsob: 43) for force 1 or 3.
void drawOrderOfBattleView(Canvas& c, int force, const char* title);
void drawPortraitSheet(Canvas& c, int sheet); // popups\b-gen1.. (52)
// An equipment entry's picture, 240 x 80: category 0 armour, 1 mechanised, 2 artillery, 3 aircraft.
void drawEquipmentPicture(Canvas& c, int category, char nation, const std::string& name);
void drawTestBackdrop(Canvas& c);     // 901, the developer test screen
void drawNetStartBackdrop(Canvas& c); // 130, the network start screen
void drawAssaultBackdrop(Canvas& c);  // 145, the assault screen
void drawTextEntryBackdrop(Canvas& c); // 160, the text entry
void drawMessageLogBackdrop(Canvas& c); // 161, the message log
void drawTestButtonSheet(Canvas& c);  // 900
// A picture the game assigns to a bitmap by file name (order of battle, bridge results).
void drawViewPicture(Canvas& c, const char* title, const char* subtitle, int force);

// Shared pieces of the look.
// A raised panel: face colour with a light and a dark edge, `depth` pixels.
void panel(Canvas& c, int x, int y, int w, int h, uint8_t face, int depth = 2);
// A sunken well (for lists and readouts).
void well(Canvas& c, int x, int y, int w, int h, uint8_t face);
// An olive-drab plate with rivets, the frame style of the game's screens.
void plate(Canvas& c, int x, int y, int w, int h);
// A button picture in four state rows (normal, pressed, disabled, highlighted) of height h.
void buttonRows(Canvas& c, int x, int y, int w, int h, const char* label, const char* font = "DejaVu Sans Bold",
                double px = 10);
// A force's emblem on its colour: the U.S. star (force 1), the British roundel (2), the cross (3).
void forceEmblem(Canvas& c, int x, int y, int w, int h, int force);
// Weather picture of code 1 clear, 2 overcast, 3 bleak.
void weatherPicture(Canvas& c, int x, int y, int w, int h, int code);

// A 32-bit integer hash with every input bit spread over the output (deterministic).
uint32_t mixBits(uint32_t a);
// Smooth value noise in 0..1 (deterministic: a hash of the lattice and the seed).
double noise(double x, double y, uint32_t seed);
// Topographic ground: `base` with contour lines in `line` drawn where the noise field crosses
// one of its levels, like the hill shading of a staff map.
void contours(Canvas& c, int x, int y, int w, int h, uint8_t base, uint8_t line, double scale, int levels,
              uint32_t seed);
// Aged paper: `face` flecked with `stain`, more towards the edges.
void agedPaper(Canvas& c, int x, int y, int w, int h, uint8_t face, uint8_t stain, uint32_t seed);

// The five-pointed star of the U.S. forces and the cross of the German forces.
void star(cairo_t* cr, double cx, double cy, double radius);
void balkenkreuz(Canvas& c, cairo_t* cr, double cx, double cy, double size);

} // namespace tavik::art
