// Typed text keeps every character of the game's code page (Windows-1252): the host's UTF-8 text
// input becomes the page's codes, a character the page cannot hold becomes "?", and an entry
// field takes every one of them, the high half included, as it was typed.
#include "tests/screens_engine/screenFixture.h"

#include "engine/controls/xcEntryField.h"
#include "engine/input/xcInput.h"
#include "platform/api/text1252.h"

#include <string>

namespace screentest {
namespace {

std::string typed(const char* utf8, uint8_t replacement) {
    std::string out;
    vorn::platform::forEachWindows1252(utf8, [&](uint8_t code) { out += static_cast<char>(code); }, replacement);
    return out;
}

TEST(TypedText, Utf8BecomesWindows1252AndWhatThePageLacksAQuestionMark) {
    struct Case {
        const char* what;
        const char* utf8;
        std::string withMark, without;
    };
    const Case cases[] = {
        {"letters of the high half, a dash of 0x80-0x9F and a character no page holds",
         "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 Stra\xC3\x9F" "e \xE2\x80\x93 12\xE6\x9C\x88 ok",
         "\xDCn\xEF" "c\xF8" "d\xE9 Stra\xDF" "e \x96 12? ok", "\xDCn\xEF" "c\xF8" "d\xE9 Stra\xDF" "e \x96 12 ok"},
        {"the euro sign and a four-byte character", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", "\x80 5 ?", "\x80 5 "},
        {"a malformed sequence is left out, not guessed at", "a\xC3(b\xFF" "c", "a(bc", "a(bc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed(c.utf8, '?'), c.withMark) << c.what;
        EXPECT_EQ(typed(c.utf8, 0), c.without) << c.what;
    }
}

class TypedEntry : public ScreenTest {};

TEST_F(TypedEntry, AnEntryFieldKeepsEveryCharacterOfThePageAsTyped) {
    Stream s;
    s.add(entry(1, 10, 10, 600, 20, 1, 60));
    screenEntry(1, 1);
    streams[1] = s;
    writeRes();
    ASSERT_EQ(stack.xOpenScreen(1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    drain();
    auto* field = find<xcEntryField>(1);
    ASSERT_NE(field, nullptr);
    field->xSetState(0);
    field->xBeginEdit();
    const std::string text = typed("\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 Stra\xC3\x9F" "e \xE2\x80\x93 12\xE6\x9C\x88 ok \xE2\x82\xAC\xC3\xBF", '?');
    for (char c : text) xKeyInput(static_cast<uint8_t>(c));
    EXPECT_EQ(std::string(field->xText()), text);
    drain();
    // Codes that are no characters stay out and go on as keys: controls, DEL, the five codes the
    // page leaves undefined.
    for (int32_t code : {1, 31, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        xKeyInput(code);
        EXPECT_EQ(std::string(field->xText()), text) << code;
        const auto events = drain();
        ASSERT_EQ(events.size(), 1u) << code;
        EXPECT_EQ(events[0].kind, xk_EVENT_KEY) << code;
    }
}

} // namespace
} // namespace screentest
