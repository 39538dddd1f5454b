// The block kernel for processors with AVX2; built with -mavx2.

#include "BlockScanKernel.h"

#include <array>
#include <immintrin.h>

namespace kolbrant {

namespace {

// For each byte value, the positions of its set bits, lowest first.
constexpr auto kBitPositions = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned n = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (value & (1u << bit)) table[value][n++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}();

struct TAvx2Classify {
    // A byte of the mask at a time, through a table: eight positions widened
    // and stored at once, the count taken from the popcount, no branches.
    static std::size_t Positions(std::uint16_t* out, std::uint64_t mask, unsigned base) {
        std::size_t count = 0;
        for (unsigned byte = 0; byte < 8; ++byte) {
            unsigned bits = (mask >> (8 * byte)) & 0xFF;
            __m128i positions = _mm_cvtepu8_epi16(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitPositions[bits].data())));
            positions =
                _mm_add_epi16(positions, _mm_set1_epi16(static_cast<short>(base + 8 * byte)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count), positions);
            count += static_cast<std::size_t>(std::popcount(bits));
        }
        return count;
    }

    static std::uint64_t Mask(__m256i low, __m256i high) {
        auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
        auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
        return lowBits | (std::uint64_t{highBits} << 32);
    }

    TChunkMasks Masks(const std::uint8_t* bytes) const {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        auto equal = [&](char c) {
            __m256i value = _mm256_set1_epi8(c);
            return std::pair{_mm256_cmpeq_epi8(low, value), _mm256_cmpeq_epi8(high, value)};
        };
        auto mask = [&](char c) {
            auto [l, h] = equal(c);
            return Mask(l, h);
        };
        auto [openLow, openHigh] = equal('{');
        auto [closeLow, closeHigh] = equal('}');
        return {mask('('),
                mask(')'),
                mask('['),
                mask(']'),
                Mask(_mm256_or_si256(openLow, closeLow), _mm256_or_si256(openHigh, closeHigh)),
                mask('\r'),
                mask(static_cast<char>(kEndOfText))};
    }
};

} // namespace

std::size_t FeedBlockAvx2(TScanCounters& counters, const std::uint8_t* bytes, std::size_t length,
                          const TBlockCloser& closer) {
    return FeedBlockWith(counters, bytes, length, closer, TAvx2Classify{});
}

} // namespace kolbrant
