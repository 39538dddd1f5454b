// The line ends an editor counts, for processors with AVX2; built with -mavx2.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace kolbrant {

namespace {

// The bits of the 64 bytes at chunk that equal byte.
std::uint64_t Mask(__m256i low, __m256i high, __m256i byte) {
    auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte)));
    auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)));
    return lowBits | std::uint64_t{highBits} << 32;
}

// The LF and the CR bytes of the 64 bytes at step, as bitmasks.
void LfAndCr(const std::uint8_t* step, std::uint64_t& lf, std::uint64_t& cr) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step + 32));
    lf = Mask(low, high, _mm256_set1_epi8('\n'));
    cr = Mask(low, high, _mm256_set1_epi8('\r'));
}

} // namespace

// LF bytes and CR bytes less the CR LF pairs of whole steps of 64 bytes
// (length a multiple of 64), as bitmasks: a pair is a CR bit with the LF bit
// one above it.
std::int64_t LineEndsAvx2(const std::uint8_t* bytes, std::size_t length) {
    std::int64_t ends = 0;
    std::uint64_t carriedCr = 0;
    for (std::size_t i = 0; i < length; i += 64) {
        std::uint64_t lf, cr;
        LfAndCr(bytes + i, lf, cr);
        ends += std::popcount(lf) + std::popcount(cr) - std::popcount(((cr << 1) | carriedCr) & lf);
        carriedCr = cr >> 63;
    }
    return ends;
}

// Which bytes end a line (see TLineEnds), a mask each 64-byte step, into
// ends; the last, partial step read through zeros, which are no line end.
void LineEndMasksAvx2(const std::uint8_t* bytes, std::size_t length, std::uint64_t* ends) {
    // A step's line ends are known once the next step's first byte is: a CR
    // at its top bit ends a line unless an LF follows.
    std::uint64_t lf = 0, cr = 0;
    const std::size_t steps = (length + 63) / 64;
    for (std::size_t i = 0; i < steps; ++i) {
        std::uint64_t nextLf, nextCr;
        if ((i + 1) * 64 <= length) {
            LfAndCr(bytes + i * 64, nextLf, nextCr);
        } else {
            alignas(32) std::uint8_t tail[64] = {};
            std::memcpy(tail, bytes + i * 64, length - i * 64);
            LfAndCr(tail, nextLf, nextCr);
        }
        if (i > 0) ends[i - 1] = lf | (cr & ~((lf >> 1) | (nextLf << 63)));
        lf = nextLf;
        cr = nextCr;
    }
    if (steps > 0) ends[steps - 1] = lf | (cr & ~(lf >> 1));
}

} // namespace kolbrant
