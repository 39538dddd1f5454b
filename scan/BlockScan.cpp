#include "BlockScan.h"

#include "BlockScanKernel.h"

#include <array>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::size_t FeedBlockAvx2(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
std::size_t FeedBlockAvx512(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
#endif

namespace {

// For each byte value, which mask it belongs to; 7 is none.
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes{};
    classes.fill(7);
    classes['('] = 0;
    classes[')'] = 1;
    classes['['] = 2;
    classes[']'] = 3;
    classes['{'] = 4;
    classes['}'] = 4;
    classes['\r'] = 5;
    classes[kEndOfText] = 6;
    return classes;
}();

struct TPortableClassify {
    static std::size_t Positions(std::uint16_t* out, std::uint64_t mask, unsigned base) {
        return WritePositions(out, mask, base);
    }

    TChunkMasks Masks(const std::uint8_t* bytes) const {
        std::uint64_t masks[8] = {};
        for (unsigned i = 0; i < 64; ++i)
            masks[kByteClass[bytes[i]]] |= std::uint64_t{1} << i;
        return {masks[0], masks[1], masks[2], masks[3], masks[4], masks[5], masks[6]};
    }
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

TBlockKernel BestBlockKernel() {
    static const TBlockKernel best = AvailableBlockKernels().back().Kernel;
    return best;
}

} // namespace kolbrant
