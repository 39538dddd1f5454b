#include "EditorLines.h"

#include <cstring>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::int64_t LineEndsAvx2(const std::uint8_t* bytes, std::size_t length);
#endif

void TEditorLines::Block(const std::uint8_t* bytes, std::size_t length) {
    block_ = bytes;
    blockStart_ = blockEnd_;
    blockEnd_ = blockStart_ + static_cast<std::int64_t>(length);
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
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (avx2) {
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

} // namespace kolbrant
