// The command's text helpers: escapes for terminal lines, JSON strings,
// Base64, URI references and file URIs.

#include "Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolbrant {
namespace {

struct TCase {
    std::string In, Out;
};

// Control bytes become C escapes: the letter form where C has one, else "\x" and two lowercase hex
// digits, as ESC and DEL show. Bytes from 0x80 up pass unchanged, as "ž" shows.
TEST(Text, EscapedKeepsOneLineAndNoControlByte) {
    const std::vector<TCase> cases = {
        {"plain/ž.c", "plain/ž.c"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\a\b\v\f", "\\a\\b\\v\\f"},
        {"\x1b]0;t\x07", "\\x1b]0;t\\a"},
        {std::string("\0\x1f\x7f", 3), "\\x00\\x1f\\x7f"},
#ifdef _WIN32
        {"C:\\a\\b", "C:\\a\\b"}, // the separator
#else
        {"a\\n", "a\\\\n"}, // a backslash cannot pass for an escape
#endif
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Escaped(c.In), c.Out) << c.Out;
}

TEST(Text, JsonStringsAreValidJsonOfAnyBytes) {
    const std::vector<TCase> cases = {
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\x01", "\"\\u000a\\u0001\""},
        {"čř€😀", "\"čř€😀\""},
        {"\xFF.c", "\"\xEF\xBF\xBD.c\""},                             // a stray byte
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // an overlong "/"
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // a surrogate
    };
    for (const TCase& c : cases)
        EXPECT_EQ(JsonString(c.In), c.Out) << c.Out;
    EXPECT_TRUE(IsUtf8("čř€😀"));
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(IsUtf8("\xE2\x82"));         // cut short
}

// One leftover byte pads with "==" and two with "="; "\xFF\xFE" giving "//4=" shows the standard
// alphabet's '/'.
TEST(Text, Base64AsTheStandardGivesIt) {
    const std::vector<TCase> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Base64(c.In), c.Out) << c.In;
}

TEST(Text, UrisCarryAnyNameWhole) {
    // Every byte outside the unreserved set and '/' is percent-encoded, one byte at a time: "č"
    // (C4 8D) gives "%C4%8D" and '%' gives "%25".
    EXPECT_EQ(UriPath("a b/č%.c"), "a%20b/%C4%8D%25.c");
    EXPECT_EQ(UriPath("-._~/AZaz09"), "-._~/AZaz09");
#ifdef _WIN32
    // Backslashes become slashes, and a UNC server becomes the URI's host.
    EXPECT_EQ(FileUri("C:\\a b\\c.c"), "file:///C:/a%20b/c.c");
    EXPECT_EQ(FileUri("\\\\server\\share\\c.c"), "file://server/share/c.c");
#else
    EXPECT_EQ(FileUri("/home/a b/c.c"), "file:///home/a%20b/c.c");
#endif
}

} // namespace
} // namespace kolbrant
