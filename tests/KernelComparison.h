#pragma once

// Feeding the same files through FeedByte and through a block kernel, for the
// tests and the fuzz target that compare them.

#include "BlockScan.h"
#include "BracketScanner.h"
#include "DetachedScan.h"
#include "OwnedFinding.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kolbrant::test {

using TFiles = std::vector<std::string>;

// What a run over these files yields, and what each file's feeding returned;
// the scanner's state after the last file is shown by a probe of braces.
struct TOutcome {
    std::vector<TOwnedFinding> Findings;
    std::vector<std::int64_t> Offsets; // each finding's
    std::vector<std::size_t> Fed;
    bool operator==(const TOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
    out << "fed";
    for (std::size_t fed : outcome.Fed)
        out << " " << fed;
    out << ";";
    for (std::size_t i = 0; i < outcome.Findings.size(); ++i)
        out << " " << outcome.Findings[i] << " at "
            << (i < outcome.Offsets.size() ? outcome.Offsets[i] : -1);
    return out;
}

using TFindingSink = std::function<void(const TBracketFinding&)>;

// Keeps each finding of an outcome, with its offset.
inline TFindingSink Keeping(TOutcome& outcome) {
    return [&outcome](const TBracketFinding& f) {
        outcome.Findings.push_back(Own(f));
        outcome.Offsets.push_back(f.Offset);
    };
}

inline void Probe(TBracketScanner& scanner, TOutcome& outcome) {
    auto sink = [&](const TBracketFinding& f) {
        outcome.Findings.push_back({"probe", f.BlockStartLine, f.Missing, f.Count});
        outcome.Offsets.push_back(f.Offset);
    };
    for (char c : std::string("}{(}"))
        scanner.FeedByte(static_cast<std::uint8_t>(c), sink);
}

// The rule itself: FeedByte for each byte, up to the first 0x1A.
inline TOutcome ByteByByte(const TFiles& files) {
    TOutcome outcome;
    TBracketScanner scanner;
    scanner.StartRun();
    TFindingSink sink = Keeping(outcome);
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
    Probe(scanner, outcome);
    return outcome;
}

// The size of the next piece, given how many bytes of the file are left (at least 1).
using TPieceSize = std::function<std::size_t(std::size_t left)>;

// Feeds one piece through the scanner; returns how many bytes it fed.
using TFeedPiece = std::size_t (*)(TBracketScanner& scanner, const std::uint8_t* bytes,
                                   std::size_t size, const TFindingSink& sink);

// The files through a block kernel, each cut into pieces of the sizes given.
inline TOutcome InPieces(const TFiles& files, TBlockKernel kernel, const TPieceSize& pieceSize,
                         TFeedPiece feedPiece) {
    TOutcome outcome;
    TBracketScanner scanner(kernel);
    scanner.StartRun();
    for (std::size_t i = 0; i < files.size(); ++i) {
        scanner.BeginFile("file" + std::to_string(i));
        auto* bytes = reinterpret_cast<const std::uint8_t*>(files[i].data());
        std::size_t fed = 0;
        for (std::size_t at = 0; at < files[i].size();) {
            std::size_t size =
                std::clamp<std::size_t>(pieceSize(files[i].size() - at), 1, files[i].size() - at);
            std::size_t got = feedPiece(scanner, bytes + at, size, Keeping(outcome));
            fed += got;
            at += size;
            if (got < size) break;
        }
        if (files[i].empty()) fed = feedPiece(scanner, bytes, 0, Keeping(outcome));
        outcome.Fed.push_back(fed);
    }
    Probe(scanner, outcome);
    return outcome;
}

// The pieces as they come, through FeedBlock.
inline TOutcome InBlocks(const TFiles& files, TBlockKernel kernel, const TPieceSize& pieceSize) {
    return InPieces(files, kernel, pieceSize,
                    [](TBracketScanner& scanner, const std::uint8_t* bytes, std::size_t size,
                       const TFindingSink& sink) { return scanner.FeedBlock(bytes, size, sink); });
}

// Each piece scanned apart from what came before it, in two slices, then
// applied in order, as a large file's chunks are on several threads.
inline TOutcome InDetachedPieces(const TFiles& files, TBlockKernel kernel,
                                 const TPieceSize& pieceSize) {
    return InPieces(files, kernel, pieceSize,
                    [](TBracketScanner& scanner, const std::uint8_t* bytes, std::size_t size,
                       const TFindingSink& sink) {
                        TDetachedScan scan;
                        TDetachedScanner::Start(scan);
                        std::size_t half = size / 2;
                        std::size_t got = TDetachedScanner::Scan(scanner, bytes, half, scan);
                        if (got == half)
                            got += TDetachedScanner::Scan(scanner, bytes + half, size - half, scan);
                        TDetachedScanner::Apply(scanner, scan, sink);
                        return got;
                    });
}

} // namespace kolbrant::test
