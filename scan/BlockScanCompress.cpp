// The compress kernel, for processors with AVX-512 VBMI and VBMI2; built with
// -mavx512vbmi -mavx512vbmi2 -mbmi2.
//
// Phase one keeps, of each 64-byte chunk of a window, only the bytes that
// count (and 0x1A): they differ in their low six bits, so one permute by
// those bits and one compare mark them, and vpcompressb packs them side by
// side. Phase two classifies the packed bytes as the avx512 kernel classifies
// a window's, and the walk over the braces takes its balances from there: in
// source text a tenth of the chunks or fewer. Where a brace stands in the
// window is looked up only where it is needed: at a finding, and for the last
// "{" of a window.

#include "Avx512Classify.h"

#include <array>
#include <cstdint>

namespace kolbrant {

std::size_t FeedBlockAvx512(TScanCounters&, const std::uint8_t*, std::size_t, const TBlockCloser&);

namespace {

// The permute's table: at i the packed byte whose low six bits are i, and
// elsewhere a byte whose low six bits are not i, which no byte can equal.
constexpr std::array<std::uint8_t, 64> kCounted = [] {
    std::array<std::uint8_t, 64> table{};
    for (unsigned i = 0; i < 64; ++i)
        table[i] = static_cast<std::uint8_t>(i ^ 1);
    for (char c : {'(', ')', '[', ']', '{', '}', '\r', static_cast<char>(kEndOfText)})
        table[static_cast<unsigned>(c) & 63] = static_cast<std::uint8_t>(c);
    return table;
}();

// A window where more than this many bytes count is left to the avx512
// kernel, which classifies every byte anyway, and so are the windows that
// follow it, up to this many, without being packed first: text that dense
// tends to stay so.
constexpr std::size_t kDenseWindow = kWindowBytes / 4;
constexpr unsigned kDenseWindowsAhead = 15;

struct TPackedWindow {
    std::uint8_t Packed[kWindowBytes + 64]; // the counted bytes; room for a chunk past them
    std::uint64_t Counted[kWindowChunks];   // which bytes of each chunk count
    std::uint16_t PackedBefore[kWindowChunks + 1];
    std::size_t PackedCount;
    // The counted bytes classified as a window of their own: its chunks are
    // chunks of counted bytes, its brace positions indices among them.
    TWindow Classified;

    // Packs length bytes, at most a window's.
    [[gnu::always_inline]] void Pack(const std::uint8_t* bytes, std::size_t length) {
        const __m512i table = _mm512_loadu_si512(kCounted.data());
        std::size_t packed = 0;
        const std::size_t chunks = (length + 63) / 64;
        for (std::size_t c = 0; c < chunks; ++c) {
            std::size_t offset = c * 64;
            // The processor's own prefetch falls behind here: half a window
            // ahead into the first cache, and the next window into the
            // second, so that its reads overlap this window's walk.
            // (Addresses as numbers: they may lie past the bytes.)
            const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(bytes) + offset;
            _mm_prefetch(reinterpret_cast<const char*>(here + 2048), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(here + 6144), _MM_HINT_T1);
            // A partial last chunk is read as zero bytes past its end, which do not count.
            __m512i chunk =
                offset + 64 <= length
                    ? _mm512_loadu_si512(bytes + offset)
                    : _mm512_maskz_loadu_epi8(
                          _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(length - offset)),
                          bytes + offset);
            // The masked permute: the plain one's undefined source trips GCC's
            // warnings.
            __mmask64 counted = _mm512_cmpeq_epi8_mask(
                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, chunk, table), chunk);
            // Compressed in a register and stored whole: a compress straight
            // into memory is slow on some processors.
            _mm512_storeu_si512(Packed + packed, _mm512_maskz_compress_epi8(counted, chunk));
            Counted[c] = counted;
            PackedBefore[c] = static_cast<std::uint16_t>(packed);
            packed += static_cast<std::size_t>(std::popcount(counted));
        }
        // Past the last chunk too, for Position's search.
        for (std::size_t c = chunks; c <= kWindowChunks; ++c)
            PackedBefore[c] = static_cast<std::uint16_t>(packed);
        PackedCount = packed;
    }

    // Where the packed byte k stands in the window: in the last chunk whose
    // packed bytes begin at k or before, found in six steps without a branch.
    unsigned Position(std::size_t k) const {
        std::size_t c = 0;
        for (std::size_t step = kWindowChunks / 2; step > 0; step /= 2)
            c += PackedBefore[c + step] <= k ? step : 0;
        std::uint64_t bit = _pdep_u64(std::uint64_t{1} << (k - PackedBefore[c]), Counted[c]);
        return static_cast<unsigned>(c * 64 + static_cast<std::size_t>(std::countr_zero(bit)));
    }

    // Classifies the packed bytes; tells whether they hold a 0x1A.
    bool Classify() {
        TAvx512Classify classify;
        classify.StartWindow();
        ClassifyWindow(Classified, Packed, PackedCount, classify);
        return classify.SawEndOfText();
    }
};

} // namespace

std::size_t FeedBlockCompress(TScanCounters& counters, const std::uint8_t* bytes,
                              std::size_t length, const TBlockCloser& closer) {
    TPackedWindow w;
    unsigned denseAhead = 0;
    for (std::size_t start = 0; start < length; start += kWindowBytes) {
        std::size_t size = std::min(kWindowBytes, length - start);
        const std::uint8_t* window = bytes + start;
        if (denseAhead == 0) {
            w.Pack(window, size);
            if (w.PackedCount > kDenseWindow) denseAhead = kDenseWindowsAhead + 1;
        }
        if (denseAhead > 0) {
            --denseAhead;
            std::size_t fed = FeedBlockAvx512(counters, window, size, closer);
            if (fed < size) return start + fed;
            continue;
        }
        bool endsHere = w.Classify();
        if (endsHere) {
            // The text ends at the first 0x1A: only the bytes before it count.
            size = static_cast<std::size_t>(
                static_cast<const std::uint8_t*>(std::memchr(window, kEndOfText, size)) - window);
            w.Pack(window, size);
            w.Classify();
        }
        WalkBraces(w.Classified, w.Packed, size, counters, closer,
                   [&w](unsigned packed) { return w.Position(packed); });
        if (endsHere) return start + size;
    }
    return length;
}

} // namespace kolbrant
