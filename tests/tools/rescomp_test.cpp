#include "tools/datatools/resCompiler.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xcResFile.h"
#include "game/screens/common/resourceIds.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using namespace tavik::datatools;
namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> compile(const std::string& text, Diagnostics& diag, bool checkIds = false) {
    return compileResources({{"test.json", text}}, diag, ResCompileOptions{checkIds});
}

// Compile, dump, compile again: the dump must describe the file completely.
void expectRoundTrip(const std::vector<uint8_t>& bytes) {
    Diagnostics diag;
    const auto text = dumpResources(bytes, diag);
    ASSERT_TRUE(text) << diag.text();
    const auto again = compileResources({{"dump.json", *text}}, diag);
    ASSERT_TRUE(again) << diag.text() << *text;
    EXPECT_EQ(*again, bytes) << *text;
}

const char* kEverything = R"(# every record kind
{"font": 1, "face": "Arial", "height": 12}
{"font": "fontSmall", "face": "Times New Roman", "height": 9}
{"bitmap": 3, "file": "START", "keyed": 1, "preload": 1, "group": 2}
{"bitmap": 14, "file": "None", "width": 640, "height": 480, "prefix": 2}
{"media": 30, "name": "INTRO", "type": "wav", "preload": 1}
{"media": 31, "name": "7", "type": "cd", "loop": 1}
{"media": 32, "name": "TANK", "type": 4}
{"cut": 5, "bitmap": 3, "x": 1, "y": 281, "width": 32, "height": 34, "keyed": 1}
{"cut": 6, "special": 1}
{"screen": "screenLoading", "backdrop": 14, "stream": 3, "width": 640, "height": 480}
{"screen": 1, "id": 77, "stream": "streamStart", "width": 640, "height": 480}
{"popup": "popupHexInfo", "backdrop": 3, "stream": "streamHexInfo", "width": 200, "height": 160, "x": -1, "keyed": 1}
{"stream": 1}
{"element": "shapeBox", "id": 1, "x1": 0, "y1": 0, "x2": 9, "y2": 9, "colour": 12}
{"element": 16}
{"element": "shape3DBox", "id": 2, "x1": 5, "y1": 5, "x2": 1, "y2": 1, "visible": 0, "colour": 14, "colour2": 12}
{"stream": 104}
{"element": 1, "raw": "0102030405"}
{"bytes": "0f000000", "records": 1}
{"stream": 3}
)";

TEST(ResourceCompiler, EveryRecordKindSurvivesTheRoundTripAndReadsBackInTheEngine) {
    Diagnostics diag;
    const auto bytes = compile(kEverything, diag);
    ASSERT_TRUE(bytes) << diag.text();
    expectRoundTrip(*bytes);

    vorn::test::TempRoots temp;
    vorn::test::TempRoots::write(temp.roots.dataDir / "DATA" / "TAVIK.RES", std::string(bytes->begin(), bytes->end()));
    xcResFile res;
    res.xSetName("DATA\\TAVIK.RES");
    ASSERT_EQ(res.xOpen(), 0);

    xcResSectionHeader h;
    ASSERT_EQ(res.xFindSection(xk_RES_FONTS, 0, &h), 1);
    EXPECT_EQ(h.count, 3);  // entry 0 is left empty for the lists
    uint8_t font[xk_RES_FONT_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_FONTS, 0, 2, font, sizeof font), 1);
    xcResFontEntry f;
    f.xDecode(font);
    EXPECT_EQ(f.id, tavik::ids::fontSmall);
    EXPECT_STREQ(f.face, "Times New Roman");

    // Screens sit at their entry numbers, gaps empty.
    ASSERT_EQ(res.xFindSection(xk_RES_SCREENS, 0, &h), 1);
    EXPECT_EQ(h.count, 4);
    uint8_t screen[xk_RES_SCREEN_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_SCREENS, 0, 3, screen, sizeof screen), 1);
    xcResScreenEntry s;
    s.xDecode(screen);
    EXPECT_EQ(s.id, 3);
    EXPECT_EQ(s.backdropBitmap, 14);
    ASSERT_EQ(res.xReadEntry(xk_RES_SCREENS, 0, 1, screen, sizeof screen), 1);
    s.xDecode(screen);
    EXPECT_EQ(s.id, 77);
    EXPECT_EQ(s.streamId, tavik::ids::streamOfScreen(1));

    uint8_t popup[xk_RES_POPUP_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_POPUPS, 0, tavik::ids::popupHexInfo, popup, sizeof popup), 1);
    xcResPopupEntry p;
    p.xDecode(popup);
    EXPECT_EQ(p.streamId, tavik::ids::streamOfPopup(tavik::ids::popupHexInfo));
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.keyedBackdrop, 1);

    uint8_t media[xk_RES_MEDIA_ENTRY_SIZE];
    ASSERT_EQ(res.xReadEntry(xk_RES_MEDIA, 0, 2, media, sizeof media), 1);
    xcResMediaEntry m;
    m.xDecode(media);
    EXPECT_EQ(m.mediaType, xk_MEDIA_CDAUDIO);
    EXPECT_STREQ(m.name, "7");
    EXPECT_EQ(m.loop, 1);

    xcResStream stream;
    ASSERT_EQ(res.xOpenStream(1, &stream), 1);
    EXPECT_EQ(stream.xRecordCount(), 3);
    int32_t word = 0;
    ASSERT_TRUE(stream.xReadInt32(&word));
    EXPECT_EQ(word, 9);  // shapeBox
    int32_t box[7];
    ASSERT_TRUE(stream.xRead(box, sizeof box));
    EXPECT_EQ(box[5], 1);  // visible defaults to 1
    ASSERT_TRUE(stream.xReadInt32(&word));
    EXPECT_EQ(word, 16);  // a type with no record is its word alone
    ASSERT_TRUE(stream.xReadInt32(&word));
    EXPECT_EQ(word, 10);
    ASSERT_EQ(res.xOpenStream(104, &stream), 1);
    EXPECT_EQ(stream.xRecordCount(), 2);
    EXPECT_EQ(stream.xRemaining(), 13u);
    ASSERT_EQ(res.xOpenStream(3, &stream), 1);
    EXPECT_EQ(stream.xRecordCount(), 0);
}

TEST(ResourceCompiler, TheBuildMadeTheDataSetFromTheSources) {
    Diagnostics diag;
    const auto sources = readResourceSources({fs::path(VORN_SOURCE_DIR) / "data" / "res"}, diag);
    const auto bytes = compileResources(sources, diag, ResCompileOptions{true});
    ASSERT_TRUE(bytes) << diag.text();
    expectRoundTrip(*bytes);
    std::vector<uint8_t> built;
    ASSERT_TRUE(readBinaryFile(fs::path(VORN_BINARY_DIR) / "gamedata" / "data" / "TAVIK.RES", built));
    EXPECT_EQ(built, *bytes);
}

TEST(ResourceCompiler, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string source;
        std::string message;
    };
    const std::string bitmap = "{\"bitmap\": 3, \"file\": \"A\"}\n";
    const Case cases[] = {
        {"bad JSON", "{\"font\": 1,\n", "test.json:1: error: not a JSON object"},
        {"not an object", "[1, 2]\n", "test.json:1: error: each line must be one JSON object"},
        {"no kind", "{\"face\": \"Arial\"}\n", "the first key must name the record"},
        {"kind not first", "{\"width\": 1, \"screen\": 1, \"height\": 1}\n", "the first key must name the record"},
        {"second kind is a field", "{\"font\": 1, \"cut\": 2, \"face\": \"A\", \"height\": 2}\n", "unknown field \"cut\""},
        {"unknown field", "# comment\n{\"font\": 1, \"face\": \"Arial\", \"hieght\": 12}\n",
         "test.json:2: error: missing field \"height\""},
        {"misspelt field", "{\"font\": 1, \"face\": \"Arial\", \"height\": 12, \"colour\": 1}\n", "unknown field \"colour\""},
        {"duplicate id", bitmap + "\n" + bitmap, "test.json:3: error: bitmap id 3 is already defined at test.json:1"},
        {"zero id", "{\"cut\": 0, \"special\": 1}\n", "outside 1.."},
        {"name too long", "{\"bitmap\": 3, \"file\": \"" + std::string(32, 'a') + "\"}\n", "longer than 31"},
        {"blank bitmap without size", "{\"bitmap\": 3, \"file\": \"none\"}\n", "needs a width and a height"},
        {"missing bitmap", "{\"cut\": 5, \"bitmap\": 99, \"width\": 1, \"height\": 1}\n",
         "test.json:1: error: cut 5 refers to bitmap 99, which is not defined"},
        {"missing stream", "{\"screen\": 1, \"stream\": 7, \"width\": 1, \"height\": 1}\n", "screen 1 refers to stream 7"},
        {"shared stream",
         "{\"screen\": 1, \"stream\": 1, \"width\": 1, \"height\": 1}\n{\"popup\": 1, \"stream\": 1, \"width\": 1, \"height\": 1}\n"
         "{\"stream\": 1}\n",
         "pop-up 1 uses stream 1, which screen 1 already uses"},
        {"symbol of the wrong kind", "{\"screen\": \"popupHexInfo\", \"width\": 1, \"height\": 1}\n",
         "\"popupHexInfo\" is a pop-up id, not a screen id"},
        {"unknown symbol", "{\"screen\": \"screenNowhere\", \"width\": 1, \"height\": 1}\n", "not a name of"},
        {"element outside a stream", "{\"element\": 16}\n", "must follow a {\"stream\": id} line"},
        {"text page without its rectangle", "{\"stream\": 1}\n{\"element\": \"textPage\", \"id\": 1}\n",
         "missing field \"x\""},
        {"unknown element name", "{\"stream\": 1}\n{\"element\": \"wobble\"}\n", "unknown element type \"wobble\""},
        {"bad raw bytes", "{\"stream\": 1}\n{\"element\": 1, \"raw\": \"0g\"}\n", "hex digit pairs"},
        {"CD track by name", "{\"media\": 2, \"name\": \"MUSIC\", \"type\": \"cd\"}\n", "track number"},
        {"unknown media type", "{\"media\": 2, \"name\": \"A\", \"type\": \"mp3\"}\n", "midi, wav, cd, avi or flc"},
        {"eight fonts",
         [] {
             std::string s;
             for (int i = 1; i <= 8; ++i) s += "{\"font\": " + std::to_string(i) + ", \"face\": \"A\", \"height\": 9}\n";
             return s;
         }(),
         "test.json:8: error: at most 7 fonts"},
        {"value out of range", "{\"popup\": 1, \"width\": 1, \"height\": 1, \"keyed\": 2}\n", "outside 0..1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics diag;
        EXPECT_FALSE(compile(c.source, diag));
        EXPECT_NE(diag.text().find(c.message), std::string::npos) << diag.text();
    }
}

TEST(ResourceCompiler, TheIdCheckFindsWhatTheGameUsesButTheDataLacks) {
    Diagnostics diag;
    EXPECT_TRUE(compile("", diag));  // without the check an empty data set is fine
    EXPECT_FALSE(compile("", diag, true));
    EXPECT_NE(diag.text().find("fontTitle (1), which the data does not define"), std::string::npos) << diag.text();
}

TEST(ResourceCompiler, StreamsUsedByNoScreenAreReportedAsWarnings) {
    Diagnostics diag;
    EXPECT_TRUE(compile("{\"stream\": 9}\n", diag));
    EXPECT_FALSE(diag.hasErrors());
    EXPECT_NE(diag.text().find("warning: stream 9 is used by no screen"), std::string::npos);
}

TEST(ResourceDump, RefusesBytesItCannotExpressWithoutCrashing) {
    Diagnostics ok;
    const auto compiled = compile(kEverything, ok);
    ASSERT_TRUE(compiled) << ok.text();
    const auto& good = *compiled;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    auto lengthPastEnd = good;
    lengthPastEnd[8 + 19] = 0x7F;  // the font section's data length, now far past the end
    auto entrySize = good;
    entrySize[8 + 12] = 36;
    auto lowerCase = good;
    lowerCase[1] = 'v';
    const Case cases[] = {
        {"empty", {}, "signature"},
        {"lower-case signature", lowerCase, "signature"},
        {"length past the end", lengthPastEnd, "runs past the end"},
        {"entry size", entrySize, "entry size 36"},
        {"cut-off header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "cut-off section header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics diag;
        EXPECT_FALSE(dumpResources(c.bytes, diag));
        EXPECT_NE(diag.text().find(c.message), std::string::npos) << diag.text();
    }
}

TEST(ResourceDump, RecordsOfUnknownLengthFallBackToRawBytes) {
    // A stream whose first record is an element type without a layout: the dump cannot split
    // it, keeps the rest as bytes, and the bytes compile back unchanged.
    Diagnostics diag;
    const auto bytes = compile("{\"stream\": 2}\n{\"element\": 1, \"raw\": \"aabb\"}\n{\"element\": 16}\n", diag);
    ASSERT_TRUE(bytes) << diag.text();
    const auto text = dumpResources(*bytes, diag);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("{\"bytes\": \"01000000aabb10000000\", \"records\": 2}"), std::string::npos) << *text;
    expectRoundTrip(*bytes);
}

} // namespace
