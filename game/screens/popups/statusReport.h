#pragma once
// The status report (pop-up 10), from the map's status button and the end screen: both sides'
// victory points and, for the side shown, one of two views. The places view lists the places
// that have a holder with a small map of them; the place selected shows its holder, its
// scoring windows, the turns held and the points gained. The units view shows the enemy units
// the side has destroyed in four columns of twelve rows by loss group, with counts and totals.
// The state is kept between openings.
#include <cstdint>
#include <vector>

#include "engine/input/xEvent.h"
#include "game/screens/popups/statusReportData.h"

class xcElementList;

namespace tavik::screens {

namespace statusControl {
inline constexpr int32_t alliedPlaces = 1, alliedUnits = 2, axisPlaces = 3, axisUnits = 4, close = 5, smallMap = 6;
inline constexpr int32_t alliedCity = 7, alliedLosses = 8, alliedTotal = 9, axisCity = 10, axisLosses = 11, axisTotal = 12;
inline constexpr int32_t turnsHeld = 13, pointsGained = 14, firstWindow = 15, caption = 18, down = 19, up = 20, list = 21;
} // namespace statusControl

// Where the parts lie on the pop-up.
namespace statusLayout {
inline constexpr int32_t width = 560, height = 400;
// The view area both views draw in (the backdrop's well).
inline constexpr int32_t viewX = 12, viewY = 4, viewWidth = 342, viewHeight = 390;
// Units view: columns 80 apart, twelve rows of 26 from the bottom row at y 338 up, headings
// above them, count and total below.
inline constexpr int32_t columnX = 25, columnStep = 80, cellWidth = 70, cellHeight = 26, rows = 12;
inline constexpr int32_t bottomRowY = 338, headingY = 36, headingHeight = 14, totalsY = 368;
inline constexpr int32_t topRowY = bottomRowY - cellHeight * (rows - 1);
// Places view: a list of twenty rows of 12 read from the top (the first place at y 28), as a
// list is read; the last row at y 256. The small map
// beside the holder's picture, the name plate.
inline constexpr int32_t listX = 21, listRows = 20, listRowHeight = 12, listBottomY = 256, listWidth = 144;
inline constexpr int32_t listTopY = listBottomY - listRowHeight * (listRows - 1);
inline constexpr int32_t mapX = 52, mapY = 285, mapWidth = 124, mapHeight = 101, holderX = 19, holderY = 285;
inline constexpr int32_t plateX = 171, plateY = 24, plateWidth = 180, plateHeight = 47;
} // namespace statusLayout

enum statusView : int { statusViewNone = -1, statusViewUnits = 1, statusViewPlaces = 2 };

struct StatusReportState {
    int side = sideAxis;                                      // the side shown
    int remembered[2] = {statusViewUnits, statusViewUnits};   // the view by side to move (Allied, Axis)
    int view = statusViewNone;                                // the view drawn
    int place = -1;                                           // the city slot selected
    int listTop = 0;                                          // the first list row shown
    int unitsTop = 0;                                         // the units scroll position
    bool destroyed[2] = {false, false};                       // the Allied, the Axis side has destroyed units
    std::vector<int> places;
    DestroyedColumns columns;                                 // of the units view drawn
    victoryBlock victory{};                                   // the totals as of the opening
};
const StatusReportState& statusReportState();
// Forgets what is kept between openings (the views start again as in a new program).
void resetStatusReport();

void openStatusReport();
bool statusReportIsOpen();
// The view of a side (1 Allied, 2 Axis); a units view of a side that has destroyed nothing is
// refused. Answers whether it is drawn.
bool showStatusView(int side, int view);
// Selects a listed place (the one selected, or a slot not listed, changes nothing).
bool selectStatusPlace(int city);

int16_t statusReportEvent(const xcEvent* event);
void statusReportRedraw(xcElementList* screen);
void statusReportPhase(int32_t phase);

} // namespace tavik::screens
