#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolbrant {

// The state of the bracket rule, shared by the per-byte and the block path.
struct TScanCounters {
    std::int64_t RoundBalance = 0;   // "(" minus ")" since the last "{"
    std::int64_t SquareBalance = 0;  // "[" minus "]" since the last "{"
    std::int64_t LineNumber = 1;     // 1 + the CR bytes of the file so far
    std::int64_t BlockStartLine = 0; // line of the last "{", 0 after a "}"
    // Where in the file: the bytes fed before the next one (at a "}", before
    // it), and the offset of the last "{" (kept while BlockStartLine is not 0).
    std::int64_t Offset = 0;
    std::int64_t BlockStartOffset = 0;
};

// Called by a block kernel at a "}" whose block lacks brackets, with the
// counters as they stand at that brace (Offset the brace's own); the kernel
// clears BlockStartLine after.
struct TBlockCloser {
    void* Context;
    void (*Close)(void* context, const TScanCounters& counters);
};

inline constexpr std::uint8_t kEndOfText = 0x1A;

// A block kernel feeds bytes through the rule as FeedByte would, up to the
// first 0x1A, and returns how many bytes it fed (length when there is none).
using TBlockKernel = std::size_t (*)(TScanCounters& counters, const std::uint8_t* bytes,
                                     std::size_t length, const TBlockCloser& closer);

struct TNamedKernel {
    std::string_view Name;
    TBlockKernel Kernel;
};

// The kernels this processor can run, the portable one first.
std::vector<TNamedKernel> AvailableBlockKernels();

// Of kernels (the fastest last), the one named wanted, or the fastest when
// wanted is null or empty or names none of them; in the last case note (if
// given) is set to why ("unknown kernel 'avx3', using avx512"), else emptied.
TNamedKernel ChooseBlockKernel(const std::vector<TNamedKernel>& kernels, const char* wanted,
                               std::string* note = nullptr);

// The kernel a scanner uses unless given one, chosen once: the one the
// environment variable KOLBRANT_KERNEL names (portable, avx2, avx512), for
// measuring a kernel or finding which one is at fault, when this processor
// runs it; otherwise the fastest this processor runs, and a name it does not
// run (a typo) is told on standard error.
TNamedKernel ChosenBlockKernel();

// ChosenBlockKernel's kernel.
TBlockKernel BestBlockKernel();

} // namespace kolbrant
