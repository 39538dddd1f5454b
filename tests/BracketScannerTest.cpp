/*
 * Checks TBracketScanner fed one byte at a time. ScanRun passes each case's files through one
 * scanner, and each finding is compared field by field with the file, block start line, missing
 * bracket and count the case expects. Two further tests check the offsets that findings carry and
 * counts past 2^31.
 */
#include "BracketScanner.h"
#include "OwnedFinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolbrant {
namespace {

using enum TMissingBracket;

using test::Own;
using test::TOwnedFinding;

// Feeds the files of one run (name, bytes) one byte at a time.
std::vector<TOwnedFinding> ScanRun(const std::vector<std::pair<std::string, std::string>>& files) {
    // One scanner and one StartRun serve all the files, so balances carry from file to file, while
    // BeginFile restarts the line count.
    std::vector<TOwnedFinding> findings;
    TBracketScanner scanner;
    scanner.StartRun();
    for (const auto& [name, bytes] : files) {
        scanner.BeginFile(name);
        for (char c : bytes)
            scanner.FeedByte(static_cast<std::uint8_t>(c),
                             [&](const TBracketFinding& f) { findings.push_back(Own(f)); });
    }
    return findings;
}

struct TScannerCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::vector<TOwnedFinding> Expected;
};

TEST(BracketScanner, FollowsTheRuleForEachCase) {
    const std::vector<TScannerCase> cases = {
        {"empty file", {{"a", ""}}, {}},
        {"missing right round", {{"a", "{(}"}}, {{"a", 1, mbRightRound, 1}}},
        {"order of brackets does not matter", {{"a", "{)(}"}}, {}},
        {"round before square at one brace",
         {{"a", "{((]}"}},
         {{"a", 1, mbRightRound, 2}, {"a", 1, mbLeftSquare, 1}}},
        {"missing left round and right square",
         {{"a", "{))[[[}"}},
         {{"a", 1, mbLeftRound, 2}, {"a", 1, mbRightSquare, 3}}},
        {"start line counted by CR", {{"a", "\r\n\r\n{(\r\n}\r\n"}}, {{"a", 3, mbRightRound, 1}}},
        {"LF alone is no line end", {{"a", "\n\n{(\n}\n"}}, {{"a", 1, mbRightRound, 1}}},
        {"CR alone is a line end", {{"a", "\r{[\r}"}}, {{"a", 2, mbRightSquare, 1}}},
        {"nested block restarts balances and start line",
         {{"a", "{{(}(}"}},
         {{"a", 1, mbRightRound, 1}, {"a", 0, mbRightRound, 2}}},
        {"brackets between blocks are discarded by the next brace", {{"a", "{}((({}"}}, {}},
        {"brackets after a block count at a stray brace",
         {{"a", "{}(}"}},
         {{"a", 0, mbRightRound, 1}}},
        {"balances carry over to the next file",
         {{"first", "{(("}, {"second", "}"}},
         {{"second", 0, mbRightRound, 2}}},
        {"line state restarts in each file",
         {{"first", "\r\r{"}, {"second", "(}{]}"}},
         {{"second", 0, mbRightRound, 1}, {"second", 1, mbLeftSquare, 1}}},
        {"leading brace reports nothing, the second the bracket between",
         {{"a", "}(}"}},
         {{"a", 0, mbRightRound, 1}}},
        {"balanced block yields nothing", {{"a", "{([])}"}}, {}},
        {"bytes above 0x7F and NUL are ignored",
         {{"a", std::string("{\x80\xFF\0(\x1A}", 7)}},
         {{"a", 1, mbRightRound, 1}}},
    };
    for (const TScannerCase& c : cases)
        EXPECT_EQ(ScanRun(c.Files), c.Expected) << c.Name;
}

// The full length, 2^31 brackets and lines fed byte by byte; the sanitizers
// make it take minutes, so they are left to the block kernels' case that
// starts near 2^31.
// Each finding tells where an editor shows it: the offset of its block's
// "{", or of the "}" itself when no "{" is on record; offsets start at 0 in
// each file.
TEST(BracketScanner, FindingsTellTheirOffsetInTheFile) {
    TBracketScanner scanner;
    scanner.StartRun();
    std::vector<std::int64_t> offsets;
    auto sink = [&](const TBracketFinding& f) { offsets.push_back(f.Offset); };
    const std::vector<std::string> files = {"ab{(\r\n}}{]}", "}{[}"};
    for (const std::string& file : files) {
        scanner.BeginFile("a");
        // BeginFile clears the open block's offset even in the second file, whose balances carry
        // over.
        EXPECT_EQ(scanner.OpenBlockOffset(), -1);
        for (char c : file) {
            scanner.FeedByte(static_cast<std::uint8_t>(c), sink);
            if (c == '{') {
                EXPECT_GE(scanner.OpenBlockOffset(), 0);
            }
        }
    }
    // "{(" at 2, the "}" at 7 with no "{", "{]" at 8; in the next file the
    // "}" at 0 (the balances carried over), "{[" at 1.
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{2, 7, 8, 0, 1}));
}

TEST(BracketScanner, CountsPastTwoToTheThirtyFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "full length in the release build only";
#endif
    constexpr std::int64_t kMany = (std::int64_t{1} << 31) + 3;
    TBracketScanner scanner;
    scanner.StartRun();
    scanner.BeginFile("big");
    std::vector<TBracketFinding> findings;
    auto sink = [&](const TBracketFinding& f) { findings.push_back(f); };
    scanner.FeedByte('{', sink);
    // Each pass adds one '(' and one CR, so after kMany = 2^31+3 passes both the round balance and
    // the line number exceed a 32-bit int.
    for (std::int64_t i = 0; i < kMany; ++i) {
        scanner.FeedByte('(', sink);
        scanner.FeedByte('\r', sink);
    }
    scanner.FeedByte('}', sink);
    scanner.FeedByte('{', sink);
    scanner.FeedByte(']', sink);
    scanner.FeedByte('}', sink);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0], (TBracketFinding{"big", 1, mbRightRound, kMany, 0}));
    EXPECT_EQ(findings[1], (TBracketFinding{"big", kMany + 1, mbLeftSquare, 1, 2 * kMany + 2}))
        << "the second \"{\" stands after the first and 2 * kMany bytes and the \"}\"";
}

} // namespace
} // namespace kolbrant
