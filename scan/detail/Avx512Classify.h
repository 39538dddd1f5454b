#pragma once

// The AVX-512 classifier of the block kernel, for the kernels built with
// -mavx512bw -mavx512vbmi2; internal linkage, as the kernel's own header.

#include "BlockScanKernel.h"

#include <immintrin.h>

namespace kolbrant {
namespace {

struct TAvx512Classify {
    // The positions of each half of the mask compressed out of a vector of
    // all 32 positions, stored whole; the count advances by the popcount.
    [[gnu::always_inline]] static std::size_t Positions(std::uint16_t* out, std::uint64_t mask,
                                                        unsigned base) {
        const __m512i first = _mm512_add_epi16(
            _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
            _mm512_set1_epi16(static_cast<short>(base)));
        const __m512i second = _mm512_add_epi16(first, _mm512_set1_epi16(32));
        auto low = static_cast<__mmask32>(mask), high = static_cast<__mmask32>(mask >> 32);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(low, first));
        std::size_t lowCount =
            static_cast<std::size_t>(std::popcount(static_cast<std::uint32_t>(low)));
        _mm512_storeu_si512(out + lowCount, _mm512_maskz_compress_epi16(high, second));
        return lowCount + static_cast<std::size_t>(std::popcount(static_cast<std::uint32_t>(high)));
    }

    void StartWindow() { endOfText_ = 0; }
    bool SawEndOfText() const { return endOfText_ != 0; }

    [[gnu::always_inline]] TChunkMasks Masks(const std::uint8_t* bytes) {
        __m512i chunk = _mm512_loadu_si512(bytes);
        auto mask = [&](char c) { return _mm512_cmpeq_epi8_mask(chunk, _mm512_set1_epi8(c)); };
        endOfText_ |= mask(static_cast<char>(kEndOfText));
        return {mask('('), mask(')'), mask('['), mask(']'), mask('{') | mask('}'), mask('\r')};
    }

    __mmask64 endOfText_ = 0;
};

} // namespace
} // namespace kolbrant
