// The block kernel for processors with AVX2; built with -mavx2.

#include "BlockScanKernel.h"

#include <immintrin.h>

namespace kolbrant {

namespace {

// Classifier handed to FeedBlockWith: it turns each 64-byte chunk into bit masks, one bit per
// byte, and keeps a record of whether any byte compared since StartWindow was 0x1A.
struct TAvx2Classify {
    [[gnu::always_inline]] static std::size_t Positions(std::uint16_t* out, std::uint64_t mask,
                                                        unsigned base) {
        return WritePositions(out, mask, base);
    }

    // Each movemask takes the top bit of each byte's compare result; the low half fills bits 0-31
    // and the high half bits 32-63, so bit i stands for byte i of the chunk.
    static std::uint64_t Mask(__m256i low, __m256i high) {
        auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
        auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
        return lowBits | (std::uint64_t{highBits} << 32);
    }

    // Clears the 0x1A record: Masks only ORs into endOfText_, so without this a 0x1A seen in an
    // earlier window would still be reported.
    void StartWindow() { endOfText_ = _mm256_setzero_si256(); }
    // testz gives 1 only for an all-zero register, so this is true once any compared byte equalled
    // 0x1A.
    bool SawEndOfText() const { return !_mm256_testz_si256(endOfText_, endOfText_); }

    [[gnu::always_inline]] TChunkMasks Masks(const std::uint8_t* bytes) {
        // Two unaligned loads read all 64 bytes starting at bytes.
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        auto mask = [&](__m256i value) {
            return Mask(_mm256_cmpeq_epi8(low, value), _mm256_cmpeq_epi8(high, value));
        };
        endOfText_ =
            _mm256_or_si256(endOfText_, _mm256_or_si256(_mm256_cmpeq_epi8(low, endOfTextByte_),
                                                        _mm256_cmpeq_epi8(high, endOfTextByte_)));
        // Either brace sets the same bit, so "{" and "}" share one mask.
        auto brace = [&](__m256i half) {
            return _mm256_or_si256(_mm256_cmpeq_epi8(half, openBrace_),
                                   _mm256_cmpeq_epi8(half, closeBrace_));
        };
        return {mask(openRound_),
                mask(closeRound_),
                mask(openSquare_),
                mask(closeSquare_),
                Mask(brace(low), brace(high)),
                mask(cr_)};
    }

    // The bytes compared with, each repeated, kept in registers across chunks.
    __m256i openRound_ = _mm256_set1_epi8('('), closeRound_ = _mm256_set1_epi8(')');
    __m256i openSquare_ = _mm256_set1_epi8('['), closeSquare_ = _mm256_set1_epi8(']');
    __m256i openBrace_ = _mm256_set1_epi8('{'), closeBrace_ = _mm256_set1_epi8('}');
    __m256i cr_ = _mm256_set1_epi8('\r');
    __m256i endOfTextByte_ = _mm256_set1_epi8(static_cast<char>(kEndOfText));
    __m256i endOfText_ = _mm256_setzero_si256();
};

} // namespace

std::size_t FeedBlockAvx2(TScanCounters& counters, const std::uint8_t* bytes, std::size_t length,
                          const TBlockCloser& closer) {
    return FeedBlockWith(counters, bytes, length, closer, TAvx2Classify{});
}

} // namespace kolbrant
