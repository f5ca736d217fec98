/*
 * Lists equipment entries in columns and shows the picture and text of the one picked. Opening
 * reads the list afresh into gView; a press in a column becomes a category and row,
 * selectEquipment checks them and updates gView, and the drawing functions paint from gView alone.
 * Closing, redrawing and the phases go through the shared report pop-up code, which gets this
 * screen's functions in kReport.
 */
#include "game/screens/popups/equipmentScreen.h"

#include <algorithm>

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/display/xDraw.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/fileBytes.h"
#include "game/screens/common/cursors.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace equipmentControl;
using namespace equipmentLayout;

// Replaced as a whole at each opening, so no selection or picture carries over from the last
// visit.
EquipmentView gView;

constexpr int32_t kFlagBitmap = 54;
constexpr uint8_t kNameColour = 255, kMarkColour = 20;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupEquipment);
}

// The name cut to the room beside the flag.
std::string fittedName(const std::string& name) {
    // Drops characters from the end until the text fits in 54 pixels (69 - 15); the empty check
    // ends the loop even if nothing fits.
    std::string shown = name;
    while (!shown.empty() && xTextWidth(shown.c_str(), ids::fontSmall) > nameWidth) shown.pop_back();
    return shown;
}

void drawEntry(const EquipmentEntry& e) {
    // Category 2, row 3 gives x = 19 + 69 * 2 = 157 and y = 49 + 12 * 3 = 85; the name then starts
    // 13 pixels further right, past the 11-pixel flag.
    const int32_t x = columnX + columnStep * e.category, y = equipmentRowY(e.row);
    if (xcBmap* flags = xFindBmap(kFlagBitmap)) flags->xBlitScr(equipmentFlagX(e.nation), 106, 11, 11, x, y);
    xTextSetStyle(ids::fontSmall, kNameColour, 0, 0, 0);
    xTextDraw(x + 13, y - 1, fittedName(e.name).c_str());
}

void drawList() {
    // The backdrop is copied back first, from the same coordinates it is drawn to. Without it the
    // frame around the previously picked entry would stay on the screen.
    if (xcBmap* back = xFindBmap(ids::bitmapEquipmentBackdrop))
        back->xBlitScr(columnX - 2, listY - 2, 4 * columnStep + 2, lastRowY + rowHeight - listY + 4, columnX - 2, listY - 2);
    for (const EquipmentEntry& e : gView.list.entries) drawEntry(e);
    if (gView.category >= 0)
        xRectScr(columnX + columnStep * gView.category - 2, equipmentRowY(gView.row) - 2, columnStep - 1, rowHeight + 2, kMarkColour);
}

void drawPicture() {
    // Restored even when there is no new picture, so that the last entry's picture disappears.
    if (xcBmap* back = xFindBmap(ids::bitmapEquipmentBackdrop))
        back->xBlitScr(pictureX, pictureY, pictureWidth, pictureHeight, pictureX, pictureY);
    if (gView.picture.empty()) return;
    xcBmap* picture = xFindBmap(kEquipmentPictureBitmap);
    if (picture != nullptr && picture->xLoad(0) == xk_OK) picture->xBlitScr(0, 0, pictureWidth, pictureHeight, pictureX, pictureY);
}

void drawAll() {
    if (!isTop()) return;
    for (int32_t id = firstColumn; id <= close; ++id) xControlSetState(id, 0);
    drawList();
    drawPicture();
    xScreenStack->xDrawDirty();
}

// A press in a column picks the entry of its row; the right button, Ctrl or Shift asks for help.
void onColumn(const xcEvent& event) {
    // Only the four column controls count; their codes 1 to 4 become categories 0 to 3.
    if (event.code < firstColumn || event.code >= firstColumn + equipmentCategories) return;
    if (event.flags != 0) {
        showControlHelp(&event);
        return;
    }
    // The sign is tested before dividing because C++ rounds toward zero: y2 = -5 would give row 0.
    // A press at y2 = 40 gives row 3.
    if (event.y2 >= 0 && event.y2 / rowHeight < equipmentRows) selectEquipment(event.code - firstColumn, event.y2 / rowHeight);
}

void unloadPicture() { xBmapUnload(kEquipmentPictureBitmap); }

constexpr ReportPopup kReport{.popup = ids::popupEquipment, .closeControl = close, .drawAll = drawAll, .onClose = unloadPicture,
                              .onDragStart = onColumn};

} // namespace

const EquipmentView& equipmentView() { return gView; }

int32_t equipmentFlagX(char nation) {
    switch (nation) {
    case 'b': return 25;
    case 'g': return 37;
    case 'u': return 13;
    default: return 0;
    }
}

// The name is joined to the equipment folder to form a path, so separators, drive colons,
// wildcards and ".." are refused. Spaces and characters outside printable ASCII are refused as
// well.
bool equipmentFileNameIsPlain(const std::string& file) {
    if (file.empty() || file.size() > 200 || file.find("..") != std::string::npos) return false;
    return std::all_of(file.begin(), file.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '\\' && c != '/' && c != ':' && c != '*' && c != '?';
    });
}

void openEquipment() {
    if (xScreenStack == nullptr) return;
    gView = EquipmentView{};
    gView.list = listEquipment(gameFileStore());
    if (xScreenStack->xOpenPopup(ids::popupEquipment, equipmentEvent, equipmentRedraw, setPointerForControls, equipmentPhase,
                                 nullptr) != 0) {
        xDebugPrintf(0, "equipment: the pop-up did not open\n");
        return;
    }
    xDebugPrintf(1, "equipment: %d entries\n", static_cast<int>(gView.list.entries.size()));
    drawAll();
}

bool selectEquipment(int category, int row) {
    if (category < 0 || category >= equipmentCategories || row < 0 || row >= equipmentRows) return false;
    // Each row holds a bit mask of the categories filled there; category 2 tests bit value 4. The
    // range check above must come first, since row is used as an index.
    if ((gView.list.rowCategories[static_cast<size_t>(row)] & (1u << category)) == 0) return false;
    if (category == gView.category && row == gView.row) return false;
    const EquipmentEntry* e = gView.list.find(category, row);
    if (e == nullptr || !equipmentFileNameIsPlain(e->file)) return false;
    // Nothing in gView changes before this point, so a refused pick leaves the entry shown as it
    // was.
    gView.category = category;
    gView.row = row;
    gView.picture.clear();
    const std::string file = equipmentPictureOf(gameFileStore(), e->name);
    // The engine reads its own bitmaps (.bmp); a picture in another form leaves the text alone.
    if (file.size() > 4 && lowerAscii(file.substr(file.size() - 4)) == ".bmp") {
        gView.picture = file.substr(0, file.size() - 4);
        xBmapSetFile(kEquipmentPictureBitmap, gView.picture.c_str(), 0);
    }
    // When the pop-up is not on top the selection is still recorded, but no text is loaded and
    // nothing is drawn.
    if (isTop()) {
        xPageLoadFile(text, (std::string(equipmentFolder) + "\\" + e->file).c_str(), 0);
        drawList();
        drawPicture();
        xScreenStack->xDrawDirty();
    }
    return true;
}

int16_t equipmentEvent(const xcEvent* event) { return reportPopupEvent(kReport, event); }
void equipmentRedraw(xcElementList*) { reportPopupRedraw(kReport); }
void equipmentPhase(int32_t phase) { reportPopupPhase(kReport, phase); }

} // namespace tavik::screens
