#include "BlockScan.h"

#include "BlockScanKernel.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace kolbrant {

#if defined(KOLBRANT_X86_KERNELS)
std::size_t FeedBlockAvx2(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
std::size_t FeedBlockAvx512(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);
#endif

namespace {

// Eight bytes at a time in a 64-bit word. Each byte is looked up in a table
// of the classes it belongs to, one bit a class, and the eight class bytes
// make one word: a class's bytes are then counted with one population count
// of that word, and no byte is compared. A window holds the class word of
// each eight bytes, with the counts before it, for the brace walk.
enum : std::uint8_t {
    kOpenRoundClass = 1,
    kCloseRoundClass = 2,
    kOpenSquareClass = 4,
    kCloseSquareClass = 8,
    kCrClass = 16,
    kBraceClass = 32,
    kEndOfTextClass = 64,
};

constexpr auto kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    classes['('] = kOpenRoundClass;
    classes[')'] = kCloseRoundClass;
    classes['['] = kOpenSquareClass;
    classes[']'] = kCloseSquareClass;
    classes['\r'] = kCrClass;
    classes['{'] = classes['}'] = kBraceClass;
    classes[kEndOfText] = kEndOfTextClass;
    return classes;
}();

// The class bit in every byte of a word.
constexpr std::uint64_t InEveryByte(std::uint8_t bit) {
    return 0x0101010101010101ULL * bit;
}

// How many bytes of a class word are in each class, two classes to a
// multiplication: the bits k and k + 4 of every byte summed at once into one
// byte, k's count in its low half and (k + 4)'s in its high half. No
// population count instruction is assumed (the generic x86-64 build has
// none, and calls a library function for one).
struct TClassCounts {
    explicit TClassCounts(std::uint64_t classes) {
        for (unsigned k = 0; k < 4; ++k)
            Sums[k] = static_cast<unsigned>(
                (((classes >> k) & InEveryByte(0x11)) * 0x0101010101010101ULL) >> 56);
    }
    int Round() const { return static_cast<int>(Sums[0] & 15) - static_cast<int>(Sums[1] & 15); }
    int Square() const { return static_cast<int>(Sums[2] & 15) - static_cast<int>(Sums[3] & 15); }
    int Cr() const { return static_cast<int>(Sums[0] >> 4); }
    std::size_t Braces() const { return Sums[1] >> 4; }

    unsigned Sums[4];
};

constexpr std::size_t kWordsPerWindow = 512;

struct TWordWindow {
    std::uint64_t Classes[kWordsPerWindow];
    std::int32_t RoundBefore[kWordsPerWindow + 1], SquareBefore[kWordsPerWindow + 1];
    std::int32_t CrBefore[kWordsPerWindow + 1];
    std::uint16_t Braces[kWordsPerWindow * 8 + 8]; // positions; room for 8 written past the end
    std::size_t BraceCount;
    std::size_t Words;

    TWindowCounts CountsBefore(unsigned p) const {
        unsigned word = p >> 3;
        TClassCounts before(Classes[word] & ((std::uint64_t{1} << (8 * (p & 7))) - 1));
        return {RoundBefore[word] + before.Round(), SquareBefore[word] + before.Square(),
                CrBefore[word] + before.Cr()};
    }

    TWindowCounts Totals() const {
        return {RoundBefore[Words], SquareBefore[Words], CrBefore[Words]};
    }
};

// The class word of eight bytes, byte i in bits 8i to 8i + 7.
std::uint64_t ClassWord(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i)
        word |= std::uint64_t{kClasses[bytes[i]]} << (8 * i);
    return word;
}

// Classifies length bytes (at most a window) into w; returns whether one of
// them is a 0x1A.
bool ClassifyWords(TWordWindow& w, const std::uint8_t* bytes, std::size_t length) {
    std::size_t words = (length + 7) / 8;
    std::int32_t round = 0, square = 0, cr = 0;
    std::size_t braces = 0;
    std::uint64_t endOfText = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t classes;
        if (8 * i + 8 <= length) {
            classes = ClassWord(bytes + 8 * i);
        } else {
            std::uint8_t tail[8] = {}; // zero bytes belong to no class
            std::memcpy(tail, bytes + 8 * i, length - 8 * i);
            classes = ClassWord(tail);
        }
        w.Classes[i] = classes;
        w.RoundBefore[i] = round;
        w.SquareBefore[i] = square;
        w.CrBefore[i] = cr;
        TClassCounts counts(classes);
        round += counts.Round();
        square += counts.Square();
        cr += counts.Cr();
        endOfText |= classes & InEveryByte(kEndOfTextClass);
        // Two positions written whatever the count, as WritePositions does
        // with four; a brace's class bit stands at bit 8 * byte + 5.
        std::uint64_t mask = classes & InEveryByte(kBraceClass);
        std::size_t braceCount = counts.Braces();
        auto base = static_cast<unsigned>(8 * i);
        constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
        w.Braces[braces] = static_cast<std::uint16_t>(base + (std::countr_zero(mask | kTop) >> 3));
        mask &= mask - 1;
        w.Braces[braces + 1] =
            static_cast<std::uint16_t>(base + (std::countr_zero(mask | kTop) >> 3));
        if (braceCount > 2) [[unlikely]] {
            mask &= mask - 1;
            for (std::size_t k = 2; mask != 0; ++k, mask &= mask - 1)
                w.Braces[braces + k] =
                    static_cast<std::uint16_t>(base + (std::countr_zero(mask) >> 3));
        }
        braces += braceCount;
    }
    w.RoundBefore[words] = round;
    w.SquareBefore[words] = square;
    w.CrBefore[words] = cr;
    w.BraceCount = braces;
    w.Words = words;
    return endOfText != 0;
}

std::size_t FeedBlockPortable(TScanCounters& counters, const std::uint8_t* bytes,
                              std::size_t length, const TBlockCloser& closer) {
    TWordWindow w;
    constexpr std::size_t kWindowBytes = 8 * kWordsPerWindow;
    for (std::size_t start = 0; start < length; start += kWindowBytes) {
        std::size_t size = std::min(kWindowBytes, length - start);
        const std::uint8_t* window = bytes + start;
        if (ClassifyWords(w, window, size)) {
            // The text ends at the first 0x1A: only the bytes before it count.
            size = static_cast<std::size_t>(
                static_cast<const std::uint8_t*>(std::memchr(window, kEndOfText, size)) - window);
            ClassifyWords(w, window, size);
            WalkBraces(w, window, counters, closer);
            return start + size;
        }
        WalkBraces(w, window, counters, closer);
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
