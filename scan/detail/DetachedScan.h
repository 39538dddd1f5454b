#pragma once

#include "BracketScanner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kolbrant {

// A piece of a file scanned apart from what comes before it, so that the
// pieces of a large file can be scanned on several threads at once and
// applied in order. The balances start at a far-off base, which a "{"
// resets: a "}" before the piece's first "{" is told by its balances still
// near the base, and is kept whatever they are, since only the state the
// piece is applied to tells whether it reports.
struct TDetachedScan {
    struct TBrace {
        std::int64_t RoundBalance, SquareBalance, BlockStartLine, Offset, BlockStartOffset;
    };
    std::vector<TBrace> Braces; // each "}" that may report, in order
    TScanCounters End;          // the counters after the piece
};

// The scanner's side of detached scans.
class TDetachedScanner {
public:
    // Starts a detached scan: no braces, the counters at their base.
    static void Start(TDetachedScan& scan) {
        scan.Braces.clear();
        scan.End = TScanCounters{kBase, kBase, 1, kIncomingLine, 0, 0};
    }

    // Scans bytes as FeedBlock would (up to the first 0x1A) on into scan,
    // with the scanner's kernel; returns how many bytes were fed.
    static std::size_t Scan(const TBracketScanner& scanner, const std::uint8_t* bytes,
                            std::size_t length, TDetachedScan& scan) {
        TBlockCloser closer{&scan.Braces, [](void* braces, const TScanCounters& at) {
                                static_cast<std::vector<TDetachedScan::TBrace>*>(braces)->push_back(
                                    {at.RoundBalance, at.SquareBalance, at.BlockStartLine,
                                     at.Offset, at.BlockStartOffset});
                            }};
        return scanner.kernel_(scan.End, bytes, length, closer);
    }

    // Scans bytes as Scan does, a slice at a time, until they end, a 0x1A
    // ends the text (endOfText is set), or past mostBraces braces kept, so
    // that a piece of nothing but "}" is given up soon; returns how many
    // bytes were scanned.
    static std::size_t ScanInSlices(const TBracketScanner& scanner, const std::uint8_t* bytes,
                                    std::size_t length, std::size_t sliceSize,
                                    std::size_t mostBraces, TDetachedScan& scan, bool& endOfText) {
        std::size_t scanned = 0;
        endOfText = false;
        while (scanned < length && scan.Braces.size() <= mostBraces) {
            std::size_t size = std::min(sliceSize, length - scanned);
            std::size_t fed = Scan(scanner, bytes + scanned, size, scan);
            scanned += fed;
            if (fed < size) {
                endOfText = true;
                break;
            }
        }
        return scanned;
    }

    // Applies a detached scan of the bytes that follow those fed so far: the
    // same findings, and the same counters after, as feeding those bytes.
    template <class FindingSink>
    static void Apply(TBracketScanner& scanner, const TDetachedScan& scan,
                      FindingSink&& onFinding) {
        const TScanCounters before = scanner.counters_;
        // A line of the piece, counted from 1 there, as a line of the file.
        auto line = [&](std::int64_t detached) {
            if (detached == kIncomingLine) return before.BlockStartLine;
            return detached == 0 ? 0 : before.LineNumber - 1 + detached;
        };
        // Offsets of the piece, counted from 0 there, as offsets of the file.
        auto attach = [&](std::int64_t round, std::int64_t square, std::int64_t blockStart,
                          std::int64_t offset, std::int64_t blockStartOffset) {
            TScanCounters at{round,
                             square,
                             0,
                             line(blockStart),
                             before.Offset + offset,
                             blockStart == kIncomingLine ? before.BlockStartOffset
                                                         : before.Offset + blockStartOffset};
            if (round > kBase / 2) { // no "{" before it in the piece
                at.RoundBalance = before.RoundBalance + (round - kBase);
                at.SquareBalance = before.SquareBalance + (square - kBase);
            }
            return at;
        };
        for (const TDetachedScan::TBrace& brace : scan.Braces)
            TBracketScanner::Report(attach(brace.RoundBalance, brace.SquareBalance,
                                           brace.BlockStartLine, brace.Offset,
                                           brace.BlockStartOffset),
                                    scanner.filePath_, onFinding);
        const TScanCounters& end = scan.End;
        TScanCounters after = attach(end.RoundBalance, end.SquareBalance, end.BlockStartLine,
                                     end.Offset, end.BlockStartOffset);
        after.LineNumber = before.LineNumber - 1 + end.LineNumber;
        scanner.counters_ = after;
    }

private:
    // The base of a detached scan's balances, beyond any count a piece can
    // change it by, and the line of a "{" before the piece.
    static constexpr std::int64_t kBase = std::int64_t{1} << 60;
    static constexpr std::int64_t kIncomingLine = -1;
};

} // namespace kolbrant
