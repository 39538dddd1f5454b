#include "BlockScan.h"
#include "BracketScanner.h"
#include "OwnedFinding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kolbrant {
namespace {

using test::Own;
using test::TOwnedFinding;

using TFiles = std::vector<std::string>;

// What a run over these files yields, and what each file's feeding returned;
// the scanner's state after the last file is shown by a probe of braces.
struct TOutcome {
    std::vector<TOwnedFinding> Findings;
    std::vector<std::size_t> Fed;
    bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
    out << "fed";
    for (std::size_t fed : outcome.Fed)
        out << " " << fed;
    out << ";";
    for (const TOwnedFinding& finding : outcome.Findings)
        out << " " << finding;
    return out;
}

void Probe(TBracketScanner& scanner, std::vector<TOwnedFinding>& findings) {
    auto sink = [&](const TBracketFinding& f) {
        findings.push_back({"probe", f.BlockStartLine, f.Missing, f.Count});
    };
    for (char c : std::string("}{(}"))
        scanner.FeedByte(static_cast<std::uint8_t>(c), sink);
}

// The rule itself: FeedByte for each byte, up to the first 0x1A.
TOutcome ByteByByte(const TFiles& files) {
    TOutcome outcome;
    TBracketScanner scanner;
    scanner.StartRun();
    auto sink = [&](const TBracketFinding& f) { outcome.Findings.push_back(Own(f)); };
    for (std::size_t i = 0; i < files.size(); ++i) {
        scanner.BeginFile("file" + std::to_string(i));
        std::size_t fed = 0;
        for (char c : files[i]) {
            if (static_cast<std::uint8_t>(c) == kEndOfText) break;
            scanner.FeedByte(static_cast<std::uint8_t>(c), sink);
            ++fed;
        }
        outcome.Fed.push_back(fed);
    }
    Probe(scanner, outcome.Findings);
    return outcome;
}

// The same through a block kernel, each file cut into pieces of at most piece bytes.
TOutcome InBlocks(const TFiles& files, TBlockKernel kernel, std::size_t piece) {
    TOutcome outcome;
    TBracketScanner scanner(kernel);
    scanner.StartRun();
    auto sink = [&](const TBracketFinding& f) { outcome.Findings.push_back(Own(f)); };
    for (std::size_t i = 0; i < files.size(); ++i) {
        scanner.BeginFile("file" + std::to_string(i));
        auto* bytes = reinterpret_cast<const std::uint8_t*>(files[i].data());
        std::size_t fed = 0;
        for (std::size_t at = 0; at < files[i].size(); at += piece) {
            std::size_t size = std::min(piece, files[i].size() - at);
            std::size_t got = scanner.FeedBlock(bytes + at, size, sink);
            fed += got;
            if (got < size) break;
        }
        if (files[i].empty()) fed = scanner.FeedBlock(bytes, 0, sink);
        outcome.Fed.push_back(fed);
    }
    Probe(scanner, outcome.Findings);
    return outcome;
}

void ExpectSameAsByteByByte(const TFiles& files, const std::string& what) {
    TOutcome expected = ByteByByte(files);
    for (const TNamedKernel& kernel : AvailableBlockKernels())
        for (std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{77}})
            EXPECT_EQ(InBlocks(files, kernel.Kernel, piece), expected)
                << what << ", kernel " << kernel.Name << ", pieces of " << piece;
}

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
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "portable");
    std::cout << "kernels:";
    for (const std::string& name : names)
        std::cout << " " << name;
    std::cout << "\n";
}

TEST(BlockScan, EqualsTheRuleOnRandomText) {
    std::mt19937_64 random(20261215);
    std::string all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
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
            TFiles files = {RandomText(random, size, alphabet),
                            RandomText(random, size / 3, alphabet),
                            RandomText(random, size, alphabet)};
            ExpectSameAsByteByByte(files, name + " " + std::to_string(size));
        }
}

TEST(BlockScan, EqualsTheRuleAtEveryChunkBoundary) {
    const std::string filler = "(a[b\r\n";
    std::string base;
    while (base.size() < 4096 + 130)
        base += filler;
    for (char special : {'{', '}', '\r', static_cast<char>(kEndOfText)})
        for (std::size_t window : {std::size_t{0}, std::size_t{4096 - 64}})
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
    for (std::size_t size : {0, 1, 31, 32, 33, 63, 64, 65, 4095, 4096, 4097, 8193}) {
        std::string text;
        while (text.size() < size)
            text += pattern;
        text.resize(size);
        ExpectSameAsByteByByte({text, text, ""}, "size " + std::to_string(size));
    }
}

TEST(BlockScan, CountsPastTwoToTheThirtyFirst) {
    // 2^31 + 2^20 round brackets and CR bytes, fed a block at a time.
    std::string block;
    for (int i = 0; i < (1 << 19); ++i)
        block += "(\r";
    constexpr int kBlocks = (1 << 12) + 2;
    const std::int64_t many = std::int64_t{kBlocks} << 19;
    TBracketScanner scanner;
    scanner.StartRun();
    scanner.BeginFile("big");
    std::vector<TBracketFinding> findings;
    auto sink = [&](const TBracketFinding& f) { findings.push_back(f); };
    scanner.FeedByte('{', sink);
    auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_EQ(scanner.FeedBlock(bytes, block.size(), sink), block.size());
    const std::string end = "}{]}";
    scanner.FeedBlock(reinterpret_cast<const std::uint8_t*>(end.data()), end.size(), sink);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0], (TBracketFinding{"big", 1, TMissingBracket::mbRightRound, many}));
    EXPECT_EQ(findings[1], (TBracketFinding{"big", many + 1, TMissingBracket::mbLeftSquare, 1}));
}

} // namespace
} // namespace kolbrant
