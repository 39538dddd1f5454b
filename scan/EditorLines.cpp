#include "EditorLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::int64_t LineEndsAvx2(const std::uint8_t* bytes, std::size_t length);
void LineEndMasksAvx2(const std::uint8_t* bytes, std::size_t length, std::uint64_t* ends);

namespace {

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return avx2;
}

} // namespace
#endif

void FindLineEnds(const std::uint8_t* bytes, std::size_t length, TLineEnds& lines) {
    const std::size_t steps = (length + 63) / 64;
    lines.Ends.resize(steps);
    lines.Length = length;
    lines.StartsWithLf = length > 0 && bytes[0] == '\n';
    lines.EndsWithCr = length > 0 && bytes[length - 1] == '\r';
#if defined(KOLBRANT_X86_KERNELS)
    if (HasAvx2()) {
        LineEndMasksAvx2(bytes, length, lines.Ends.data());
    } else
#endif
    {
        std::fill(lines.Ends.begin(), lines.Ends.end(), 0);
        for (std::size_t i = 0; i < length; ++i)
            if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == length || bytes[i + 1] != '\n')))
                lines.Ends[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    lines.EndsBefore.resize(steps);
    lines.LastStart.resize(steps);
    std::uint32_t ends = 0, last = TLineEnds::kNoStart;
    for (std::size_t step = 0; step < steps; ++step) {
        lines.EndsBefore[step] = ends;
        lines.LastStart[step] = last;
        if (std::uint64_t mask = lines.Ends[step]) {
            ends += static_cast<std::uint32_t>(std::popcount(mask));
            last = static_cast<std::uint32_t>(step * 64 + 64 - std::countl_zero(mask));
        }
    }
}

void TEditorLines::Block(const std::uint8_t* bytes, std::size_t length) {
    block_ = bytes;
    lineEnds_ = nullptr;
    blockStart_ = blockEnd_;
    blockEnd_ = blockStart_ + static_cast<std::int64_t>(length);
}

void TEditorLines::Block(const TLineEnds& lines) {
    block_ = nullptr;
    lineEnds_ = &lines;
    // A CR that ended the bytes before and this block's first LF end one
    // line: the CR's is counted already, and the line begins past the LF.
    const bool pair = afterCr_ && lines.StartsWithLf;
    lineAtBlock_ = line_ - (pair ? 1 : 0);
    lineStartAtBlock_ = lineStart_;
    blockStart_ = blockEnd_;
    blockEnd_ = blockStart_ + static_cast<std::int64_t>(lines.Length);
}

TEditorPosition TEditorLines::At(std::int64_t offset) {
    if (offset == kept_) return keptAt_;
    CountTo(offset);
    return Here(offset);
}

void TEditorLines::EndBlock(std::int64_t keep) {
    if (keep >= blockStart_ && keep != kept_) {
        CountTo(keep);
        kept_ = keep;
        keptAt_ = Here(keep);
    } else if (keep < 0) {
        kept_ = -1;
    }
    CountTo(blockEnd_);
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;

// The top bit of each byte of word that equals c, exactly.
inline std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t c) {
    std::uint64_t x = word ^ (kOnes * c);
    return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

// The sum of a word's bytes, each below 256.
inline std::int64_t SumOfBytes(std::uint64_t counts) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FF;
    std::uint64_t pairs = (counts & kLowBytes) + ((counts >> 8) & kLowBytes);
    return static_cast<std::int64_t>((pairs * 0x0001000100010001) >> 48);
}

// The line ends of bytes: LF bytes and CR bytes less the CR LF pairs; eight
// bytes at a time, each byte's count kept in a byte of a word and summed
// before it can pass 255 (two a word at most). carriedCr: the byte before
// bytes was a CR.
std::int64_t LineEndsByWords(const std::uint8_t* bytes, std::size_t length, bool carriedCr) {
    std::int64_t ends = 0;
    std::size_t i = 0;
    while (i + 8 <= length) {
        std::uint64_t counts = 0;
        for (int words = 0; words < 127 && i + 8 <= length; ++words, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            std::uint64_t lf = BytesEqual(word, '\n'), cr = BytesEqual(word, '\r');
            // Little-endian: byte k is bits 8k to 8k + 7; a CR LF pair is a CR
            // bit with the LF bit 8 above it.
            std::uint64_t pairs = (cr << 8) & lf;
            if (carriedCr) pairs |= lf & 0x80;
            counts += (lf >> 7) + (cr >> 7) - (pairs >> 7);
            carriedCr = (cr >> 63) != 0;
        }
        ends += SumOfBytes(counts);
    }
    for (; i < length; ++i) {
        bool lf = bytes[i] == '\n';
        ends += lf + (bytes[i] == '\r') - (lf && carriedCr);
        carriedCr = bytes[i] == '\r';
    }
    return ends;
}

std::int64_t LineEnds(const std::uint8_t* bytes, std::size_t length) {
#if defined(KOLBRANT_X86_KERNELS)
    if (HasAvx2()) {
        // Whole steps of 64 bytes there, the rest here.
        const std::size_t whole = length / 64 * 64;
        return LineEndsAvx2(bytes, whole) + LineEndsByWords(bytes + whole, length - whole,
                                                            whole > 0 && bytes[whole - 1] == '\r');
    }
#endif
    return LineEndsByWords(bytes, length, false);
}

} // namespace

// Only where the last line end stands is looked for byte by byte, from the end.
void TEditorLines::CountTo(std::int64_t offset) {
    if (offset <= counted_) return;
    if (lineEnds_) {
        CountLineEndsTo(offset);
        return;
    }
    const std::uint8_t* bytes = block_ + (counted_ - blockStart_);
    const auto length = static_cast<std::size_t>(offset - counted_);
    std::int64_t ends = LineEnds(bytes, length);
    // An LF after a CR of the bytes counted before ends no line of its own,
    // but the line after it begins past it.
    if (afterCr_ && bytes[0] == '\n') {
        --ends;
        lineStart_ = counted_ + 1;
    }
    if (ends > 0) {
        line_ += ends;
        std::size_t last = length;
        while (bytes[last - 1] != '\n' && bytes[last - 1] != '\r')
            --last;
        lineStart_ = counted_ + static_cast<std::int64_t>(last);
    }
    afterCr_ = bytes[length - 1] == '\r';
    counted_ = offset;
}

void TEditorLines::CountLineEndsTo(std::int64_t offset) {
    const TLineEnds& lines = *lineEnds_;
    const auto at = static_cast<std::size_t>(offset - blockStart_);
    if (lines.Ends.empty()) return;
    std::size_t step = at / 64;
    std::uint64_t below = 0;
    if (step < lines.Ends.size()) {
        below = lines.Ends[step] & ((std::uint64_t{1} << (at % 64)) - 1);
    } else { // the block's end, a step of its own when the length is a multiple of 64
        step = lines.Ends.size() - 1;
        below = lines.Ends[step];
    }
    line_ = lineAtBlock_ + lines.EndsBefore[step] + std::popcount(below);
    std::uint32_t start = below
                              ? static_cast<std::uint32_t>(step * 64 + 64 - std::countl_zero(below))
                              : lines.LastStart[step];
    lineStart_ = start == TLineEnds::kNoStart ? lineStartAtBlock_ : blockStart_ + start;
    afterCr_ = offset == blockEnd_ && lines.EndsWithCr;
    counted_ = offset;
}

} // namespace kolbrant
