#include "BlockScan.h"

#include "BlockScanKernel.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::size_t FeedBlockAvx2(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
std::size_t FeedBlockAvx512(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
std::size_t FeedBlockCompress(TScanCounters&, const std::uint8_t*, std::size_t,
                              const TBlockCloser&);
#endif

namespace {

// A byte at a time through a table, without a branch. A byte's entry is
// what it adds to six counts packed into one 64-bit word, ten bits each:
// the bytes so far (every byte adds 1), "(", ")", "[", "]" and CR; its top
// bit tells a brace. After each byte the running sum is stored at the next
// free place of a list, which only a brace moves on, so that the list ends
// up holding the counts at each brace, in order, for the brace walk. Ten
// bits hold the counts of a window of up to 1023 bytes.
constexpr unsigned kFieldBits = 10;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;
enum : unsigned {
    kBytesField,
    kOpenRoundField,
    kCloseRoundField,
    kOpenSquareField,
    kCloseSquareField,
    kCrField
};
constexpr std::uint64_t kBraceFlag = std::uint64_t{1} << 63;
constexpr std::size_t kPortableWindow = 1016;

constexpr std::uint64_t InField(unsigned field) {
    return std::uint64_t{1} << (kFieldBits * field);
}

constexpr auto kEntries = [] {
    std::array<std::uint64_t, 256> entries{};
    for (std::uint64_t& entry : entries)
        entry = InField(kBytesField);
    entries['('] += InField(kOpenRoundField);
    entries[')'] += InField(kCloseRoundField);
    entries['['] += InField(kOpenSquareField);
    entries[']'] += InField(kCloseSquareField);
    entries['\r'] += InField(kCrField);
    entries['{'] += kBraceFlag;
    entries['}'] += kBraceFlag;
    return entries;
}();

inline std::int64_t Field(std::uint64_t counts, unsigned field) {
    return static_cast<std::int64_t>((counts >> (kFieldBits * field)) & kFieldMask);
}

inline TWindowCounts Unpack(std::uint64_t counts) {
    return {Field(counts, kOpenRoundField) - Field(counts, kCloseRoundField),
            Field(counts, kOpenSquareField) - Field(counts, kCloseSquareField),
            Field(counts, kCrField)};
}

struct TCountsWindow {
    std::uint64_t AtBraces[kPortableWindow + 1]; // room for the store after the last byte
    std::size_t BraceCount;
    std::uint64_t End;

    // At a brace the sum includes the brace's own entry: one more byte.
    TWindowBrace Brace(std::size_t i) const {
        std::uint64_t counts = AtBraces[i];
        return {static_cast<unsigned>(Field(counts, kBytesField) - 1), Unpack(counts)};
    }

    TWindowCounts Totals() const { return Unpack(End); }

    void Count(const std::uint8_t* bytes, std::size_t length) {
        std::uint64_t sum = 0;
        std::size_t braces = 0;
#pragma GCC unroll 8
        for (std::size_t i = 0; i < length; ++i) {
            std::uint64_t entry = kEntries[bytes[i]];
            sum += entry;
            AtBraces[braces] = sum;
            braces += entry >> 63;
        }
        BraceCount = braces;
        End = sum;
    }
};

std::size_t FeedBlockPortable(TScanCounters& counters, const std::uint8_t* bytes,
                              std::size_t length, const TBlockCloser& closer) {
    TCountsWindow w;
    for (std::size_t start = 0; start < length; start += kPortableWindow) {
        std::size_t size = std::min(kPortableWindow, length - start);
        const std::uint8_t* window = bytes + start;
        // The text ends at the first 0x1A: only the bytes before it count.
        const void* end = std::memchr(window, kEndOfText, size);
        if (end) size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - window);
        w.Count(window, size);
        WalkBraces(w, window, size, counters, closer);
        if (end) return start + size;
    }
    return length;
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
    if (bitOps && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2"))
        kernels.push_back({"compress", FeedBlockCompress});
#endif
    return kernels;
}

TNamedKernel ChooseBlockKernel(const std::vector<TNamedKernel>& kernels, const char* wanted,
                               std::string* note) {
    if (note) note->clear();
    if (!wanted || !*wanted) return kernels.back();
    for (const TNamedKernel& kernel : kernels)
        if (kernel.Name == wanted) return kernel;
    if (note)
        *note = "unknown kernel '" + std::string(wanted) + "', using " +
                std::string(kernels.back().Name);
    return kernels.back();
}

TNamedKernel ChosenBlockKernel() {
    static const TNamedKernel chosen = [] {
        std::string note;
        TNamedKernel kernel =
            ChooseBlockKernel(AvailableBlockKernels(), std::getenv("KOLBRANT_KERNEL"), &note);
        if (!note.empty()) std::fprintf(stderr, "KOLBRANT_KERNEL: %s\n", note.c_str());
        return kernel;
    }();
    return chosen;
}

TBlockKernel BestBlockKernel() {
    return ChosenBlockKernel().Kernel;
}

} // namespace kolbrant
