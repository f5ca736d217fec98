#pragma once
// The numbers by which the game names what lives in DATA\TAVIK.RES and VORNTEXT.TEX.
// The data compiler reads the same table (`kResourceIdTable`), so a source line may say
// "screen": "screenStart" instead of 1, and a number the code uses cannot drift away from the
// data: the compiler refuses a symbolic name of the wrong kind, and the build's id check
// (tavik-rescomp --check-ids) fails when the data lacks an id listed here as required.
//
// Screens and pop-ups are opened by entry number; their element streams are numbered apart, so
// that the stream id the screen stack reports for the top screen tells every screen from every
// other (a base screen and a pop-up of the same entry number would otherwise look alike).
#include <cstddef>
#include <cstdint>

namespace tavik::ids {

enum class IdKind : uint8_t { Screen, Popup, Stream, Bitmap, Media, Cut, Font, Text };

// Base screens (entries of section 5).
inline constexpr int32_t screenStart = 1;
inline constexpr int32_t screenMap = 2;
inline constexpr int32_t screenLoading = 3;
inline constexpr int32_t screenIntroduction = 4;
inline constexpr int32_t screenEndOfGame = 5;
inline constexpr int32_t screenNetStart = 6;
// A developer screen holding every element type (TAVIK_TEST_SCREEN=1 shows it).
inline constexpr int32_t screenElementTest = 40;

// Pop-up screens (entries of section 6).
inline constexpr int32_t popupTextViewer = 1;
inline constexpr int32_t popupInfoBox = 2;
inline constexpr int32_t popupTurnScreen = 3;
inline constexpr int32_t popupHexInfo = 4;
inline constexpr int32_t popupAssault = 5;
inline constexpr int32_t popupTurnHistory = 6;
inline constexpr int32_t popupFileScreen = 7;
inline constexpr int32_t popupMessageBox = 8;
inline constexpr int32_t popupGameMenu = 9;
inline constexpr int32_t popupStatusReport = 10;
inline constexpr int32_t popupOrderOfBattle = 11;
inline constexpr int32_t popupMessageLog = 12;
inline constexpr int32_t popupTextEntry = 13;
inline constexpr int32_t popupOptions = 14;
inline constexpr int32_t popupSound = 15;
inline constexpr int32_t popupEquipment = 16;
inline constexpr int32_t popupSchedule = 17;
inline constexpr int32_t popupBridgeResult = 18;
inline constexpr int32_t popupSettingsSummary = 19;
// The developer pop-up over the element test screen.
inline constexpr int32_t popupElementTest = 40;

// Element streams (subtypes of section 7): a base screen's stream is its entry number, a
// pop-up's is 100 + its entry number. Stream 12 is left free on purpose: the counter drawing
// gives stream 12 a special background, and no screen has claimed that yet.
inline constexpr int32_t popupStreamBase = 100;
inline constexpr int32_t streamOfScreen(int32_t screenEntry) { return screenEntry; }
inline constexpr int32_t streamOfPopup(int32_t popupEntry) { return popupStreamBase + popupEntry; }

// Bitmaps (entries of section 2). The numbers the screens' own drawing names are fixed by that
// drawing; the backdrops of the screens are ours.
inline constexpr int32_t bitmapStartBackdrop = 1;
inline constexpr int32_t bitmapMapBackdrop = 2;
inline constexpr int32_t bitmapStartParts = 3;     // controller pictures, list rows, panel frames
inline constexpr int32_t bitmapLoadingBackdrop = 4;
inline constexpr int32_t bitmapForceEmblems = 5;
inline constexpr int32_t bitmapButtonSheet = 6;    // the message box's answer buttons
inline constexpr int32_t bitmapMessageBoxBackdrop = 7;
inline constexpr int32_t bitmapSettingsBackdrop = 8;
inline constexpr int32_t bitmapTurnPicture = 16;   // the turn screen's picture, assigned by force
inline constexpr int32_t bitmapMapButtons = 37;    // the map screen's tool-bar and order buttons
inline constexpr int32_t bitmapMinimap = 58;       // minimap pictures, frame lines and dots
inline constexpr int32_t bitmapPanelPicture = 140; // the map screen's panels as shown (640 x 480)
inline constexpr int32_t bitmapNetStartBackdrop = 130;
inline constexpr int32_t bitmapTextEntryBackdrop = 160;
inline constexpr int32_t bitmapMessageLogBackdrop = 161;
inline constexpr int32_t bitmapLoadingSheetFirst = 48; // progress pictures, sheets 48-50
inline constexpr int32_t bitmapPointerSheet = 61;
inline constexpr int32_t bitmapAssaultBackdrop = 145; // the assault screen's backdrop
inline constexpr int32_t bitmapAssaultWork = 146;     // the assault screen's views are drawn here
// The report and reference pop-ups: a work bitmap for their counters and their backdrops.
inline constexpr int32_t bitmapReportCounters = 170;
inline constexpr int32_t bitmapScheduleBackdrop = 171;
inline constexpr int32_t bitmapEquipmentBackdrop = 172;
inline constexpr int32_t bitmapStatusBackdrop = 173;
inline constexpr int32_t bitmapStatusWork = 174;      // the status report's small map and columns
inline constexpr int32_t bitmapOrderOfBattleBackdrop = 175;
inline constexpr int32_t bitmapOrderOfBattleWork = 176;
inline constexpr int32_t bitmapHistoryBackdrop = 177;
inline constexpr int32_t bitmapHistoryWork = 178;     // the turn history's overview as shown

// Image cuts (entries of section 4).
inline constexpr int32_t cutLoadingProgressFirst = 300; // the 15 progress pictures, 300-314

// Fonts (ids of section 1). At most seven fonts are loaded.
inline constexpr int32_t fontTitle = 1;
inline constexpr int32_t fontHeading = 2;
inline constexpr int32_t fontLarge = 3;
inline constexpr int32_t fontMedium = 4;
inline constexpr int32_t fontSmall = 5;
inline constexpr int32_t fontTiny = 6;
inline constexpr int32_t fontFixed = 7;

// Texts of the text table (numbers; the variants are listed beside each in data/text).
inline constexpr int32_t textControllerName = 0;  // variant: controller picture index 0-5
inline constexpr int32_t textFogLevel = 1;        // variant: fog level 0-2
inline constexpr int32_t textSupplyBonus = 2;     // variant: supply bonus 0-2
inline constexpr int32_t textReplacementBonus = 3;
inline constexpr int32_t textCombatBonus = 4;
inline constexpr int32_t textTerrainName = 5;     // variant: terrain class 0-7
inline constexpr int32_t textEnemyStackPlace = 6; // variant: in-city 1 + main road 2 + other road 4
inline constexpr int32_t textZoneOfControl = 7;   // variant: 0 none, 1 level 1, 2 above
inline constexpr int32_t textOperationPoints = 8; // variant 0-6
inline constexpr int32_t textReserve = 9;         // variant: reserve byte nonzero

struct ResourceIdName {
    IdKind kind;
    const char* name;
    int32_t value;
    bool required; // the data set must define it
};

// Every named id, for the data compiler. Keep in step with the constants above.
inline constexpr ResourceIdName kResourceIdTable[] = {
    {IdKind::Screen, "screenStart", screenStart, false},
    {IdKind::Screen, "screenMap", screenMap, false},
    {IdKind::Screen, "screenLoading", screenLoading, false},
    {IdKind::Screen, "screenIntroduction", screenIntroduction, false},
    {IdKind::Screen, "screenEndOfGame", screenEndOfGame, false},
    {IdKind::Screen, "screenNetStart", screenNetStart, true},
    {IdKind::Screen, "screenElementTest", screenElementTest, false},

    {IdKind::Popup, "popupTextViewer", popupTextViewer, false},
    {IdKind::Popup, "popupInfoBox", popupInfoBox, false},
    {IdKind::Popup, "popupTurnScreen", popupTurnScreen, false},
    {IdKind::Popup, "popupHexInfo", popupHexInfo, false},
    {IdKind::Popup, "popupAssault", popupAssault, false},
    {IdKind::Popup, "popupTurnHistory", popupTurnHistory, false},
    {IdKind::Popup, "popupFileScreen", popupFileScreen, false},
    {IdKind::Popup, "popupMessageBox", popupMessageBox, false},
    {IdKind::Popup, "popupGameMenu", popupGameMenu, false},
    {IdKind::Popup, "popupStatusReport", popupStatusReport, false},
    {IdKind::Popup, "popupOrderOfBattle", popupOrderOfBattle, false},
    {IdKind::Popup, "popupMessageLog", popupMessageLog, false},
    {IdKind::Popup, "popupTextEntry", popupTextEntry, false},
    {IdKind::Popup, "popupOptions", popupOptions, false},
    {IdKind::Popup, "popupSound", popupSound, false},
    {IdKind::Popup, "popupEquipment", popupEquipment, false},
    {IdKind::Popup, "popupSchedule", popupSchedule, false},
    {IdKind::Popup, "popupBridgeResult", popupBridgeResult, false},
    {IdKind::Popup, "popupSettingsSummary", popupSettingsSummary, false},
    {IdKind::Popup, "popupElementTest", popupElementTest, false},

    {IdKind::Stream, "streamStart", streamOfScreen(screenStart), false},
    {IdKind::Stream, "streamMap", streamOfScreen(screenMap), false},
    {IdKind::Stream, "streamLoading", streamOfScreen(screenLoading), false},
    {IdKind::Stream, "streamIntroduction", streamOfScreen(screenIntroduction), false},
    {IdKind::Stream, "streamEndOfGame", streamOfScreen(screenEndOfGame), false},
    {IdKind::Stream, "streamNetStart", streamOfScreen(screenNetStart), true},
    {IdKind::Stream, "streamTextViewer", streamOfPopup(popupTextViewer), false},
    {IdKind::Stream, "streamInfoBox", streamOfPopup(popupInfoBox), false},
    {IdKind::Stream, "streamTurnScreen", streamOfPopup(popupTurnScreen), false},
    {IdKind::Stream, "streamHexInfo", streamOfPopup(popupHexInfo), false},
    {IdKind::Stream, "streamAssault", streamOfPopup(popupAssault), false},
    {IdKind::Stream, "streamTurnHistory", streamOfPopup(popupTurnHistory), false},
    {IdKind::Stream, "streamFileScreen", streamOfPopup(popupFileScreen), false},
    {IdKind::Stream, "streamMessageBox", streamOfPopup(popupMessageBox), false},
    {IdKind::Stream, "streamGameMenu", streamOfPopup(popupGameMenu), false},
    {IdKind::Stream, "streamStatusReport", streamOfPopup(popupStatusReport), false},
    {IdKind::Stream, "streamOrderOfBattle", streamOfPopup(popupOrderOfBattle), false},
    {IdKind::Stream, "streamMessageLog", streamOfPopup(popupMessageLog), false},
    {IdKind::Stream, "streamTextEntry", streamOfPopup(popupTextEntry), false},
    {IdKind::Stream, "streamOptions", streamOfPopup(popupOptions), false},
    {IdKind::Stream, "streamSound", streamOfPopup(popupSound), false},
    {IdKind::Stream, "streamEquipment", streamOfPopup(popupEquipment), false},
    {IdKind::Stream, "streamSchedule", streamOfPopup(popupSchedule), false},
    {IdKind::Stream, "streamBridgeResult", streamOfPopup(popupBridgeResult), false},
    {IdKind::Stream, "streamSettingsSummary", streamOfPopup(popupSettingsSummary), false},
    {IdKind::Stream, "streamElementTest", streamOfScreen(screenElementTest), false},
    {IdKind::Stream, "streamElementTestPopup", streamOfPopup(popupElementTest), false},

    {IdKind::Bitmap, "bitmapStartBackdrop", bitmapStartBackdrop, false},
    {IdKind::Bitmap, "bitmapMapBackdrop", bitmapMapBackdrop, false},
    {IdKind::Bitmap, "bitmapStartParts", bitmapStartParts, false},
    {IdKind::Bitmap, "bitmapLoadingBackdrop", bitmapLoadingBackdrop, false},
    {IdKind::Bitmap, "bitmapForceEmblems", bitmapForceEmblems, false},
    {IdKind::Bitmap, "bitmapButtonSheet", bitmapButtonSheet, false},
    {IdKind::Bitmap, "bitmapMessageBoxBackdrop", bitmapMessageBoxBackdrop, false},
    {IdKind::Bitmap, "bitmapSettingsBackdrop", bitmapSettingsBackdrop, false},
    {IdKind::Bitmap, "bitmapTurnPicture", bitmapTurnPicture, true},
    {IdKind::Bitmap, "bitmapMapButtons", bitmapMapButtons, true},
    {IdKind::Bitmap, "bitmapMinimap", bitmapMinimap, true},
    {IdKind::Bitmap, "bitmapPanelPicture", bitmapPanelPicture, true},
    {IdKind::Bitmap, "bitmapNetStartBackdrop", bitmapNetStartBackdrop, true},
    {IdKind::Bitmap, "bitmapTextEntryBackdrop", bitmapTextEntryBackdrop, true},
    {IdKind::Bitmap, "bitmapMessageLogBackdrop", bitmapMessageLogBackdrop, true},
    {IdKind::Bitmap, "bitmapLoadingSheetFirst", bitmapLoadingSheetFirst, false},
    {IdKind::Bitmap, "bitmapPointerSheet", bitmapPointerSheet, false},
    {IdKind::Bitmap, "bitmapAssaultBackdrop", bitmapAssaultBackdrop, true},
    {IdKind::Bitmap, "bitmapAssaultWork", bitmapAssaultWork, true},
    {IdKind::Bitmap, "bitmapReportCounters", bitmapReportCounters, false},
    {IdKind::Bitmap, "bitmapScheduleBackdrop", bitmapScheduleBackdrop, false},
    {IdKind::Bitmap, "bitmapEquipmentBackdrop", bitmapEquipmentBackdrop, false},
    {IdKind::Bitmap, "bitmapStatusBackdrop", bitmapStatusBackdrop, false},
    {IdKind::Bitmap, "bitmapStatusWork", bitmapStatusWork, false},
    {IdKind::Bitmap, "bitmapOrderOfBattleBackdrop", bitmapOrderOfBattleBackdrop, false},
    {IdKind::Bitmap, "bitmapOrderOfBattleWork", bitmapOrderOfBattleWork, false},
    {IdKind::Bitmap, "bitmapHistoryBackdrop", bitmapHistoryBackdrop, false},
    {IdKind::Bitmap, "bitmapHistoryWork", bitmapHistoryWork, false},

    {IdKind::Cut, "cutLoadingProgressFirst", cutLoadingProgressFirst, false},

    {IdKind::Font, "fontTitle", fontTitle, true},
    {IdKind::Font, "fontHeading", fontHeading, true},
    {IdKind::Font, "fontLarge", fontLarge, true},
    {IdKind::Font, "fontMedium", fontMedium, true},
    {IdKind::Font, "fontSmall", fontSmall, true},
    {IdKind::Font, "fontTiny", fontTiny, true},
    {IdKind::Font, "fontFixed", fontFixed, true},

    {IdKind::Text, "textControllerName", textControllerName, true},
    {IdKind::Text, "textFogLevel", textFogLevel, true},
    {IdKind::Text, "textSupplyBonus", textSupplyBonus, true},
    {IdKind::Text, "textReplacementBonus", textReplacementBonus, true},
    {IdKind::Text, "textCombatBonus", textCombatBonus, true},
    {IdKind::Text, "textTerrainName", textTerrainName, true},
    {IdKind::Text, "textEnemyStackPlace", textEnemyStackPlace, true},
    {IdKind::Text, "textZoneOfControl", textZoneOfControl, true},
    {IdKind::Text, "textOperationPoints", textOperationPoints, true},
    {IdKind::Text, "textReserve", textReserve, true},
};

// Two entries of one kind may not share a name or (apart from deliberate aliases, of which
// there are none yet) a value; checked at compile time so a slip fails every build.
constexpr bool sameText(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool resourceIdTableIsConsistent() {
    constexpr auto n = sizeof(kResourceIdTable) / sizeof(kResourceIdTable[0]);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const auto& a = kResourceIdTable[i];
            const auto& b = kResourceIdTable[j];
            if (sameText(a.name, b.name)) return false;
            if (a.kind == b.kind && a.value == b.value) return false;
        }
    }
    return true;
}
static_assert(resourceIdTableIsConsistent(), "duplicate name or value in kResourceIdTable");
static_assert(streamOfScreen(screenStart) != streamOfPopup(popupTextViewer));

} // namespace tavik::ids
