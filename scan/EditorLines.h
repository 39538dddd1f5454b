#pragma once

#include "ScanRun.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kolbrant {

// The line ends of a block of bytes, found by the thread that read them, so
// that the bytes need not pass to the thread that places findings; for each
// 64-byte step of the block: which of its bytes end a line (the CR of a CR LF
// in the block does not; a CR that ends the block does, until the next block
// tells otherwise by starting with an LF), the line ends before it, and where
// the last line before it began (past its line end), or kNoStart.
struct TLineEnds {
    static constexpr std::uint32_t kNoStart = ~std::uint32_t{0};
    std::vector<std::uint64_t> Ends;
    std::vector<std::uint32_t> EndsBefore, LastStart;
    std::size_t Length = 0;
    bool StartsWithLf = false, EndsWithCr = false;
};

// Finds the line ends of length bytes (below 4 GiB) into lines.
void FindLineEnds(const std::uint8_t* bytes, std::size_t length, TLineEnds& lines);

// Where an editor shows places of one file, found from their offsets at
// findings only: lines end at LF, CR LF or a lone CR; line and column (in
// bytes) count from 1. Fed the file's bytes in order, a block at a time, and
// asked for the offsets of the current block in order; the place of one
// offset (an open block's "{") can be kept past its block.
class TEditorLines {
public:
    // The next bytes of the file; they stay readable until EndBlock.
    void Block(const std::uint8_t* bytes, std::size_t length);

    // The next bytes of the file, given by their line ends, which stay
    // readable until EndBlock.
    void Block(const TLineEnds& lines);

    // The place of an offset of the current block, not before an offset
    // asked for since, or of the one kept at the last EndBlock.
    TEditorPosition At(std::int64_t offset);

    // Done with the current block: its line ends are counted. keep: an
    // offset of the block (or of the one kept before) whose place is still
    // to be asked for later, or -1.
    void EndBlock(std::int64_t keep);

private:
    // Counts the line ends of the current block up to offset.
    void CountTo(std::int64_t offset);
    void CountLineEndsTo(std::int64_t offset);
    TEditorPosition Here(std::int64_t offset) const {
        return {line_, offset - lineStart_ + 1, offset};
    }

    const std::uint8_t* block_ = nullptr;
    const TLineEnds* lineEnds_ = nullptr;                 // the block's, where it came so
    std::int64_t lineAtBlock_ = 1, lineStartAtBlock_ = 0; // as the block began
    std::int64_t blockStart_ = 0, blockEnd_ = 0;
    std::int64_t counted_ = 0;   // the bytes counted so far
    std::int64_t line_ = 1;      // the line of the next byte to count
    std::int64_t lineStart_ = 0; // where that line begins
    bool afterCr_ = false;       // the last byte counted was a CR
    std::int64_t kept_ = -1;
    TEditorPosition keptAt_;
};

} // namespace kolbrant
