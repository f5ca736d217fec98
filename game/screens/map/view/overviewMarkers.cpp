#include "game/screens/map/view/overviewMarkers.h"

#include <algorithm>
#include <new>

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/map/view/miniMap.h"

namespace tavik::screens {

namespace {

constexpr int kStampCount = mapColumns * mapRows;

// The hexes whose place lies in the overview's well (columns 1-61, rows 1-50): a hex of the
// grid beyond them, as a loaded file may name, has no marker.
bool onOverview(int col, int row) { return col >= 1 && col <= overviewMaxCol && row >= 1 && row <= overviewMaxRow; }

// A word of the history (x | y << 6 | owner bits) as a hex, or nothing when it names no hex of
// the grid: words of a loaded file are not trusted.
bool hexOfWord(uint16_t word, int& col, int& row) {
    col = static_cast<int>(historyX(word));
    row = static_cast<int>(historyY(word));
    return onOverview(col, row);
}

xcBmap* sheet(int32_t id) {
    xcBmap* b = xFindBmap(id);
    return b != nullptr && b->xLoad(0) == 0 && b->xSurface() != nullptr ? b : nullptr;
}

} // namespace

OverviewPoint overviewPlaceOf(int col, int row) { return {8 * col + 3, 8 * row + 2 + (col % 2 == 0 ? 4 : 0)}; }

bool OverviewStamps::allocOverviewStamps() {
    try {
        words_.assign(kStampCount, 0);
    } catch (const std::bad_alloc&) {
        words_.clear();
        return false;
    }
    return true;
}

void OverviewStamps::freeOverviewStamps() { std::vector<int16_t>().swap(words_); }

void OverviewStamps::clear() { std::fill(words_.begin(), words_.end(), int16_t{0}); }

int16_t OverviewStamps::at(int col, int row) const {
    if (!allocated() || !onGrid(col, row)) return 0;
    return words_[static_cast<size_t>(col * mapRows + row)];
}

void OverviewStamps::set(int col, int row, int16_t value) {
    if (!allocated() || !onGrid(col, row)) return;
    words_[static_cast<size_t>(col * mapRows + row)] = value;
}

void OverviewStamps::negateAll() {
    for (int16_t& w : words_) w = static_cast<int16_t>(-w);
}

int overviewUnitLevel(const GameModel& model, int slot, bool current) {
    if (!validUnitSlot(slot)) return 3;
    const unitRecord& u = model.unit(slot);
    if (model.state.turn > model.state.lastTurn || model.state.phaseFogLevel == 2 || u.side() == model.state.viewingSide) return 0;
    if (current) return static_cast<int>(u.hiddenLevel());
    return historyUnitPos(model, slot).level;
}

void drawOverviewMarkers(const GameModel& model, OverviewStamps& stamps, OverviewPainter& painter, bool current,
                         bool borders) {
    if (!stamps.allocated()) return;
    stamps.negateAll();
    // A place that shows another picture is put back before the new one is drawn over it, so
    // that nothing of the old marker is left around the colour-keyed new one.
    auto clearFor = [&](int col, int row) {
        if (stamps.at(col, row) != 0) painter.restore(col, row);
    };

    // Units: the lowest slot on a hex is the one shown.
    for (int slot = 0; slot < unitCount; ++slot) {
        const HistoryPosition p = historyUnitPos(model, slot);
        if (p.x == 0 || !onOverview(p.x, p.y)) continue;
        const int level = overviewUnitLevel(model, slot, current);
        if (level == 3) continue;
        const int16_t was = stamps.at(p.x, p.y);
        if (was > 0) continue;
        const unitRecord& u = model.unit(slot);
        const int force = static_cast<int>(u.force());
        if (force < forceUS || force > forceAxis) continue;
        const int16_t g = level == 2 ? overviewStamp::hiddenUnit
                                     : static_cast<int16_t>(std::min<int>(u.unitClass + 1, overviewStamp::lastUnit));
        if (was == -g) {
            stamps.set(p.x, p.y, g);
            continue;
        }
        clearFor(p.x, p.y);
        stamps.set(p.x, p.y, g);
        painter.unit(p.x, p.y, g, force);
    }

    // Defended hexes of the turn shown, over a unit drawn there in this pass.
    for (int i = historyDefendedWords - 1; i >= 0; --i) {
        const uint16_t word = historyMarkAt(model, i);
        int col = 0, row = 0;
        if (!hexOfWord(word, col, row)) continue;
        if (stamps.at(col, row) <= 0) clearFor(col, row);
        stamps.set(col, row, overviewStamp::defended);
        painter.defended(col, row, (word & 4096) != 0 ? sideAllied : sideAxis);
    }

    // Ownership borders only with display flag 5 and only for the present turn.
    if (borders && historyIsCurrent(model)) {
        for (int col = mapColumns - 1; col >= 1; --col)
            for (int row = mapRows - 1; row >= 0; --row) {
                if (stamps.at(col, row) > 0 || !isOwnershipBorderHex(model, col, row)) continue;
                unsigned owner = model.cell(col, row).owner();
                if (owner == static_cast<unsigned>(sideContested)) owner = static_cast<unsigned>(model.state.sideToMove);
                clearFor(col, row);
                stamps.set(col, row, overviewStamp::border);
                painter.border(col, row, static_cast<int>(owner));
            }
    }

    // What is gone gets its backdrop back.
    for (int col = 0; col < mapColumns; ++col)
        for (int row = 0; row < mapRows; ++row) {
            if (stamps.at(col, row) >= 0) continue;
            painter.restore(col, row);
            stamps.set(col, row, overviewStamp::none);
        }
}

std::vector<OverviewSite> overviewCombatSites(const GameModel& model, bool wholeTurn) {
    std::vector<OverviewSite> sites;
    for (const uint16_t word : historyCombatSites(model, wholeTurn)) {
        int col = 0, row = 0;
        if (hexOfWord(word, col, row)) sites.push_back({col, row});
    }
    return sites;
}

// ---- the program's painter ------------------------------------------------------------------

int32_t overviewSheet::emblemX(int force) { return force == forceUS ? 130 : force == forceBritish ? 95 : 60; }

void ScreenOverviewPainter::unit(int col, int row, int picture, int force) {
    xcBmap* b = sheet(overviewSheet::bitmap);
    if (b == nullptr || picture < 1 || picture > overviewStamp::lastUnit) return;
    const int32_t y = force == forceUS ? 0 : force == forceBritish ? 7 : 14;
    const OverviewPoint p = overviewPlaceOf(col, row);
    b->xTransScr(7 * picture + 123, y, 7, 7, p.x, p.y);
}

void ScreenOverviewPainter::defended(int col, int row, int owner) {
    xcBmap* b = sheet(overviewSheet::bitmap);
    if (b == nullptr) return;
    const OverviewPoint p = overviewPlaceOf(col, row);
    b->xTransScr(249, owner == sideAllied ? 0 : 14, 7, 7, p.x, p.y);
}

void ScreenOverviewPainter::border(int col, int row, int side) {
    xcBmap* b = sheet(overviewSheet::bitmap);
    if (b == nullptr) return;
    const OverviewPoint p = overviewPlaceOf(col, row);
    b->xTransScr(100, side == sideAxis ? 9 : 0, 8, 8, p.x, p.y);
}

void ScreenOverviewPainter::combatMark(int col, int row) {
    xcBmap* b = sheet(overviewSheet::bitmap);
    if (b == nullptr) return;
    const OverviewPoint p = overviewPlaceOf(col, row);
    b->xTransScr(27, 1, 7, 7, p.x, p.y);
}

void ScreenOverviewPainter::restore(int col, int row) {
    xcBmap* b = sheet(backdrop_);
    if (b == nullptr) return;
    const OverviewPoint p = overviewPlaceOf(col, row);
    b->xBlitScr(p.x, p.y, 8, 8, p.x, p.y);
}

} // namespace tavik::screens
