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

    // Starts a file: line 1, no "{" on record. Keeps the balances.
    void BeginFile(std::string filePath) {
        filePath_ = std::move(filePath);
        counters_.LineNumber = 1;
        counters_.BlockStartLine = 0;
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

    // A piece of a file scanned apart from what comes before it, so that the
    // pieces of a large file can be scanned on several threads at once and
    // applied in order. The balances start at a far-off base, which a "{"
    // resets: a "}" before the piece's first "{" is told by its balances
    // still near the base, and is kept whatever they are, since only the
    // state the piece is applied to tells whether it reports.
    struct TDetachedScan {
        struct TBrace {
            std::int64_t RoundBalance, SquareBalance, BlockStartLine;
        };
        std::vector<TBrace> Braces; // each "}" that may report, in order
        TScanCounters End;          // the counters after the piece
    };

    // Starts a detached scan: no braces, the counters at their base.
    static void StartDetached(TDetachedScan& scan) {
        scan.Braces.clear();
        scan.End = TScanCounters{kDetachedBase, kDetachedBase, 1, kIncomingLine};
    }

    // Scans bytes as FeedBlock would (up to the first 0x1A) on into scan,
    // with the scanner's kernel; returns how many bytes were fed.
    std::size_t ScanDetached(const std::uint8_t* bytes, std::size_t length,
                             TDetachedScan& scan) const {
        TBlockCloser closer{&scan.Braces, [](void* braces, const TScanCounters& at) {
                                static_cast<std::vector<TDetachedScan::TBrace>*>(braces)->push_back(
                                    {at.RoundBalance, at.SquareBalance, at.BlockStartLine});
                            }};
        return kernel_(scan.End, bytes, length, closer);
    }

    // Applies a detached scan of the bytes that follow those fed so far: the
    // same findings, and the same counters after, as feeding those bytes.
    template <class FindingSink>
    void ApplyDetached(const TDetachedScan& scan, FindingSink&& onFinding) {
        const TScanCounters before = counters_;
        // A line of the piece, counted from 1 there, as a line of the file.
        auto line = [&](std::int64_t detached) {
            if (detached == kIncomingLine) return before.BlockStartLine;
            return detached == 0 ? 0 : before.LineNumber - 1 + detached;
        };
        auto attach = [&](std::int64_t round, std::int64_t square, std::int64_t blockStart) {
            TScanCounters at{round, square, 0, line(blockStart)};
            if (round > kDetachedBase / 2) { // no "{" before it in the piece
                at.RoundBalance = before.RoundBalance + (round - kDetachedBase);
                at.SquareBalance = before.SquareBalance + (square - kDetachedBase);
            }
            return at;
        };
        for (const TDetachedScan::TBrace& brace : scan.Braces)
            Report(attach(brace.RoundBalance, brace.SquareBalance, brace.BlockStartLine), filePath_,
                   onFinding);
        TScanCounters after =
            attach(scan.End.RoundBalance, scan.End.SquareBalance, scan.End.BlockStartLine);
        after.LineNumber = before.LineNumber - 1 + scan.End.LineNumber;
        counters_ = after;
    }

private:
    // The base of a detached scan's balances, beyond any count a piece can
    // change it by, and the line of a "{" before the piece.
    static constexpr std::int64_t kDetachedBase = std::int64_t{1} << 60;
    static constexpr std::int64_t kIncomingLine = -1;

    // The findings of a "}" with the counters as they stand at it.
    template <class FindingSink>
    static void Report(const TScanCounters& s, std::string_view path, FindingSink& onFinding) {
        using enum TMissingBracket;
        auto finding = [&](TMissingBracket missing, std::int64_t count) {
            onFinding(TBracketFinding{path, s.BlockStartLine, missing, count});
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
