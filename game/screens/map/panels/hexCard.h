#pragma once
// The hex card (pop-up 4): a right press on the map shows, next to the pointer, what the
// viewing force knows of the hex under it: a hex page (terrain, position, zone of control,
// the nearest city and its victory-point windows, movement costs, markers, weather) and a tab
// for each of up to three units standing there. Moving the pointer over a tab shows its page;
// a key or the release of the right button closes the card.
//
// What the card shows is worked out from the game alone (HexCard), so that it can be checked
// without a screen; the pop-up only draws it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavik {

struct GameModel;

// One argument of a text-table text: a number or a text.
struct CardArg {
    bool isText = false;
    int number = 0;
    const char* text = "";
    static CardArg num(int n) { return {false, n, ""}; }
    static CardArg str(const char* s) { return {true, 0, s != nullptr ? s : ""}; }
};

// Fills a text of the text table with `args`. The table is data (a user folder may hold its
// own), so it is never used as a printf format: only "%d" and "%s" (with an optional width,
// "%2d") are filled, in order, each only when the next argument is of its kind; "%%" is a
// percent sign; every other conversion, and one with no matching argument left, is shown as
// it stands. The answer holds at most 79 characters.
std::string fillCardText(const char* text, std::initializer_list<CardArg> args);

// Where a text of the text table comes from: number and variant -> the text ("" for none).
using CardTexts = std::function<const char*(int number, int variant)>;

// Card pages: 1 the hex, 2-4 the unit tabs; none before the card is shown.
inline constexpr int hexCardNoPage = -111;

// The places of the card (relative to the card).
namespace hexCardPlace {
inline constexpr int32_t width = 240, height = 200;
inline constexpr int32_t terrainX = 20, terrainY = 3;
inline constexpr int32_t tabX[4] = {16, 72, 114, 156}, tabY = 1, tabW = 42, tabH = 36;
inline constexpr int32_t counterX[3] = {76, 118, 160}, counterY = 7;
inline constexpr int32_t markerX[5] = {3, 43, 83, 123, 163}, markerY = 61;
inline constexpr int32_t costX[3] = {28, 97, 179}, costY = 97, costW = 18, costH = 12;
inline constexpr int32_t barX = 4, barY = 141, barPoints = 28, barPitch = 7;
inline constexpr int32_t emblemX = 164, emblemY = 63;
} // namespace hexCardPlace

// A run of the operations bar: `points` cells from the card sheet's row `sheetRow`.
struct BarRun {
    int32_t sheetRow = 0;
    int points = 0;
};

// A unit's page.
struct HexCardUnitPage {
    int unit = 0;
    bool enemy = false;
    bool hidden = false;     // an enemy unit the viewer has not fully seen
    std::string title;       // "Exits on Turn n: name" or "class: name"
    std::string movement;    // text 8, or for an enemy stack text 6
    std::string reserve;     // text 9 (own units)
    std::string supply;      // a supply unit of the viewer: "ok", the path cost or "Out"; else ""
    int withdrawIcon = 0;    // map icon 79 + turns left when the unit leaves within 9 turns
    std::vector<BarRun> bar; // at most 28 points in all, no run below 0
    int steps = 0, highest = 0;
    int emblemForce = 0;     // 0 crossed out (not in supply)
};

struct HexCardContent {
    bool onMap = false;
    int32_t col = 0, row = 0;
    int background = 0;      // 0 views\popup0, 1 views\popup1 (nothing there is known for certain)
    int units[3] = {0, 0, 0};
    int unitCount = 0;
    bool ownMark[3] = {false, false, false};  // a unit of the viewer that is neither ready nor dug in
    bool enemyStack = false;
    // The hex page.
    int weatherPicture = 0;  // 1-3, 0 none
    std::vector<int> markerIcons;  // map icons, at most four
    std::string title;       // terrain and position
    std::string zone;
    std::string place;       // the nearest city and its victory windows
    int costs[3] = {0, 0, 0};
    HexCardUnitPage unitPages[3];
};

// What the card shows of (col, row) to the viewing force.
HexCardContent describeHexCard(const GameModel& model, int32_t col, int32_t row, const CardTexts& texts);

// The card's page state: the opening page, then the page the pointer chooses.
class HexCardPages {
public:
    explicit HexCardPages(const HexCardContent& content);
    int page() const { return page_; }
    // The tab under the card point (x, y): 1-4, 0 for none (hidden tabs cannot be hit).
    int tabAt(int32_t x, int32_t y) const;
    // The pointer moved to (x, y) of the card: answers whether the page changed.
    bool pointerAt(int32_t x, int32_t y);

private:
    int resolve(int wanted) const;
    const HexCardContent& content_;
    int page_ = hexCardNoPage;
    int lastHovered_ = hexCardNoPage;
};

// Opens the card for the map-screen point (x, y) (a right press on the map). Nothing when the
// point is not over a hex of the map.
void openHexPopup(int32_t x, int32_t y);
bool hexPopupIsOpen();
// What the open card shows (for tests): the content and the page.
const HexCardContent* openHexCardContent();
int openHexCardPage();

} // namespace tavik
