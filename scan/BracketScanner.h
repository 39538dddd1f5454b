#pragma once

#include "BlockScan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolbrant {

// Which bracket a block lacks.
enum class TMissingBracket : std::uint8_t {
    mbRightRound,  // more "(" than ")"
    mbLeftRound,   // more ")" than "("
    mbRightSquare, // more "[" than "]"
    mbLeftSquare,  // more "]" than "["
};

// One finding, yielded at a "}". FilePath points into the scanner and stays
// valid until its next BeginFile. Counts and lines are 64-bit so that files
// with more than 2^31 brackets or lines still get true figures.
struct TBracketFinding {
    std::string_view FilePath;
    std::int64_t BlockStartLine = 0; // line of the block's "{", 0 when none is on record
    TMissingBracket Missing = TMissingBracket::mbRightRound;
    std::int64_t Count = 0; // at least 1
    // Where an editor shows it: the offset in the file of the block's "{",
    // or of the "}" itself when no "{" is on record.
    std::int64_t Offset = 0;

    bool operator==(const TBracketFinding&) const = default;
};

// The bracket rule. Bytes of one file after another are fed in order; at every
// "}" it yields how many round and square brackets the block lacks. It knows
// nothing of strings, comments or nesting: every bracket byte counts, and a "{"
// always starts a new block. The balances belong to the run, the line state to
// the file.
class TBracketScanner {
public:
    // The block kernel serves FeedBlock; the fastest this processor runs unless given.
    explicit TBracketScanner(TBlockKernel kernel = BestBlockKernel()) : kernel_(kernel) {}

    // Sets both balances to 0; once per run, before the first file.
    void StartRun() { counters_.RoundBalance = counters_.SquareBalance = 0; }

    // Starts a file: line 1, offset 0, no "{" on record. Keeps the balances.
    void BeginFile(std::string filePath) {
        filePath_ = std::move(filePath);
        counters_.LineNumber = 1;
        counters_.BlockStartLine = 0;
        counters_.Offset = 0;
    }

    // The bytes of the file fed so far.
    std::int64_t FedBytes() const { return counters_.Offset; }

    // The offset in the file of the "{" of the block still open, or -1 when
    // no "{" is on record.
    std::int64_t OpenBlockOffset() const {
        return counters_.BlockStartLine != 0 ? counters_.BlockStartOffset : -1;
    }

    // Processes one byte, compared as a raw 8-bit value, and calls
    // onFinding(const TBracketFinding&) zero, one or two times: at a "}" the
    // round finding comes before the square one. This is the rule itself;
    // FeedBlock is the same rule, faster.
    template <class FindingSink> void FeedByte(std::uint8_t b, FindingSink&& onFinding) {
        TScanCounters& s = counters_;
        switch (b) {
        case '{':
            s.BlockStartLine = s.LineNumber;
            s.BlockStartOffset = s.Offset;
            s.RoundBalance = s.SquareBalance = 0;
            break;
        case '(': ++s.RoundBalance; break;
        case ')': --s.RoundBalance; break;
        case '[': ++s.SquareBalance; break;
        case ']': --s.SquareBalance; break;
        case '}':
            Report(s, filePath_, onFinding);
            s.BlockStartLine = 0;
            break;
        case '\r': ++s.LineNumber; break;
        default: break;
        }
        ++s.Offset;
    }

    // Feeds bytes as FeedByte would, one after another, up to the first
    // end-of-text byte 0x1A, which is not fed; returns how many were fed
    // (length when there is no 0x1A). Findings come in the same order.
    template <class FindingSink>
    std::size_t FeedBlock(const std::uint8_t* bytes, std::size_t length, FindingSink&& onFinding) {
        struct TContext {
            const std::string& Path;
            FindingSink& Sink;
        } context{filePath_, onFinding};
        TBlockCloser closer{&context, [](void* raw, const TScanCounters& atBrace) {
                                auto& c = *static_cast<TContext*>(raw);
                                Report(atBrace, c.Path, c.Sink);
                            }};
        return kernel_(counters_, bytes, length, closer);
    }

private:
    // The pieces of a large file, scanned apart from each other and applied
    // in order (detail/DetachedScan.h), take the rule's own counters.
    friend class TDetachedScanner;

    // The findings of a "}" with the counters as they stand at it.
    template <class FindingSink>
    static void Report(const TScanCounters& s, std::string_view path, FindingSink& onFinding) {
        using enum TMissingBracket;
        std::int64_t offset = s.BlockStartLine != 0 ? s.BlockStartOffset : s.Offset;
        auto finding = [&](TMissingBracket missing, std::int64_t count) {
            onFinding(TBracketFinding{path, s.BlockStartLine, missing, count, offset});
        };
        if (s.RoundBalance > 0) finding(mbRightRound, s.RoundBalance);
        if (s.RoundBalance < 0) finding(mbLeftRound, -s.RoundBalance);
        if (s.SquareBalance > 0) finding(mbRightSquare, s.SquareBalance);
        if (s.SquareBalance < 0) finding(mbLeftSquare, -s.SquareBalance);
    }

    TScanCounters counters_;
    TBlockKernel kernel_;
    std::string filePath_;
};

} // namespace kolbrant
