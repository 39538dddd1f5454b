#include "BlockScan.h"

#include "BlockScanKernel.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::size_t FeedBlockAvx2(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
std::size_t FeedBlockAvx512(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
#endif

namespace {

// Eight bytes at a time in a 64-bit word: the bytes equal to a value are
// found by a zero test on each byte that no carry crosses, and their high bits
// are gathered into eight bits by one multiplication.
struct TPortableClassify {
    [[gnu::always_inline]] static std::size_t Positions(std::uint16_t* out, std::uint64_t mask,
                                                        unsigned base) {
        return WritePositions(out, mask, base);
    }

    static constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;

    // The high bit of each byte of word that equals the byte of repeated.
    static std::uint64_t Equal(std::uint64_t word, std::uint64_t repeated) {
        std::uint64_t v = word ^ repeated;
        return ~(((v & kLow7) + kLow7) | v | kLow7);
    }

    // Bit i for byte i, from the high bits of eight bytes.
    static std::uint64_t Gather(std::uint64_t highBits) {
        return ((highBits >> 7) * 0x0102040810204080ULL) >> 56;
    }

    static constexpr std::uint64_t Repeated(std::uint8_t b) { return 0x0101010101010101ULL * b; }

    void StartWindow() { endOfText_ = 0; }
    bool SawEndOfText() const { return endOfText_ != 0; }

    [[gnu::always_inline]] TChunkMasks Masks(const std::uint8_t* bytes) {
        TChunkMasks m{};
        for (unsigned w = 0; w < 8; ++w) {
            std::uint64_t word;
            std::memcpy(&word, bytes + 8 * w, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            const unsigned shift = 8 * w;
            m.OpenRound |= Gather(Equal(word, Repeated('('))) << shift;
            m.CloseRound |= Gather(Equal(word, Repeated(')'))) << shift;
            m.OpenSquare |= Gather(Equal(word, Repeated('['))) << shift;
            m.CloseSquare |= Gather(Equal(word, Repeated(']'))) << shift;
            m.Braces |= Gather(Equal(word, Repeated('{')) | Equal(word, Repeated('}'))) << shift;
            m.Cr |= Gather(Equal(word, Repeated('\r'))) << shift;
            endOfText_ |= Equal(word, Repeated(kEndOfText));
        }
        return m;
    }

    std::uint64_t endOfText_ = 0;
};

std::size_t FeedBlockPortable(TScanCounters& counters, const std::uint8_t* bytes,
                              std::size_t length, const TBlockCloser& closer) {
    return FeedBlockWith(counters, bytes, length, closer, TPortableClassify{});
}

} // namespace

std::vector<TNamedKernel> AvailableBlockKernels() {
    std::vector<TNamedKernel> kernels = {{"portable", FeedBlockPortable}};
#if defined(KOLBRANT_X86_KERNELS)
    __builtin_cpu_init();
    bool bitOps = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    if (bitOps && __builtin_cpu_supports("avx2")) kernels.push_back({"avx2", FeedBlockAvx2});
    if (bitOps && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2"))
        kernels.push_back({"avx512", FeedBlockAvx512});
#endif
    return kernels;
}

TNamedKernel ChooseBlockKernel(const std::vector<TNamedKernel>& kernels, const char* wanted) {
    if (wanted)
        for (const TNamedKernel& kernel : kernels)
            if (kernel.Name == wanted) return kernel;
    return kernels.back();
}

TNamedKernel ChosenBlockKernel() {
    static const TNamedKernel chosen =
        ChooseBlockKernel(AvailableBlockKernels(), std::getenv("KOLBRANT_KERNEL"));
    return chosen;
}

TBlockKernel BestBlockKernel() {
    return ChosenBlockKernel().Kernel;
}

} // namespace kolbrant
