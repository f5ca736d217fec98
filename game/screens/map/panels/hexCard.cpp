/*
 * Describes one hex for the viewing force and shows it as a pop-up with a page for the hex and one
 * for each listed unit. openHexPopup has describeHexCard read the model into gCard.content, then
 * HexCardPages decides which page the pointer calls up and drawCard paints it. Texts, lists and
 * bars are thus a snapshot from the moment of opening, while counters and terrain are looked up in
 * the live model at each draw. The pop-up's callbacks share gCard, so only one card exists at a
 * time, and its content must be filled before the pop-up opens.
 */
#include "game/screens/map/panels/hexCard.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/xDebug.h"
#include "engine/core/xcTextTable.h"
#include "engine/display/xDraw.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/model/records/lookupTables.h"
#include "game/model/rules/movement.h"
#include "game/model/files/scenarioRecords.h"
#include "game/model/rules/withdrawals.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/counterSheet.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/hexPicture.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/resourceIds.h"

namespace tavik {

// ---- texts of the text table ---------------------------------------------------------------

std::string fillCardText(const char* text, std::initializer_list<CardArg> args) {
    constexpr size_t kLimit = 79;
    std::string out;
    if (text == nullptr) return out;
    // Arguments are used up strictly in order, one for each conversion that fits. Arguments left
    // over are ignored, so callers may pass more than a text asks for.
    const CardArg* next = args.begin();
    const CardArg* const end = args.end();
    for (const char* p = text; *p != '\0' && out.size() < kLimit;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        // "%", an optional '-', up to two width digits, then the conversion letter.
        const char* q = p + 1;
        const bool left = *q == '-';
        if (left) ++q;
        int width = 0, digits = 0;
        while (*q >= '0' && *q <= '9' && digits < 2) width = width * 10 + (*q++ - '0'), ++digits;
        const char conv = *q;
        const bool wantsText = conv == 's', wantsNumber = conv == 'd';
        // The table's text never serves as a format itself; only the fixed formats below do. The
        // letter must also match the kind of the argument, so a text with %s where a number is due
        // cannot read the number as a pointer.
        if ((wantsText || wantsNumber) && next != end && next->isText == wantsText) {
            char piece[96];
            if (wantsText) std::snprintf(piece, sizeof piece, left ? "%-*.79s" : "%*.79s", width, next->text);
            else std::snprintf(piece, sizeof piece, left ? "%-*d" : "%*d", width, next->number);
            out += piece;
            ++next;
            p = q + 1;
            continue;
        }
        // Not a conversion this text may have: shown as it stands.
        out += *p++;
    }
    // The loop tests the length before each piece, so the last piece may run past the limit and is
    // cut here.
    if (out.size() > kLimit) out.resize(kLimit);
    return out;
}

// ---- what the card shows -------------------------------------------------------------------

namespace {

int viewingSideOf(const GameModel& m) { return sideOfForce(m.state.viewingForce); }

// A unit at the hex that the viewer may list: on the map, and not an enemy unit hidden at
// level 3 (unless the phase shows everything).
bool listable(const GameModel& m, const unitRecord& u) {
    if (!onMapUnit(u)) return false;
    // An enemy unit at hidden level 1 or 2 is listed, but unitPageOf marks it hidden and
    // HexCardPages::resolve then keeps its page shut in an enemy stack.
    return m.state.phaseFogLevel == 2 || u.side() == viewingSideOf(m) || u.hiddenLevel() < 3;
}

std::string placeLine(const GameModel& m, int32_t col, int32_t row) {
    const int city = nearestUsedCity(m, col, row);
    if (city <= 0 || city >= cityCount) return {};
    const cityRecord& c = m.cities[city];
    // The name field may fill its whole length without a terminator, so it is copied into one byte
    // more and ended there.
    char name[sizeof c.name + 1];
    std::memcpy(name, c.name, sizeof c.name);
    name[sizeof c.name] = '\0';
    char line[160];
    std::snprintf(line, sizeof line, "%s %s", c.hexX == col && c.hexY == row ? "In" : "Near", name);
    std::string out = line;
    const cityVpRecord& v = m.victory.cities[city];
    // The victory points shown are those of the side whose force is to move, not those of the
    // viewer.
    const bool axis = m.state.forceToMove == forceAxis;
    const int16_t* first = axis ? v.axisFirst : v.alliedFirst;
    const int16_t* last = axis ? v.axisLast : v.alliedLast;
    const int16_t* points = axis ? v.axisPoints : v.alliedPoints;
    const int turn = m.state.turn;
    for (int k = 0; k < 3; ++k) {
        if (points[k] == 0) continue;
        // A first or last turn of 0 leaves that end open. An entry with turns 3 to 5 and 1 point
        // adds " (T3 - 5) 1 VP" on turn 4 and nothing on turn 6.
        if (first[k] != 0 && turn < first[k]) continue;
        if (last[k] != 0 && turn > last[k]) continue;
        std::snprintf(line, sizeof line, " (T%d - %d) %d VP%s", first[k], last[k], points[k], points[k] == 1 ? "" : "'s");
        out += line;
    }
    if (out.size() > 79) out.resize(79);
    return out;
}

std::vector<int> markerIconsOf(const GameModel& m, int32_t col, int32_t row) {
    const mapCell& c = m.cell(col, row);
    std::vector<int> icons;
    auto add = [&icons](int icon) {
        // Four icons at most are kept, so the order of the calls below is a ranking: whatever
        // comes fifth is dropped.
        if (icons.size() < 4) icons.push_back(icon);
    };
    if (c.owner() >= 1 && c.owner() <= 3) add(19 + static_cast<int>(c.owner()));
    // Two flags become a number from 0 to 3. Heavy combat, alone or with light combat, gives 2 or
    // 3; only both together change the icon to 31.
    const int combat = (c.hasFlag(cellLightCombat) ? 1 : 0) + (c.hasFlag(cellHeavyCombat) ? 2 : 0);
    if (combat != 0) add(combat == 3 ? 31 : 30);
    const int resupply = (c.hasFlag(cellResupplyPhase2) ? 1 : 0) + (c.hasFlag(cellResupplyPhase1) ? 2 : 0);
    if (resupply != 0) add(resupply == 1 ? 38 : resupply == 2 ? 37 : 25);
    const int penalty = (c.hasFlag(cellPenaltyPhase2) ? 1 : 0) + (c.hasFlag(cellPenaltyPhase1) ? 2 : 0);
    if (penalty != 0) add(penalty == 1 ? 46 : 45);
    // A single defence flag gives 1 to 4, the index into the tables below. Axis strong alone is 4,
    // which shows icon 34 to its own side and 67 to the other.
    const int d = (c.hasFlag(cellAlliedWeakDefended) ? 1 : 0) + (c.hasFlag(cellAlliedStrongDefended) ? 2 : 0) +
                  (c.hasFlag(cellAxisWeakDefended) ? 3 : 0) + (c.hasFlag(cellAxisStrongDefended) ? 4 : 0);
    // On an Axis fortified line this icon takes the place of the defence icon; the defence flags
    // only choose between 91 and 92.
    if (c.fortifiedLine() && c.owner() == sideAxis) {
        add(d != 0 ? 91 : 92);
    } else if (d >= 1 && d <= 4) {
        static constexpr int own[5] = {0, 33, 32, 36, 34}, other[5] = {0, 68, 69, 66, 67};
        const bool ownSide = c.owner() == sideContested || static_cast<int>(c.owner()) == viewingSideOf(m);
        add(ownSide ? own[d] : other[d]);
    }
    if (c.hastyDefence() != 0) add(79 + static_cast<int>(c.hastyDefence()));
    return icons;
}

// The operations bar: each run takes what is left of the 28 cells, never less than none.
void addRun(std::vector<BarRun>& bar, int32_t row, int points) {
    int used = 0;
    for (const BarRun& r : bar) used += r.points;
    // With runs of 10 and 6 in the 28 cells, 12 are left, so a request for 20 adds 12. A negative
    // or zero request adds no run, which lets callers pass plain differences.
    const int room = hexCardPlace::barPoints - used;
    const int n = points < 0 ? 0 : points > room ? room : points;
    if (n > 0) bar.push_back({row, n});
}

HexCardUnitPage unitPageOf(const GameModel& m, int unit, bool enemyStack, int32_t col, int32_t row,
                           const CardTexts& texts) {
    HexCardUnitPage p;
    const unitRecord& u = m.unit(unit);
    p.unit = unit;
    p.enemy = u.side() != viewingSideOf(m);
    p.hidden = p.enemy && u.hiddenLevel() != 0;
    const bool ownViewer = !p.enemy;
    // Only the owner sees the supply text. It reads "Out" without supply, "ok" at path cost 0, and
    // otherwise the cost itself.
    if (u.unitClass == classSupply && ownViewer) {
        char text[16];
        if (!u.hasFlag(unitInSupply)) std::snprintf(text, sizeof text, "Out");
        else if (u.supplyPathCost == 0) std::snprintf(text, sizeof text, "ok");
        else std::snprintf(text, sizeof text, "%d", u.supplyPathCost);
        p.supply = text;
    }
    const int exits = ownViewer ? findWithdrawalOfUnit(m, unit) : 0;
    // The icon counts the turns left, from 0 to 9: on turn 8 a unit that exits on turn 10 gets 79
    // + 2 = 81. Later exits appear in the title only.
    if (exits > 0 && exits - m.state.turn >= 0 && exits - m.state.turn <= 9) p.withdrawIcon = 79 + (exits - m.state.turn);
    const int points = u.phasePoints + u.reservePoints;
    if (p.enemy) {
        // For an enemy both kinds of points go into one run, so the bar does not tell how they are
        // split.
        addRun(p.bar, 138, points);
    } else if (u.hasFlag(unitTruckSupplied)) {
        addRun(p.bar, 123, points);
        // Asking for a whole bar fills whatever is left, since addRun trims it. The closing run
        // after this chain then finds no room and adds nothing.
        addRun(p.bar, 111, hexCardPlace::barPoints);
    } else {
        addRun(p.bar, 138, u.phasePoints);
        addRun(p.bar, 148, u.reservePoints);
        // This run is the allowance neither left nor owed. Allowances 12 and 4 with deficit 2,
        // phase points 5 and reserve points 4 leave 5; the runs 5, 4, 5 and 2 make 16, and the
        // closing run fills the other 12 cells.
        addRun(p.bar, 158, u.allowancePhase + u.allowanceReserve - u.reserveDeficit - u.phasePoints - u.reservePoints);
        addRun(p.bar, 168, u.reserveDeficit);
    }
    addRun(p.bar, 178, hexCardPlace::barPoints);
    char line[96];
    // exits stays 0 for an enemy unit, so its title never gives away a withdrawal turn.
    if (exits > 0) std::snprintf(line, sizeof line, "Exits on Turn %d: %s", exits, unitNameOf(u.id));
    else std::snprintf(line, sizeof line, "%s: %s", unitClassNameOf(u.unitClass), unitNameOf(u.id));
    p.title = line;
    if (enemyStack) {
        const int city = nearestUsedCity(m, col, row);
        const cityRecord* c = city > 0 && city < cityCount ? &m.cities[city] : nullptr;
        const mapCell& cell = m.cell(col, row);
        int variant = c != nullptr && c->hexX == u.hexX && c->hexY == u.hexY ? 1 : 0;
        // The variant is 1 in the city's own hex, plus 2 for road class 1 or 4 for another class
        // where road links exist. A city hex on a class 1 road gives 3.
        if (cell.roadLinks() != 0) variant += cell.roadClass() == 1 ? 2 : 4;
        char name[21] = "";
        if (c != nullptr) {
            // The field is copied whole, so it may be at most 20 bytes long for the terminator to
            // fit behind it.
            std::memcpy(name, c->name, sizeof c->name);
            name[20] = '\0';
        }
        p.movement = fillCardText(texts(ids::textEnemyStackPlace, variant), {CardArg::str(name)});
    } else {
        const int allowance = u.allowancePhase + u.allowanceReserve;
        // Variant 0 is neither points nor deficit, 1 points only, 2 deficit only, 3 both.
        int variant = points > 0 && u.reserveDeficit > 0 ? 3 : points > 0 ? 1 : u.reserveDeficit > 0 ? 2 : 0;
        if (u.unitClass == classArtillery || u.unitClass == classRocket || u.unitClass == classSupply) {
            // The three classes take their texts by distance from classArtillery, so the order of
            // the class values and of the table's variants must stay in step.
            variant = 4 + (u.unitClass - classArtillery);
            p.movement = fillCardText(texts(ids::textOperationPoints, variant), {CardArg::num(u.artilleryRange)});
        } else {
            // Variant 2 has no points to report, so the deficit takes the second place; the third
            // value is used only by a text with a third number.
            p.movement = fillCardText(texts(ids::textOperationPoints, variant),
                                      {CardArg::num(allowance), CardArg::num(variant == 2 ? u.reserveDeficit : points),
                                       CardArg::num(u.reserveDeficit)});
        }
        p.reserve = fillCardText(texts(ids::textReserve, u.reservePoints != 0 ? 1 : 0), {CardArg::num(u.reservePoints)});
    }
    p.steps = u.step;
    p.highest = u.highestStep;
    p.emblemForce = u.hasFlag(unitInSupply) ? static_cast<int>(u.force()) : 0;
    return p;
}

} // namespace

HexCardContent describeHexCard(const GameModel& m, int32_t col, int32_t row, const CardTexts& texts) {
    HexCardContent card;
    card.col = col;
    card.row = row;
    if (!isOnMap(m, col, row)) return card;
    card.onMap = true;
    const mapCell& cell = m.cell(col, row);
    // The card has room for three units, so the lowest three listable slots win and further units
    // in the hex are left out.
    for (int slot = 1; slot < unitCount && card.unitCount < 3; ++slot) {
        const unitRecord& u = m.unit(slot);
        if (u.hexX != col || u.hexY != row || !listable(m, u)) continue;
        card.ownMark[card.unitCount] = static_cast<int>(u.force()) == m.state.viewingForce &&
                                       !u.hasFlag(unitReady) && !u.hasFlag(unitFullDefence);
        card.units[card.unitCount++] = slot;
    }
    bool known = false;
    for (int i = 0; i < card.unitCount; ++i) {
        const unitRecord& u = m.unit(card.units[i]);
        known |= u.hasFlag(unitReady) || u.hasFlag(unitFullDefence);
    }
    // topUnit is the hex's own record, while known comes from the listed units alone. A hex whose
    // units are all unlisted therefore still gets background 1.
    card.background = cell.topUnit() != 0 && !known ? 1 : 0;
    // The first listed unit decides for the whole stack.
    card.enemyStack = card.unitCount > 0 && m.unit(card.units[0]).side() != viewingSideOf(m);
    // A code outside 1-3 has no picture.
    card.weatherPicture = m.state.weatherCode >= 1 && m.state.weatherCode <= 3 ? m.state.weatherCode : 0;
    card.markerIcons = markerIconsOf(m, col, row);
    char position[24];
    std::snprintf(position, sizeof position, " (%d, %d)", static_cast<int>(col), static_cast<int>(row));
    card.title = fillCardText(texts(ids::textTerrainName, static_cast<int>(cell.terrainClass())), {}) + position;
    const int zone = static_cast<int>(cell.zoneOfControl());
    card.zone = fillCardText(texts(ids::textZoneOfControl, zone == 0 ? 0 : zone == 1 ? 1 : 2), {CardArg::num(zone)});
    card.place = placeLine(m, col, row);
    int costs[3] = {0, 0, 0};
    cellEntryCosts(m, col, row, costs);
    for (int k = 0; k < 3; ++k) card.costs[k] = costs[k];
    // The unit pages come last because each needs enemyStack, which is settled only after the list
    // is complete.
    for (int i = 0; i < card.unitCount; ++i)
        card.unitPages[i] = unitPageOf(m, card.units[i], card.enemyStack, col, row, texts);
    return card;
}

// ---- pages ---------------------------------------------------------------------------------

HexCardPages::HexCardPages(const HexCardContent& content) : content_(content) {
    // The card opens on the first unit, or on the hex page when there is none or resolve refuses
    // it. lastHovered_ starts equal, so a pointer that has touched no tab changes nothing.
    page_ = resolve(content.unitCount > 0 ? 2 : 1);
    lastHovered_ = page_;
}

int HexCardPages::tabAt(int32_t x, int32_t y) const {
    using namespace hexCardPlace;
    if (y < tabY || y >= tabY + tabH) return 0;
    for (int t = 0; t < 4; ++t) {
        if (x < tabX[t] || x >= tabX[t] + tabW) continue;
        // Tab 1 shows only beside unit tabs; a unit tab only with its unit.
        if (t == 0) return content_.unitCount > 0 ? 1 : 0;
        // With two units, tabs 1 and 2 of this loop answer pages 2 and 3, and tab 3 answers 0.
        return t <= content_.unitCount ? t + 1 : 0;
    }
    return 0;
}

int HexCardPages::resolve(int wanted) const {
    // Page 1 is the answer for whatever cannot be shown, so page_ names a page that can be drawn.
    if (wanted < 2 || wanted > 4) return 1;
    const int i = wanted - 2;
    if (i >= content_.unitCount) return 1;
    // An enemy stack shows nothing of a unit it has not fully seen.
    if (content_.enemyStack && content_.unitPages[i].hidden) return 1;
    return wanted;
}

bool HexCardPages::pointerAt(int32_t x, int32_t y) {
    if (x < 0 || y < 0) return false;
    const int tab = tabAt(x, y);
    // The tab is remembered as hovered, before resolve. Off the tabs the last one counts again, so
    // the page stays when the pointer moves away from it.
    if (tab != 0) lastHovered_ = tab;
    const int next = resolve(tab != 0 ? tab : lastHovered_);
    // True means that the page changed; the pop-up redraws only then, not at every pointer move.
    if (next == page_) return false;
    page_ = next;
    return true;
}

// ---- the pop-up ----------------------------------------------------------------------------

namespace {

constexpr int32_t kCardBackground = 30, kCardSheet = 31, kIconSheet = 11, kCounterSheet = 13, kPartsSheet = 14;

struct OpenCard {
    bool open = false;
    int32_t pointX = 0, pointY = 0;
    HexCardContent content;
    std::unique_ptr<HexCardPages> pages;
    int drawnPage = hexCardNoPage;
    bool tableLoaded = false;
};
OpenCard gCard;
int gBackground = -1;  // the file now assigned to bitmap 30

const char* tableText(int number, int variant) {
    return xTextTable != nullptr ? xTextTable->xGetText(number, variant) : "";
}

bool isTop() {
    // The depth is tested first, so the current screen is asked for only when the stack holds one.
    return xScreenStack != nullptr && xScreenStack->xDepth() > 0 &&
           xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupHexInfo);
}

void drawText(int32_t x, int32_t y, const std::string& text, int32_t colour = 10) {
    if (text.empty()) return;
    xTextSetStyle(ids::fontSmall, colour, 0, 0, 0);
    xTextDraw(x, y, text.c_str());
}

// The unit's counter as the viewer sees it, from the counter sheet.
void drawCounter(int unit, int32_t x, int32_t y) {
    const GameModel& m = gameModel();
    const PixelSurface parts = engineBitmapSurface(kPartsSheet), sheet = engineBitmapSurface(kCounterSheet);
    if (!parts.valid() || !sheet.valid()) return;
    // The counter's cell in the sheet is prepared for this unit and viewer before it is copied
    // from there, so this call must precede the blit.
    mapScreenView().counters().ensure(m, unit, m.state.viewingForce, parts, sheet);
    if (xcBmap* b = xFindBmap(kCounterSheet)) b->xBlitScr(counterCellX(unit), counterCellY(unit), 24, 24, x, y);
}

void drawTabs() {
    using namespace hexCardPlace;
    const HexCardContent& c = gCard.content;
    const int page = gCard.pages->page();
    for (int t = 0; t < 4; ++t) {
        // The same rule as in HexCardPages::tabAt; the two must change together, or a tab would be
        // drawn that does not answer the pointer.
        const bool shown = t == 0 ? c.unitCount > 0 : t <= c.unitCount;
        if (!shown) continue;
        const uint8_t colour = page == t + 1 ? 15 : 10;
        xRectScr(tabX[t], tabY, tabW, tabH, colour);
    }
}

void drawHexPage() {
    using namespace hexCardPlace;
    const HexCardContent& c = gCard.content;
    int slot = 0;
    // The weather first, then the markers while slots remain.
    if (c.weatherPicture >= 1 && c.weatherPicture <= 3)
        drawHexPicture(kCardSheet, c.weatherPicture * 39 - 38, 45, markerX[slot++], markerY);
    for (int icon : c.markerIcons) {
        // The row has five places. Weather takes the first when it has a picture, and the four
        // markers that markerIconsOf allows fill the rest.
        if (slot >= 5) break;
        // The icon sheet holds 16 icons a row, each 38 by 32: icon 37 lies in column 5 of row 2,
        // at 190, 64.
        drawHexPicture(kIconSheet, (icon % 16) * 38, (icon / 16) * 32, markerX[slot++], markerY);
    }
    drawText(6, 40, c.title, 10);
    drawText(6, 124, c.zone);
    drawText(6, 140, c.place);
    // What entering the hex costs on foot, on wheels and on tracks.
    static const char* const classes[3] = {"Ft", "Wheels", "Tracks"};
    static constexpr int32_t classX[3] = {6, 56, 134};
    for (int k = 0; k < 3; ++k) {
        drawText(classX[k], costY, classes[k]);
        char text[8];
        std::snprintf(text, sizeof text, "%2d", c.costs[k]);
        xTextSetStyle(ids::fontSmall, 16, 0, 0, 0);
        const int32_t w = xTextWidth(text, ids::fontSmall);
        // The number is measured and set against the right edge of its field, so one and two
        // digits line up.
        xTextDraw(costX[k] + costW - w, costY, text);
    }
}

void drawUnitPage(int index) {
    using namespace hexCardPlace;
    const HexCardUnitPage& p = gCard.content.unitPages[index];
    drawCounter(p.unit, 8, 63);
    if (!p.supply.empty()) drawText(44, 68, p.supply, 15);
    else drawCounter(p.unit, 40, 63);
    if (p.withdrawIcon != 0) drawHexPicture(kIconSheet, (p.withdrawIcon % 16) * 38, (p.withdrawIcon / 16) * 32, 72, 59);
    // Steps: present up to the highest, filled up to the current.
    for (int s = 0; s <= p.highest && s < 3; ++s) {
        xRectScr(120 + 12 * s, 68, 10, 10, 10);
        if (s <= p.steps) xFillRectScr(122 + 12 * s, 70, 6, 6, 10);
    }
    if (xcBmap* sheet = xFindBmap(kCardSheet)) {
        sheet->xTransScr(p.emblemForce * 31 + 1, 78, 30, 31, emblemX, emblemY);
        int32_t x = barX;
        for (const BarRun& r : p.bar) {
            // Each run is copied from the same x at which it is drawn, so the sheet's strips must
            // lie at the bar's own screen position.
            sheet->xBlitScr(x, r.sheetRow, barPitch * r.points, 8, x, barY);
            x += barPitch * r.points;
        }
    }
    drawText(6, 40, p.title, 10);
    drawText(6, 100, p.movement);
    drawText(6, 116, p.reserve);
}

void drawCard() {
    if (!isTop() || gCard.pages == nullptr) return;
    using namespace hexCardPlace;
    // The background covers the whole card, which removes the page drawn before; everything else
    // has to be painted after it.
    if (xcBmap* back = xFindBmap(kCardBackground)) back->xBlitScr(0, 0, width, height, 0, 0);
    const HexCardContent& c = gCard.content;
    const MapView& v = mapScreenView();
    const GameModel& m = gameModel();
    if (isOnMap(m, c.col, c.row)) {
        const MapView::TileSource t = v.terrainTileSource(v.tileOf(m.cell(c.col, c.row)));
        drawHexPicture(t.bitmap, t.x, t.y, terrainX, terrainY);
    }
    for (int i = 0; i < c.unitCount; ++i) {
        drawCounter(c.units[i], counterX[i], counterY);
        if (c.ownMark[i])
            if (xcBmap* sheet = xFindBmap(kCardSheet)) sheet->xTransScr(235, 13, 30, 30, counterX[i] - 3, counterY - 3);
    }
    drawTabs();
    const int page = gCard.pages->page();
    if (page == 1) drawHexPage();
    else if (page >= 2 && page <= 4) drawUnitPage(page - 2);
    gCard.drawnPage = page;
    xScreenStack->xDrawDirty();
}

void closeCard() {
    // The test keeps a second closing event from closing another screen. gCard.open is not cleared
    // here but when the pop-up reports that it unloads.
    if (isTop()) xScreenStack->xClosePopup();
}

int16_t hexPopupOnEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    switch (event->kind) {
    case xk_EVENT_MOVE:
        if (event->x >= 0 && event->y >= 0 && gCard.pages != nullptr && gCard.pages->pointerAt(event->x, event->y))
            drawCard();
        break;
    case xk_EVENT_KEY:
        // Any key closes the card, but the screenshot is saved first, so the card is still in the
        // picture.
        if (event->code == screens::kKeyScreenshot) xSaveScreenshot();
        closeCard();
        break;
    case xk_EVENT_RBUTTON_UP:
    case xk_EVENT_RBUTTON: closeCard(); break;
    case xk_EVENT_DRAG_END:
        if ((event->flags & 1) != 0) closeCard();
        break;
    default: break;
    }
    return 0;
}

void hexPopupOnOpen(xcElementList*) { drawCard(); }

void hexPopupOnPointer(int32_t, int32_t, int16_t) { setCursorType(screens::kPointerArrow); }

void hexPopupOnPhase(int32_t phase) {
    switch (phase) {
    case xk_PHASE_LOADING:
        // The result is kept so that the unloading phase gives the table back only if this load
        // succeeded.
        if (xTextTable != nullptr) gCard.tableLoaded = xTextTable->xLoad() != 0;
        break;
    case xk_PHASE_LOADED:
        if (xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
        break;
    case xk_PHASE_UNLOADING:
        if (gCard.tableLoaded && xTextTable != nullptr) xTextTable->xUnload();
        gCard.tableLoaded = false;
        gCard.open = false;
        break;
    case xk_PHASE_UNCOVERED:
    case xk_PHASE_REPAINT: drawCard(); break;
    default: break;
    }
}

} // namespace

void openHexPopup(int32_t x, int32_t y) {
    if (xScreenStack == nullptr || isTop()) return;
    GameSession& session = gameSession();
    const GameModel& m = session.model();
    // A pending move is committed by the machine whose player made it: the other player's move
    // stays his to undo, and this machine posts nothing for it.
    if (session.dispatcher().mayPlayerAct(m.machine.localPlayer) != 0) session.moves().sendMoveCommit(0);
    // Only a point of the map picture names a hex.
    if (x < mapViewScreenX || x >= mapViewScreenX + mapViewWidth || y < mapViewScreenY || y >= mapViewScreenY + mapViewHeight)
        return;
    const HexCoord hex = mapScreenView().hexAtScreen(x, y);
    if (!isOnMap(m, hex.col, hex.row)) return;
    // The texts come from the table the pop-up loads; it is loaded for the description too.
    const bool loaded = xTextTable != nullptr && xTextTable->xLoad() != 0;
    // The old pages go before the content they were built from is replaced.
    gCard.pages.reset();
    gCard.content = describeHexCard(m, hex.col, hex.row, tableText);
    if (loaded) xTextTable->xUnload();
    gCard.pages = std::make_unique<HexCardPages>(gCard.content);
    gCard.pointX = x;
    gCard.pointY = y;
    // gBackground starts at -1, so the first card assigns its file; later the file changes only
    // when the background does.
    if (gBackground != gCard.content.background) {
        xBmapSetFile(kCardBackground, gCard.content.background != 0 ? "views\\popup1" : "views\\popup0", 0);
        gBackground = gCard.content.background;
    }
    int32_t px = x, py = y;
    xPopupPlaceNear(ids::popupHexInfo, x, y, &px, &py);
    // A result other than 0 means that the pop-up did not open. gCard is already filled then, but
    // open stays false, so the accessors below give nothing away.
    if (xScreenStack->xOpenPopup(ids::popupHexInfo, hexPopupOnEvent, hexPopupOnOpen, hexPopupOnPointer, hexPopupOnPhase,
                                 nullptr, px, py) != 0) {
        xDebugPrintf(0, "hex card: the pop-up did not open\n");
        return;
    }
    gCard.open = true;
    drawCard();
}

// Both tests are needed: with another screen on top of the card, open is still true but the card
// does not count as open.
bool hexPopupIsOpen() { return gCard.open && isTop(); }

// The pointer leads into gCard, and the next openHexPopup overwrites what it shows, so callers
// should not keep it.
const HexCardContent* openHexCardContent() { return hexPopupIsOpen() ? &gCard.content : nullptr; }

int openHexCardPage() { return hexPopupIsOpen() && gCard.pages != nullptr ? gCard.pages->page() : hexCardNoPage; }

} // namespace tavik
