#include "TextDocument.h"

#include <gtest/gtest.h>

namespace kolbrant {
namespace {

constexpr auto kUtf16 = TPositionEncoding::Utf16;
constexpr auto kUtf8 = TPositionEncoding::Utf8;

// Lines end at LF, CR LF or a lone CR; a line past the last is the text's
// end, a character past its line's end that end; a position inside a
// character (a surrogate pair, a UTF-8 sequence) is the character's start.
TEST(TextDocument, OffsetsOfPositions) {
    struct TCase {
        std::string Text;
        TTextPosition Position;
        TPositionEncoding Encoding;
        std::size_t Offset;
    };
    const std::string lines = "a\r\nb\rc\nd";
    const std::string wide = "\xC5\xBE\xF0\x9F\x98\x80x\ny"; // "ž😀x"
    const std::vector<TCase> cases = {
        {lines, {1, 0}, kUtf16, 3},   {lines, {2, 0}, kUtf16, 5}, {lines, {3, 0}, kUtf16, 7},
        {lines, {3, 1}, kUtf16, 8},   {lines, {4, 0}, kUtf16, 8}, {lines, {0, 5}, kUtf16, 1},
        {"a\r\n", {1, 0}, kUtf16, 3}, {"", {2, 3}, kUtf8, 0},     {wide, {0, 1}, kUtf16, 2},
        {wide, {0, 2}, kUtf16, 2},    {wide, {0, 3}, kUtf16, 6},  {wide, {0, 4}, kUtf16, 7},
        {wide, {0, 9}, kUtf16, 7},    {wide, {0, 1}, kUtf8, 0},   {wide, {0, 2}, kUtf8, 2},
        {wide, {0, 4}, kUtf8, 2},     {wide, {0, 6}, kUtf8, 6},   {wide, {1, 1}, kUtf8, 9},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OffsetOfPosition(c.Text, c.Position, c.Encoding), c.Offset)
            << "line " << c.Position.Line << " character " << c.Position.Character << " of "
            << testing::PrintToString(c.Text) << (c.Encoding == kUtf8 ? " in UTF-8" : "");
}

TEST(TextDocument, CharacterCounts) {
    EXPECT_EQ(CharacterCount("\xC5\xBE\xF0\x9F\x98\x80x", kUtf16), 4);
    EXPECT_EQ(CharacterCount("\xC5\xBE\xF0\x9F\x98\x80x", kUtf8), 7);
}

} // namespace
} // namespace kolbrant
