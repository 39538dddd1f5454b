// Where an editor shows a place in a file, as the command's formats give it.

#include "PositionedFeed.h"
#include "EditorLines.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace kolbrant {
namespace {

// Lines end at LF, CR LF or a lone CR, a CR LF being one line end; columns
// count bytes, from 1.
TEST(EditorCursor, CountsLinesByEveryKindOfLineEnd) {
    struct TCase {
        const char* What;
        std::string Text;
        std::int64_t Line, Column; // after the whole text
    };
    const std::vector<TCase> cases = {
        {"nothing", "", 1, 1},
        {"one line", "abc", 1, 4},
        {"LF", "a\nbc", 2, 3},
        {"CR LF", "a\r\nbc", 2, 3},
        {"lone CR", "a\rbc", 2, 3},
        {"CR LF as the last bytes", "ab\r\n", 2, 1},
        {"a CR at the end, its LF yet to come", "ab\r", 2, 1},
        {"LF CR is two line ends", "a\n\rb", 3, 2},
        {"CR CR LF", "a\r\r\nb", 3, 2},
        {"mixed", "x\r\ny\nz\rw", 4, 2},
        {"bytes beyond ASCII count one each", "\xC5\xBE\xC3\xA1", 1, 5},
    };
    for (const TCase& c : cases) {
        TEditorCursor cursor;
        for (char b : c.Text)
            cursor.Pass(static_cast<std::uint8_t>(b));
        EXPECT_EQ(cursor.Position().Line, c.Line) << c.What;
        EXPECT_EQ(cursor.Position().Column, c.Column) << c.What;
    }
}

// A finding is told at its block's "{", also when the block's lines end in
// several ways, and at the "}" itself when no "{" is on record; positions go
// on across the blocks a file is fed in.
TEST(EditorCursor, TellsEachFindingWhereItsBlockBegins) {
    const std::string text = "ab\r\n  {(\n}\r}\r\n\xC3\xA1{[}";
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    auto onFinding = [&](const TBracketFinding&, const TEditorPosition& at) {
        told.emplace_back(at.Line, at.Column);
    };
    for (std::size_t split : {text.size(), std::size_t{5}, std::size_t{12}}) {
        SCOPED_TRACE(split);
        told.clear();
        TBracketScanner scanner;
        scanner.StartRun();
        scanner.BeginFile("a.c");
        TEditorCursor cursor;
        TEditorPosition blockStart;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        EXPECT_EQ(FeedWithPositions(scanner, cursor, blockStart, bytes, split, onFinding), split);
        FeedWithPositions(scanner, cursor, blockStart, bytes + split, text.size() - split,
                          onFinding);
        // "{(" at 2:3; the "}" at 4:1 has no "{" on record; "{[" at 5:3,
        // after two bytes of one letter.
        EXPECT_EQ(told,
                  (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 3}, {4, 1}, {5, 3}}));
    }
}

// The places found from offsets at findings only, a block at a time, are
// those the cursor finds byte by byte: random text rich in line ends and
// braces, cut into random blocks, with the open block's "{" kept across them;
// and text of long lines and few braces in long blocks, so that the line ends
// are counted over runs of many bytes.
TEST(EditorLines, EqualTheCursorsPlaces) {
    std::mt19937_64 random(20261217);
    const std::string dense = "\r\n\r\n\r\nab{}(";
    const std::string sparse = "\r\n\r\n\r" + std::string(60, 'x') + "{}(";
    for (int round = 0; round < 600; ++round) {
        const bool longRuns = round % 2 == 1;
        const std::string& alphabet = longRuns ? sparse : dense;
        std::string text(random() % (longRuns ? 4000 : 400), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        TBracketScanner scanner;
        scanner.StartRun();
        scanner.BeginFile("a");
        TEditorCursor cursor;
        TEditorPosition blockStart;
        std::vector<std::pair<std::int64_t, std::int64_t>> expected, found;
        auto byCursor = [&](const TBracketFinding&, const TEditorPosition& at) {
            expected.emplace_back(at.Line, at.Column);
        };
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        FeedWithPositions(scanner, cursor, blockStart, bytes, text.size(), byCursor);

        TBracketScanner blocks;
        blocks.StartRun();
        blocks.BeginFile("a");
        // Blocks come as bytes or, as chunks do, as their line ends.
        TEditorLines lines;
        TLineEnds starts;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t size =
                std::min<std::size_t>(1 + random() % (longRuns ? 900 : 40), text.size() - at);
            if (random() % 2 == 0) {
                lines.Block(bytes + at, size);
            } else {
                FindLineEnds(bytes + at, size, starts);
                lines.Block(starts);
            }
            blocks.FeedBlock(bytes + at, size, [&](const TBracketFinding& f) {
                TEditorPosition place = lines.At(f.Offset);
                found.emplace_back(place.Line, place.Column);
            });
            lines.EndBlock(blocks.OpenBlockOffset());
            at += size;
        }
        ASSERT_EQ(found, expected) << "text: " << text;
    }
}

} // namespace
} // namespace kolbrant
