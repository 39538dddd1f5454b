/*
 * Checks the block kernels against the byte-by-byte scan. ExpectSameAsByteByByte takes the
 * ByteByByte outcome of a set of files as the reference, and requires every kernel that
 * AvailableBlockKernels lists to reach that same outcome when fed in blocks and in detached
 * pieces. The random, dense-and-sparse, boundary and size tests only build files and pass them to
 * it. One test drives ChooseBlockKernel with stub kernels, and the last calls each kernel directly
 * with counters near 2^31.
 */
#include "BlockScan.h"
#include "BracketScanner.h"
#include "KernelComparison.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kolbrant {
namespace {

using test::ByteByByte;
using test::InBlocks;
using test::InDetachedPieces;
using test::TFiles;
using test::TOutcome;

void ExpectSameAsByteByByte(const TFiles& files, const std::string& what) {
    TOutcome expected = ByteByByte(files);
    for (const TNamedKernel& kernel : AvailableBlockKernels())
        for (std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{77}}) {
            // The lambda ignores its argument and cuts each file into equal pieces. 1 MiB holds
            // every file these tests build in one piece, 4096 matches the 64-byte kernels' window,
            // and 77 divides neither 4096 nor 1016, so pieces end inside windows.
            auto pieces = [piece](std::size_t) { return piece; };
            EXPECT_EQ(InBlocks(files, kernel.Kernel, pieces), expected)
                << what << ", kernel " << kernel.Name << ", pieces of " << piece;
            EXPECT_EQ(InDetachedPieces(files, kernel.Kernel, pieces), expected)
                << what << ", kernel " << kernel.Name << ", detached pieces of " << piece;
        }
}

// alphabet must not be empty, since its size is the modulus. Bytes come up as often as they appear
// in alphabet, so "bracket-heavy" draws '(' four times as often as 'a'.
std::string RandomText(std::mt19937_64& random, std::size_t size, const std::string& alphabet) {
    std::string text(size, ' ');
    for (char& c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

TEST(BlockScan, EveryKernelRunsHere) {
    std::vector<std::string> names;
    for (const TNamedKernel& kernel : AvailableBlockKernels())
        names.emplace_back(kernel.Name);
    // The portable kernel must always come first in the list.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "portable");
    std::cout << "kernels:";
    for (const std::string& name : names)
        std::cout << " " << name;
    std::cout << "\n";
}

TEST(BlockScan, TheSettingChoosesAKernelThisProcessorRuns) {
    // Only the names matter to ChooseBlockKernel here, so all three entries share one stub.
    TBlockKernel kernel = [](TScanCounters&, const std::uint8_t*, std::size_t,
                             const TBlockCloser&) -> std::size_t { return 0; };
    const std::vector<TNamedKernel> kernels = {
        {"portable", kernel}, {"avx2", kernel}, {"avx512", kernel}};
    struct TCase {
        const char* Wanted;
        std::string_view Chosen;
        std::string Note;
    };
    const std::vector<TCase> cases = {
        {nullptr, "avx512", ""},
        {"portable", "portable", ""},
        {"avx2", "avx2", ""},
        {"avx512", "avx512", ""},
        {"", "avx512", ""},
        {"avx3", "avx512", "unknown kernel 'avx3', using avx512"},
        {"AVX2", "avx512", "unknown kernel 'AVX2', using avx512"},
        {"avx2 ", "avx512", "unknown kernel 'avx2 ', using avx512"},
    };
    // note starts as "stale" so that each case proves ChooseBlockKernel overwrites it, emptying it
    // on a silent choice. Both an unset and an empty setting fall back to avx512, and names match
    // exactly: neither "AVX2" nor "avx2 " counts as avx2.
    for (const TCase& c : cases) {
        std::string note = "stale";
        EXPECT_EQ(ChooseBlockKernel(kernels, c.Wanted, &note).Name, c.Chosen)
            << "KOLBRANT_KERNEL=" << (c.Wanted ? c.Wanted : "(unset)");
        EXPECT_EQ(note, c.Note);
    }
    std::string note;
    // When portable is the only kernel listed, asking for avx2 falls back to portable and is
    // reported as unknown.
    EXPECT_EQ(ChooseBlockKernel({kernels.front()}, "avx2", &note).Name, "portable");
    EXPECT_EQ(note, "unknown kernel 'avx2', using portable") << "one this processor lacks";
}

TEST(BlockScan, EqualsTheRuleOnRandomText) {
    std::mt19937_64 random(20261215);
    std::string all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    // In the uniform alphabet a 0x1A can end a text early; leaving it out makes the whole text
    // count.
    std::string noEnd = all;
    noEnd.erase(kEndOfText, 1);
    const std::vector<std::pair<std::string, std::string>> alphabets = {
        {"uniform bytes", all},
        {"uniform bytes without 0x1A", noEnd},
        {"bracket-heavy", "(((()))[[]]]{}}\r\nab"},
        {"CR-only lines", "{}()[]\rxyz  "},
        {"LF-only lines", "{}()[]\nxyz  "},
        {"few braces", std::string(60, 'a') + "()[]\r\n{}"},
    };
    for (const auto& [name, alphabet] : alphabets)
        for (std::size_t size : {std::size_t{100}, std::size_t{5000}, std::size_t{70000}}) {
            // Each case has three files, the middle one a third as long (70000 gives 23333), so
            // that balances carry across unequal file ends.
            TFiles files = {RandomText(random, size, alphabet),
                            RandomText(random, size / 3, alphabet),
                            RandomText(random, size, alphabet)};
            ExpectSameAsByteByByte(files, name + " " + std::to_string(size));
        }
}

// A kernel may take a window by how many of its bytes count: text that turns
// from sparse to dense and back, for a window or for many, with a 0x1A in a
// dense run among the cases.
TEST(BlockScan, EqualsTheRuleWhereTheTextTurnsDenseAndSparse) {
    std::mt19937_64 random(20261217);
    const std::string sparse = std::string(40, 'a') + "()[]\r\n{}", dense = "(()[]]{}}\rab";
    struct TCase {
        const char* Name;
        std::string_view Windows; // s sparse, d dense, e dense with a 0x1A
    };
    const std::vector<TCase> cases = {
        {"one dense window", "sdsds"},
        {"a long dense run", "ssddddddddddddddddddddsss"},
        {"dense to the end", "sddddddddddddddddd"},
        {"the text ends in a dense run", "sddddddddeds"},
    };
    for (const TCase& c : cases) {
        std::string text;
        for (char kind : c.Windows) {
            // Each letter adds a 4096-byte window. An 'e' window is dense text with one 0x1A
            // placed 1000 to 2999 bytes in.
            std::string window = RandomText(random, 4096, kind == 's' ? sparse : dense);
            if (kind == 'e') window[1000 + random() % 2000] = static_cast<char>(kEndOfText);
            text += window;
        }
        // The same text cut by 100 bytes and then whole, so the last window ends once short and
        // once full.
        ExpectSameAsByteByByte({text.substr(0, text.size() - 100), text}, c.Name);
    }
}

// Around the start, the last chunk of a 4 KiB window (the 64-byte kernels')
// and the end of a 1016-byte window (the portable kernel's).
TEST(BlockScan, EqualsTheRuleAtEveryChunkBoundary) {
    const std::string filler = "(a[b\r\n";
    std::string base;
    // base ends at 4230 bytes (705 fillers), so that text, which is "{" plus base, reaches past
    // index 4097, the highest one written.
    while (base.size() < 4096 + 130)
        base += filler;
    for (char special : {'{', '}', '\r', static_cast<char>(kEndOfText)})
        for (std::size_t window : {std::size_t{0}, std::size_t{4096 - 64}, std::size_t{1016 - 32}})
            for (std::size_t offset = 0; offset <= 64; ++offset) {
                std::string text = "{" + base;
                text[window + offset] = special;
                text[window + offset + 1] = '}';
                ExpectSameAsByteByByte({text}, std::string("byte ") + std::to_string(special) +
                                                   " at " + std::to_string(window + offset));
            }
}

TEST(BlockScan, EqualsTheRuleForEverySize) {
    const std::string pattern = "{((]\r\n}[{)}\r}";
    // The 13-byte pattern is repeated and cut to sizes around 32, 64, 4096 and 8192; an empty file
    // follows the two equal ones.
    for (std::size_t size : {0, 1, 31, 32, 33, 63, 64, 65, 4095, 4096, 4097, 8193}) {
        std::string text;
        while (text.size() < size)
            text += pattern;
        text.resize(size);
        ExpectSameAsByteByByte({text, text, ""}, "size " + std::to_string(size));
    }
}

// Counts past 2^31 without feeding 2^31 bytes: every kernel starts from
// counters near 2^31, as the kernel interface takes them, and brackets, lines
// and braces carry them over, also across a window of the block path.
TEST(BlockScan, CountsPastTwoToTheThirtyFirst) {
    constexpr std::int64_t k2To31 = std::int64_t{1} << 31;
    struct TCountCase {
        const char* Name;
        TScanCounters Start;
        std::string Bytes;
        std::vector<TScanCounters> AtClosingBraces;
        TScanCounters End;
    };
    const std::vector<TCountCase> cases = {
        {"balances and lines pass 2^31 and -2^31",
         {k2To31 - 2, -k2To31 + 1, k2To31 - 1, 5},
         "(((\r\r]]}",
         {{k2To31 + 1, -k2To31 - 1, k2To31 + 1, 5}},
         {k2To31 + 1, -k2To31 - 1, k2To31 + 1, 0}},
        {"across a window, a brace opens on a line past 2^31",
         {k2To31 - 1, 0, k2To31, 3},
         std::string(4093, 'a') + "((\r}{(",
         {{k2To31 + 1, 0, k2To31 + 1, 3}},
         {1, 0, k2To31 + 1, k2To31 + 1}},
        {"a balance below -2^31 with no brace on record",
         {-k2To31, 0, 1, 0},
         ")}",
         {{-k2To31 - 1, 0, 1, 0}},
         {-k2To31 - 1, 0, 1, 0}},
    };
    auto same = [](const TScanCounters& a, const TScanCounters& b) {
        return a.RoundBalance == b.RoundBalance && a.SquareBalance == b.SquareBalance &&
               a.LineNumber == b.LineNumber && a.BlockStartLine == b.BlockStartLine;
    };
    for (const TCountCase& c : cases)
        for (const TNamedKernel& kernel : AvailableBlockKernels()) {
            std::vector<TScanCounters> closed;
            // The closer pairs a context pointer with a captureless function, which turns the
            // pointer back into the vector and records the counters at each '}'.
            TBlockCloser closer{&closed, [](void* context, const TScanCounters& counters) {
                                    static_cast<std::vector<TScanCounters>*>(context)->push_back(
                                        counters);
                                }};
            TScanCounters counters = c.Start;
            auto* bytes = reinterpret_cast<const std::uint8_t*>(c.Bytes.data());
            // With no 0x1A among the bytes, every kernel must take them all.
            EXPECT_EQ(kernel.Kernel(counters, bytes, c.Bytes.size(), closer), c.Bytes.size());
            ASSERT_EQ(closed.size(), c.AtClosingBraces.size()) << c.Name << ", " << kernel.Name;
            for (std::size_t i = 0; i < closed.size(); ++i)
                EXPECT_TRUE(same(closed[i], c.AtClosingBraces[i])) << c.Name << ", " << kernel.Name;
            EXPECT_TRUE(same(counters, c.End)) << c.Name << ", " << kernel.Name;
        }
}

} // namespace
} // namespace kolbrant
