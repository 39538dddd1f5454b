#pragma once

// The rule fed byte by byte with an editor's places: what the tests hold the
// places of the runs, the standard input and the language server to.

#include "BracketScanner.h"
#include "ScanRun.h"

#include <cstddef>
#include <cstdint>

namespace kolbrant {

// Follows where an editor is in a file, byte by byte: lines end at LF, CR LF
// or a lone CR; line and column (in bytes) count from 1, the offset from 0.
class TEditorCursor {
public:
    const TEditorPosition& Position() const { return position_; }

    void Pass(std::uint8_t b) {
        ++position_.Offset;
        if (b == '\n' && afterCr_) {
            afterCr_ = false; // the LF of a CR LF: the line ended at the CR
            return;
        }
        afterCr_ = b == '\r';
        if (b == '\r' || b == '\n') {
            ++position_.Line;
            position_.Column = 1;
        } else {
            ++position_.Column;
        }
    }

private:
    TEditorPosition position_;
    bool afterCr_ = false;
};

// Feeds a block byte by byte, as FeedBlock would, telling each finding where
// an editor shows its block's "{" (blockStart, kept across blocks), or the
// "}" itself when no "{" is on record. Returns how many bytes were fed.
template <class TOnFinding>
std::size_t FeedWithPositions(TBracketScanner& scanner, TEditorCursor& cursor,
                              TEditorPosition& blockStart, const unsigned char* bytes,
                              std::size_t length, TOnFinding& onFinding) {
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t b = bytes[i];
        if (b == kEndOfText) return i;
        if (b == '{') blockStart = cursor.Position();
        const TEditorPosition here = cursor.Position();
        scanner.FeedByte(b, [&](const TBracketFinding& finding) {
            onFinding(finding, finding.BlockStartLine != 0 ? blockStart : here);
        });
        cursor.Pass(b);
    }
    return length;
}

} // namespace kolbrant
