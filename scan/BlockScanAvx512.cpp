// The block kernel for processors with AVX-512BW and VBMI2; built with -mavx512bw -mavx512vbmi2.

#include "Avx512Classify.h"

namespace kolbrant {

std::size_t FeedBlockAvx512(TScanCounters& counters, const std::uint8_t* bytes, std::size_t length,
                            const TBlockCloser& closer) {
    return FeedBlockWith(counters, bytes, length, closer, TAvx512Classify{});
}

} // namespace kolbrant
