/*
 * Lets the player switch display and play options and choose one of three counter styles, with a
 * lamp showing each setting. Clicks change the live options record at once, while gOptions keeps a
 * copy from the opening. OK saves the record and updates the map where something visible changed;
 * Cancel writes the copy back. The lamps are painted straight from the current values, with the
 * last value drawn remembered for each.
 */
#include "game/screens/popups/optionsPopup.h"

#include "engine/core/xDebug.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/xVornCalls.h"
#include "engine/controls/xcScreen.h"
#include "game/model/session/gameSession.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace optionsControl;

// Lamps: 17 x 17 pictures of the panel sheet, left of each button.
constexpr int32_t kLampSheet = 17, kLampLitX = 322, kLampUnlitX = 340, kLampY = 181, kLampSize = 17;
// A lamp's top is 44 + 28 * row + 3, so the grid's lamp in row 1 is drawn at y = 75.
constexpr int32_t kLampX = 16, kFirstRowY = 44, kRowStep = 28;

struct OptionsState {
    ::gameOptions openedWith;   // words 0-6 as they were at opening
    int16_t choiceAtOpening = 0;
    bool choiceChanged = false;
    // Indexed by control id, not by row, so the ids drawLamps walks through must stay below 12.
    int16_t lampShown[12] = {};  // -1 not drawn yet
};
OptionsState gOptions;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupOptions);
}

// The row of each control in the pop-up (its y is kFirstRowY + kRowStep * row).
int32_t rowOf(int32_t id) {
    switch (id) {
    case plainTiles: return 0;
    case grid: return 1;
    case labels: return 2;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    case computerBritish: return 6;
    case weather: return 7;
    case reinforcements: return 8;
    default: return -1;
    }
}

int16_t lampValue(int32_t id) {
    const ::gameOptions& o = optionsRecord();
    const gameState& s = gameSession().model().state;
    switch (id) {
    case plainTiles: return o.reducedGraphics != 0;
    case grid: return o.gridOption != 0;
    case labels: return o.labelsOption != 0;
    // The three counter lamps compare with one shared choice, so at most one of them is lit.
    case 6: case 7: case 8: return optionsInUse().counterChoice == id - firstChoice;
    case computerBritish: return o.computerBritish != 0;
    case weather: return s.variableWeather != 0;
    case reinforcements: return s.variableReinforcements != 0;
    default: return 0;
    }
}

// Each lamp is drawn again only when its value changed since it was last drawn.
void drawLamps(bool all) {
    if (!isTop()) return;
    xcBmap* sheet = xFindBmap(kLampSheet);
    // Leaving before lampShown is touched means the lamps still count as not drawn and are tried
    // again next time.
    if (sheet == nullptr) return;
    for (int32_t id = plainTiles; id <= computerBritish; ++id) {
        const int16_t value = lampValue(id);
        if (!all && gOptions.lampShown[id] == value) continue;
        gOptions.lampShown[id] = value;
        sheet->xTransScr(value != 0 ? kLampLitX : kLampUnlitX, kLampY, kLampSize, kLampSize, kLampX,
                        kFirstRowY + kRowStep * rowOf(id) + 3);
    }
}

void close() {
    if (isTop()) xScreenStack->xClosePopup();
}

// Any nonzero word counts as on and becomes 0, so after a flip the word is always 0 or 1.
void flip(int16_t& word) { word = word != 0 ? 0 : 1; }

// Keeps the choice in use and the record's three words in step: choice 2 writes 0, 0, 1. Picking
// the current choice again does nothing, so it does not mark a change.
void chooseCounters(int16_t choice) {
    if (optionsInUse().counterChoice == choice) return;
    optionsInUse().counterChoice = choice;
    gOptions.choiceChanged = true;
    for (int16_t i = 0; i < 3; ++i) optionsRecord().counterChoice[i] = i == choice ? 1 : 0;
}

} // namespace

void openOptionsScreen() {
    // Opening again while already on top would overwrite the copy taken at opening, and Cancel
    // would then restore the edited values.
    if (xScreenStack == nullptr || isTop()) return;
    gOptions = OptionsState{};
    gOptions.openedWith = optionsRecord();
    gOptions.choiceAtOpening = optionsInUse().counterChoice;
    // -1 matches neither an unlit nor a lit lamp, so the first pass draws them all.
    for (int16_t& shown : gOptions.lampShown) shown = -1;
    if (xScreenStack->xOpenPopup(ids::popupOptions, optionsPopupEvent, optionsPopupRedraw, setPointerForControls,
                                 optionsPopupPhase, nullptr) != 0) {
        xDebugPrintf(0, "options: the pop-up did not open\n");
        return;
    }
    optionsPopupRedraw(nullptr);
}

bool optionsPopupIsOpen() { return isTop(); }

void applyOptions() {
    // A reference, not a copy: the comparisons must be made before openedWith is overwritten at
    // the end.
    const ::gameOptions& was = gOptions.openedWith;
    ::gameOptions& now = optionsRecord();
    const bool detail = was.reducedGraphics != now.reducedGraphics;
    const bool overlays = was.gridOption != now.gridOption || was.labelsOption != now.labelsOption;
    saveOptions();
    deriveOptionsInUse();
    // A change to computerBritish alone is saved but does not touch the map.
    if (detail || overlays || gOptions.choiceChanged) applyMapDisplayOptions(gOptions.choiceChanged);
    // The applied values become the new starting point, so a second call finds no difference.
    gOptions.openedWith = now;
    gOptions.choiceChanged = false;
}

int16_t optionsPopupEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    ::gameOptions& o = optionsRecord();
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (event->code) {
        case ok:
            applyOptions();
            close();
            return 0;
        case cancel: {
            // Words 0-6 as they were; the choice follows them again.
            const ::gameOptions was = gOptions.openedWith;
            // The words are restored one at a time, which leaves any other field of the record
            // alone.
            o.reducedGraphics = was.reducedGraphics;
            o.gridOption = was.gridOption;
            o.labelsOption = was.labelsOption;
            o.computerBritish = was.computerBritish;
            for (int i = 0; i < 3; ++i) o.counterChoice[i] = was.counterChoice[i];
            // The choice in use is held outside the record, so it needs its own copy from the
            // opening.
            optionsInUse().counterChoice = gOptions.choiceAtOpening;
            deriveOptionsInUse();
            close();
            return 0;
        }
        case plainTiles:
            // While reduced graphics are locked the click changes nothing; the redraw also shows
            // this button disabled.
            if (!optionsInUse().reducedGraphicsLocked) flip(o.reducedGraphics);
            break;
        case grid: flip(o.gridOption); break;
        case labels: flip(o.labelsOption); break;
        case 6: case 7: case 8: chooseCounters(static_cast<int16_t>(event->code - firstChoice)); break;
        case computerBritish: flip(o.computerBritish); break;
        default: break;
        }
        // Runs after every click that does not close the pop-up. Going from the first counter
        // style to the second repaints just those two lamps.
        drawLamps(false);
        break;
    default: popupCommonEvent(event); break;
    }
    return 0;
}

void optionsPopupRedraw(xcElementList*) {
    if (!isTop()) return;
    for (int32_t id : {ok, cancel, grid, labels, 6, 7, 8, computerBritish}) xControlSetState(id, 0);
    xControlSetState(plainTiles, optionsInUse().reducedGraphicsLocked ? 2 : 0);
    // Weather and reinforcements are disabled here and have no case in the click handler; their
    // values belong to the game's state, not to the options record.
    xControlSetState(weather, 2);
    xControlSetState(reinforcements, 2);
    xScreenStack->xDrawDirty();
    // The lamps are painted directly on the screen rather than by a control, so they come after
    // xDrawDirty, which could otherwise paint over them. All are drawn, whatever lampShown says.
    drawLamps(true);
}

void optionsPopupPhase(int32_t phase) {
    if (phase == xk_PHASE_LOADED && xScreenStack != nullptr) xScreenStack->xDrawPopupShadow();
    // Whatever covered the pop-up may have painted over the lamps, so everything is drawn again.
    if (phase == xk_PHASE_UNCOVERED) optionsPopupRedraw(nullptr);
}

} // namespace tavik::screens
