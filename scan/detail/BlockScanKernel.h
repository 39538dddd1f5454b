#pragma once

// The two-phase block kernel, instantiated once per instruction set: each
// kernel source file includes this header with its own compiler flags. All of
// it has internal linkage, so that code built for one instruction set is never
// picked by the linker for a caller built for another.

#include "BlockScan.h"

#include <bit>
#include <cstring>

namespace kolbrant {
namespace {

// Round and square balances and CR bytes, counted from a window's start.
struct TWindowCounts {
    std::int64_t Round, Square, Cr;
};

// A brace of a window: where it stands, and the counts before it.
struct TWindowBrace {
    unsigned Position;
    TWindowCounts Before;
};

// One 64-byte chunk as bitmasks, bit i for byte i.
struct TChunkMasks {
    std::uint64_t OpenRound, CloseRound, OpenSquare, CloseSquare, Braces, Cr;
};

// Bytes are taken in windows of this many chunks: phase one classifies the
// whole window into masks, running counts and the list of brace positions;
// phase two walks the braces. Splitting the work this way keeps the
// unpredictable "is there a brace here" decision out of the per-chunk loop.
constexpr std::size_t kWindowChunks = 64;
constexpr std::size_t kWindowBytes = kWindowChunks * 64;

struct TWindow {
    std::uint64_t OpenRound[kWindowChunks], CloseRound[kWindowChunks];
    std::uint64_t OpenSquare[kWindowChunks], CloseSquare[kWindowChunks], Cr[kWindowChunks];
    std::int32_t RoundBefore[kWindowChunks + 1], SquareBefore[kWindowChunks + 1];
    std::int32_t CrBefore[kWindowChunks + 1];
    std::uint16_t Braces[kWindowBytes + 64]; // positions; room for 64 written past the end
    std::size_t BraceCount;
    std::size_t Chunks;

    // The window's brace i.
    [[gnu::always_inline]] TWindowBrace Brace(std::size_t i) const {
        unsigned p = Braces[i];
        unsigned c = p >> 6;
        std::uint64_t before = (std::uint64_t{1} << (p & 63)) - 1;
        return {p,
                {RoundBefore[c] + std::popcount(OpenRound[c] & before) -
                     std::popcount(CloseRound[c] & before),
                 SquareBefore[c] + std::popcount(OpenSquare[c] & before) -
                     std::popcount(CloseSquare[c] & before),
                 CrBefore[c] + std::popcount(Cr[c] & before)}};
    }

    // The counts of all the window's bytes.
    TWindowCounts Totals() const {
        return {RoundBefore[Chunks], SquareBefore[Chunks], CrBefore[Chunks]};
    }
};

inline int Count(std::uint64_t mask) {
    return std::popcount(mask);
}

// Writes the positions of the set bits, base + bit, and returns their number.
// Four are written whatever the count, so that the usual chunk, with up to
// four braces, takes no branch on how many it has (more than four are one
// chunk in a hundred or fewer in source text). Kernels with wider
// instructions bring faster ways of their own.
inline std::size_t WritePositions(std::uint16_t* out, std::uint64_t mask, unsigned base) {
    std::size_t count = static_cast<std::size_t>(Count(mask));
    // The top bit set keeps the count of trailing zeros defined for a mask
    // that has run out, so that the compiler takes no branch for it; what
    // it writes then lies past the count.
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<std::uint16_t>(base + std::countr_zero(mask | kTop));
        mask &= mask - 1;
    }
    if (count > 4) [[unlikely]] {
        for (std::size_t k = 4; mask != 0; ++k) {
            out[k] = static_cast<std::uint16_t>(base + std::countr_zero(mask));
            mask &= mask - 1;
        }
    }
    return count;
}

// A classifier gives the masks of a 64-byte chunk (Masks) and writes the
// positions of a mask's set bits (Positions, as WritePositions does, with
// room for 64 entries past the count). It also tells whether a chunk it
// classified since StartWindow held a 0x1A (SawEndOfText): kept aside
// rather than as a mask per chunk, since almost no window has one.
template <class TClassify>
void ClassifyWindow(TWindow& w, const std::uint8_t* bytes, std::size_t length,
                    TClassify& classifier) {
    // A copy of its own, whose state stays in registers: the stores into w
    // might otherwise change it, as far as the compiler knows.
    TClassify classify = classifier;
    std::size_t chunks = (length + 63) / 64;
    std::int32_t round = 0, square = 0, cr = 0;
    std::size_t braces = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        TChunkMasks m;
        std::size_t offset = c * 64;
        if (offset + 64 <= length) {
            m = classify.Masks(bytes + offset);
        } else {
            // The last, partial chunk: zero bytes match none of the bytes that count.
            alignas(64) std::uint8_t tail[64] = {};
            std::memcpy(tail, bytes + offset, length - offset);
            m = classify.Masks(tail);
        }
        w.OpenRound[c] = m.OpenRound;
        w.CloseRound[c] = m.CloseRound;
        w.OpenSquare[c] = m.OpenSquare;
        w.CloseSquare[c] = m.CloseSquare;
        w.Cr[c] = m.Cr;
        w.RoundBefore[c] = round;
        w.SquareBefore[c] = square;
        w.CrBefore[c] = cr;
        round += Count(m.OpenRound) - Count(m.CloseRound);
        square += Count(m.OpenSquare) - Count(m.CloseSquare);
        cr += Count(m.Cr);
        braces += classify.Positions(w.Braces + braces, m.Braces, static_cast<unsigned>(offset));
    }
    w.RoundBefore[chunks] = round;
    w.SquareBefore[chunks] = square;
    w.CrBefore[chunks] = cr;
    w.BraceCount = braces;
    w.Chunks = chunks;
    classifier = classify;
}

// Walks the braces of a classified window (a TWindow, or another kernel's
// window with the same members: BraceCount, Brace, Totals) of size bytes,
// whose braces' positions index bytes; placeOf gives a position's place in
// the window (the position itself, but where the classified bytes are a
// window's packed bytes). At a brace the balances are the counts before
// it; a "{" restarts them and records the line, a "}" reports and clears the
// line. Whether a brace opens or closes is taken as a mask, not a branch: the
// order of "{" and "}" follows the text's nesting, which a branch predictor
// guesses wrong too often where blocks are short and varied. The one branch
// left, a "}" whose block lacks brackets, is rare. Only the balances are
// taken at every brace: the line and offset of the last "{" are kept as the
// brace's index, and found only at a finding and at the window's end.
struct TSamePlace {
    unsigned operator()(unsigned position) const { return position; }
};

template <class TAnyWindow, class TPlaceOf = TSamePlace>
void WalkBraces(const TAnyWindow& w, const std::uint8_t* bytes, std::size_t size, TScanCounters& s,
                const TBlockCloser& closer, TPlaceOf placeOf = {}) {
    // Balances are kept as base + running count, so that "{" sets the base.
    std::int64_t roundBase = s.RoundBalance, squareBase = s.SquareBalance;
    // The brace that opened the last block, or -1 while it lies before the
    // window; whether that block is still open (all ones).
    std::int64_t lastOpening = -1;
    std::int64_t open = -static_cast<std::int64_t>(s.BlockStartLine != 0);
    const std::int64_t lineBase = s.LineNumber, offsetBase = s.Offset;
    auto lineAt = [&](std::int64_t brace) {
        return lineBase + w.Brace(static_cast<std::size_t>(brace)).Before.Cr;
    };
    auto offsetAt = [&](std::int64_t brace) {
        return offsetBase + placeOf(w.Brace(static_cast<std::size_t>(brace)).Position);
    };
    auto blockStartLine = [&] {
        return open == 0 ? 0 : lastOpening < 0 ? s.BlockStartLine : lineAt(lastOpening);
    };
    auto blockStartOffset = [&] {
        return lastOpening < 0 ? s.BlockStartOffset : offsetAt(lastOpening);
    };
    for (std::size_t i = 0; i < w.BraceCount; ++i) {
        const TWindowBrace brace = w.Brace(i);
        const TWindowCounts& at = brace.Before;
        // All ones at a "{", zero at a "}".
        std::int64_t opens = -static_cast<std::int64_t>(bytes[brace.Position] == '{');
        std::int64_t roundBalance = roundBase + at.Round, squareBalance = squareBase + at.Square;
        const auto here = static_cast<std::int64_t>(i);
        if (((roundBalance | squareBalance) & ~opens) != 0) [[unlikely]] {
            TScanCounters atBrace{roundBalance,     squareBalance,  lineAt(here),
                                  blockStartLine(), offsetAt(here), blockStartOffset()};
            closer.Close(closer.Context, atBrace);
        }
        roundBase = (-at.Round & opens) | (roundBase & ~opens);
        squareBase = (-at.Square & opens) | (squareBase & ~opens);
        lastOpening = (here & opens) | (lastOpening & ~opens);
        open = opens;
    }
    s.BlockStartLine = blockStartLine();
    s.BlockStartOffset = blockStartOffset();
    const TWindowCounts end = w.Totals();
    s.RoundBalance = roundBase + end.Round;
    s.SquareBalance = squareBase + end.Square;
    s.LineNumber = lineBase + end.Cr;
    s.Offset = offsetBase + static_cast<std::int64_t>(size);
}

template <class TClassify>
std::size_t FeedBlockWith(TScanCounters& s, const std::uint8_t* bytes, std::size_t length,
                          const TBlockCloser& closer, TClassify classify) {
    TWindow w;
    for (std::size_t start = 0; start < length; start += kWindowBytes) {
        std::size_t size = std::min(kWindowBytes, length - start);
        const std::uint8_t* window = bytes + start;
        classify.StartWindow();
        ClassifyWindow(w, window, size, classify);
        if (classify.SawEndOfText()) {
            // The text ends at the first 0x1A: only the bytes before it count.
            size = static_cast<std::size_t>(
                static_cast<const std::uint8_t*>(std::memchr(window, kEndOfText, size)) - window);
            ClassifyWindow(w, window, size, classify);
            WalkBraces(w, window, size, s, closer);
            return start + size;
        }
        WalkBraces(w, window, size, s, closer);
    }
    return length;
}

} // namespace
} // namespace kolbrant
