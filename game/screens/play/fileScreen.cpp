#include "game/screens/play/fileScreen.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"
#include "engine/core/xcNet.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/controls/xcControl.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcScreen.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/saveFiles.h"
#include "game/model/rules/supply.h"
#include "game/screens/common/cursors.h"
#include "game/screens/play/gameMenu.h"
#include "game/screens/play/loadChosenFile.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/play/startScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tavik {

namespace {

using namespace fileControl;

FileScreenState gFiles;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupFileScreen);
}

GameModel& model() { return gameModel(); }

void setState(int32_t id, int32_t state) {
    if (isTop()) xControlSetState(id, state);
}

// Answers whether the control was shown or hidden by this call.
bool show(int32_t id, bool on) {
    if (!isTop()) return false;
    auto* c = dynamic_cast<xcControl*>(xScreenStack->xFindElement(id));
    if (c == nullptr || c->xIsShown() == on) return false;
    if (on) c->xShow();
    else c->xHide();
    return true;
}

void enable(int32_t id, bool on) { setState(id, on ? 0 : 2); }

std::string entryText() {
    if (!isTop()) return gFiles.chosenName;
    char text[fileDescriptionSize] = {};
    xEntryGetText(name, text);
    return text;
}

void setEntryText(const std::string& text) {
    if (isTop()) xEntrySetText(name, text.c_str());
}

void endEditing() {
    if (xInput != nullptr) xInput->xEndEdit();
}

// A save of the game in play may be refused for lack of space: never below the fixed floor,
// and never below the size of the file it would write.
bool spaceIsLow() { return gFiles.freeSpace < std::max<uint64_t>(fileLowSpaceBytes, gFiles.spaceNeeded); }

void measure() {
    gFiles.freeSpace = measureSaveSpace();
    gFiles.spaceNeeded = saveSpaceNeeded();
}

// The list of the folder, shown in control 10; the row of the last save or load is chosen.
void buildList() {
    gFiles.rows = buildFileList(gameFileStore(), gFiles.folderKind);
    if (isTop()) {
        xListClear(list);
        for (const FileRow& row : gFiles.rows) xListAddItem(list, row.description.c_str());
    }
    const int16_t last = model().state.lastSaveSlot;
    for (size_t r = 0; r < gFiles.rows.size(); ++r) {
        if (gFiles.folderKind != folderSaves || gFiles.rows[r].slot != last) continue;
        gFiles.selectedRow = static_cast<int16_t>(r);
        gFiles.chosenSlot = gFiles.rows[r].slot;
        gFiles.chosenName = gFiles.rows[r].description;
        gFiles.chosenFile = gFiles.rows[r].fileName;
        gFiles.haveSelection = 1;
        if (isTop()) xListSelect(list, static_cast<int32_t>(r));
        if (gFiles.saving != 0 && !gFiles.rows[r].damaged) setEntryText(gFiles.rows[r].description);
    }
    // Full when no numbered slot is free, whether or not every file in the folder is a row.
    if (gFiles.folderKind == folderSaves) gFiles.firstFreeSlot = static_cast<int16_t>(firstFreeSaveSlot(gameFileStore()));
    gFiles.slotsFull = gFiles.folderKind == folderSaves ? (gFiles.firstFreeSlot == 0 ? 1 : 0)
                                                        : (gFiles.rows.size() >= static_cast<size_t>(fileListMaxRows) ? 1 : 0);
    gFiles.fullWarning = gFiles.slotsFull;
}

void close() {
    gFiles.open = false;
    if (isTop()) xScreenStack->xClosePopup();
}

// The chosen file's name without its extension: what the loaders and the start screen's
// version test take.
std::string chosenStem() {
    const std::string& file = gFiles.chosenFile;
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void chooseRow(int32_t row) {
    if (row < 0 || static_cast<size_t>(row) >= gFiles.rows.size()) return;
    const FileRow& r = gFiles.rows[static_cast<size_t>(row)];
    gFiles.selectedRow = static_cast<int16_t>(row);
    gFiles.chosenName = r.description;
    gFiles.chosenFile = r.fileName;
    gFiles.chosenSlot = r.slot;
    gFiles.haveSelection = 1;
    // A damaged file's row names the file; the description to type is a new one.
    if (gFiles.saving != 0) setEntryText(r.damaged ? std::string() : r.description);
    fileScreenRedraw(nullptr);
}

void deleteAnswer(int answer) {
    if (answer != 1 || gFiles.haveSelection == 0) return;
    setEntryText("");
    endEditing();
    // Only numbered saves are deleted here; their names come from the slot, never the folder.
    if (gFiles.folderKind == folderSaves && gFiles.chosenSlot >= fileFirstSlot && gFiles.chosenSlot <= fileLastSlot) {
        if (model().state.lastSaveSlot == gFiles.chosenSlot) model().state.lastSaveSlot = -1;
        char path[32];
        std::snprintf(path, sizeof path, ".\\save\\game%02d.sav", gFiles.chosenSlot);
        if (xFileDelete(path) == 0) {
            xDebugPrintf(0, "file screen: %s could not be deleted\n", path);
            showMsgBox(0, 1, "Delete File", "The file could not", "be deleted.", "", nullptr);
        }
    }
    gFiles.haveSelection = 0;
    gFiles.selectedRow = -1;
    buildList();
    measure();
    fileScreenRedraw(nullptr);
}

void askDelete() {
    if (gFiles.haveSelection == 0 || gFiles.selectedRow < 0 || static_cast<size_t>(gFiles.selectedRow) >= gFiles.rows.size())
        return;
    setState(erase, 1);
    char line[64];
    std::snprintf(line, sizeof line, "'%.56s' ?", gFiles.rows[static_cast<size_t>(gFiles.selectedRow)].description.c_str());
    showMsgBox(2, 1, "Delete File", "Do you really want", "to delete the file", line, deleteAnswer);
}

// Save and close; the screen stays when nothing was written.
void saveAndClose(int slot) {
    gFiles.chosenName = entryText();
    if (gFiles.chosenName.empty()) return;
    if (!saveGameToSlot(slot, gFiles.chosenName)) return;
    endEditing();
    close();
}

void clickLoad() {
    if (gFiles.haveSelection == 0) return;
    StartScreenState& start = startScreenState();
    start.chosenSlot = gFiles.chosenSlot;
    start.chosenFileName = gFiles.folderKind == folderSaves ? gFiles.chosenName : chosenStem();
    if (model().machine.networkGame) {
        // The other machine is asked first; messages 32 and 33 carry the load out.
        uint8_t payload[netGameNameFieldSize] = {};
        const std::string stem = chosenStem();
        std::memcpy(payload, stem.data(), std::min<size_t>(stem.size(), netGameNameFieldSize - 1));
        gameDispatcher().post(gmNetRestart, payload, netGameNameFieldSize);
        gameDispatcher().poll();
        return;
    }
    gFiles.loadRequested = 1;
    if (gFiles.fromGame != 0) {
        const int slot = gFiles.chosenSlot;
        close();
        loadSaveDuringGame(slot);
        return;
    }
    start.loadRequested = 1;
    close();
    // The start screen's redraw under the closed pop-up carries the load out.
}

} // namespace

FileScreenState& fileScreenState() { return gFiles; }

uint64_t measureSaveSpace() { return xGetDiskFree64(".\\save"); }

uint64_t saveSpaceNeeded() {
    // The real size of the file this game writes now: it grows with the turn history.
    const saveViewState view{};
    return buildSaveFile(model(), std::string(), view, nullptr).size() + 2 + msgLogSize;
}

void openFileScreen(bool saving, bool fromGame, int16_t folderKind) {
    if (xScreenStack == nullptr || isTop()) return;
    const FileScreenState fresh;
    gFiles = fresh;
    startScreenState().loadRequested = 0;
    gFiles.saving = saving ? 1 : 0;
    gFiles.fromGame = fromGame ? 1 : 0;
    gFiles.folderKind = folderKind >= folderSaves && folderKind <= folderNetwork ? folderKind : static_cast<int16_t>(folderSaves);
    measure();
    // Only a save writes: the load screens never warn of the space.
    gFiles.lowDisk = saving && spaceIsLow() ? 1 : 0;
    xMakeDir(fileFolderOf(gFiles.folderKind));
    gFiles.firstFreeSlot = static_cast<int16_t>(firstFreeSaveSlot(gameFileStore()));
    gFiles.open = true;
    // The list is built when the pop-up has loaded (its phase 2), which may come after this
    // call when the pop-up is opened from an event of the screen below.
    if (xScreenStack->xOpenPopup(ids::popupFileScreen, fileScreenEvent, fileScreenRedraw, screens::setPointerForControls,
                                 fileScreenPhase, nullptr) != 0) {
        gFiles.open = false;
        xDebugPrintf(0, "file screen: the pop-up did not open\n");
    }
}

bool fileScreenIsOpen() { return isTop(); }

bool saveGameToSlot(int slot, const std::string& description) {
    if (slot < fileFirstSlot || slot > fileLastSlot) {
        showMsgBox(0, 1, "Save Game Warning", "Maximum slots used.", "You must use delete to", "free up more space.", nullptr);
        return false;
    }
    GameModel& m = model();
    // The space is measured now, against the file this game makes now: the last measure may
    // be old, and the history grows every turn.
    const uint64_t free = measureSaveSpace();
    const uint64_t needed = std::max<uint64_t>(fileLowSpaceBytes, saveSpaceNeeded());
    if (free < needed) {
        xDebugPrintf(0, "file screen: %llu bytes free, a save needs %llu\n", static_cast<unsigned long long>(free),
                     static_cast<unsigned long long>(needed));
        showMsgBox(0, 1, "Low Memory", "", "You must delete some", "games before saving", nullptr);
        return false;
    }
    clearSupplyShading(m);
    ::setCursorType(screens::kPointerBusy);
    const int16_t lastSlot = m.state.lastSaveSlot;
    m.state.lastSaveSlot = static_cast<int16_t>(slot);
    saveViewState view;
    view.mapDetail = screens::optionsInUse().reducedGraphics;
    view.viewX = static_cast<int16_t>(mapScreenView().originCol());
    view.viewY = static_cast<int16_t>(mapScreenView().originRow());
    const bool written = saveToSlot(m, gameFileStore(), description, slot, view);
    ::setCursorType(screens::kPointerArrow);
    if (!written) {
        m.state.lastSaveSlot = lastSlot;
        xDebugPrintf(0, "file screen: slot %d could not be written\n", slot);
        showMsgBox(0, 1, "Save Game", "The game could not be saved.", "The file on the disc", "was not changed.", nullptr);
        return false;
    }
    xDebugPrintf(0, "file screen: saved slot %d '%s'\n", slot, description.c_str());
    return true;
}

int16_t fileScreenEvent(const xcEvent* event) {
    if (event == nullptr) return 0;
    if (gFiles.lowDisk != 0) {
        gFiles.lowDisk = 0;
        showMsgBox(0, 1, "Low Memory", "", "You must delete some", "games before saving", nullptr);
        return 0;
    }
    if (gFiles.fullWarning != 0) {
        gFiles.fullWarning = 0;
        showMsgBox(0, 1, "Save Game Warning", "Maximum slots used.", "You must use delete to", "free up more space.", nullptr);
    }
    popupCommonEvent(event);
    switch (event->kind) {
    case xk_EVENT_CLICK:
        switch (event->code) {
        case load: clickLoad(); break;
        case erase: askDelete(); break;
        case back: {
            const bool fromGame = gFiles.fromGame != 0;
            close();
            if (fromGame) openGameMenu();
            break;
        }
        case save:
            // The button replaces the chosen row's save, so it works with every slot taken.
            if (gFiles.saving != 0 && gFiles.haveSelection != 0) saveAndClose(gFiles.chosenSlot);
            break;
        default: break;
        }
        break;
    case xk_EVENT_KEY:
        if (event->code == 13 && gFiles.saving != 0) {
            // Enter always writes a new slot, the lowest free one; with none free the player
            // is told so, and the chosen row stays chosen for the save button.
            if (gFiles.slotsFull != 0 || gFiles.firstFreeSlot == 0) {
                showMsgBox(0, 1, "Save Game Warning", "Maximum slots used.", "You must use delete to", "free up more space.", nullptr);
            } else {
                gFiles.chosenSlot = gFiles.firstFreeSlot;
                saveAndClose(gFiles.firstFreeSlot);
            }
        } else if (event->code == screens::kKeyQuit) {
            quitNow();
        }
        break;
    case xk_EVENT_LIST_SELECT:
    case xk_EVENT_LIST_ACTIVATE:
        if (event->code == list) chooseRow(event->flags);
        break;
    case xk_EVENT_LIST_RCLICK: {
        if (event->flags < 0 || static_cast<size_t>(event->flags) >= gFiles.rows.size()) break;
        const FileRow& row = gFiles.rows[static_cast<size_t>(event->flags)];
        char text[80];
        // Every folder's rows, the network games' too: the file the row stands for.
        std::snprintf(text, sizeof text, "%.64s", row.fileName.c_str());
        showInfoBox("File Name", text, event->x, event->y);
        break;
    }
    default: break;
    }
    return 0;
}

void fileScreenRedraw(xcElementList*) {
    if (!isTop()) return;
    xLabelSetText(title, gFiles.saving != 0 ? "Save Game" : "Load Game");
    const bool saving = gFiles.saving != 0;
    bool changed = false;
    for (const auto& [id, shown] : {std::pair{load, !saving}, std::pair{save, saving}, std::pair{erase, saving},
                                    std::pair{name, saving}})
        changed = show(id, shown) || changed;
    xLabelSetText(loadHint, saving ? "" : "Choose a game to load");
    xLabelSetText(saveHint, saving ? "Type a description: Enter saves in a new slot" : "");
    if (saving) {
        setState(name, 0);
        enable(save, !spaceIsLow() && gFiles.haveSelection != 0);
        enable(erase, gFiles.haveSelection != 0 && gFiles.folderKind == folderSaves);
    } else {
        enable(load, gFiles.haveSelection != 0);
    }
    setState(back, 0);
    // A hidden control leaves the pop-up's bare backdrop: the panel is drawn again under the rest.
    if (changed) xScreenStack->xMarkAll();
    xScreenStack->xDrawDirty();
}

void fileScreenPhase(int32_t phase) {
    if (xScreenStack == nullptr) return;
    if (phase == xk_PHASE_LOADED) {
        xScreenStack->xDrawPopupShadow();
        buildList();
        fileScreenRedraw(nullptr);
        // Typing goes to the description at once.
        if (gFiles.saving != 0) xEntryBeginEdit(name);
    }
    if (phase == xk_PHASE_UNCOVERED) fileScreenRedraw(nullptr);
}

} // namespace tavik
