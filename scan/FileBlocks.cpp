/*
 * Feeds each listed file to the scanner, one file per call, as the read-ahead hands its pieces
 * over. A small file may come already scanned on a reader thread, and then only its findings are
 * applied. Any other file is fed piece by piece. A large file's first piece carries the still-open
 * rest of the file, which is then fed in chunks starting where that piece ended.
 */
#include "FileBlocks.h"

#include "ChunkedFeed.h"
#include "DetachedScan.h"

#include <exception>

namespace kolbrant {

TFileBlocks::TFileBlocks(const std::vector<std::string>& paths, const TBracketScanner& scanner)
    : readAhead_(paths, TReadAhead::DefaultReaders(), TReadAhead::kHandOverSize, &scanner) {}

void TFileBlocks::FeedNextFile(TBracketScanner& scanner, const TFileFeed& feed) {
    bool textEnded = false;
    for (;;) {
        const TReadAhead::TPiece& piece = readAhead_.Next();
        if (piece.First) feed.Begin(piece.Identity, piece.FileSize);
        // The text ends at the first 0x1A; it and what follows are never fed.
        if (piece.Scanned) {
            if (feed.ScannedBytes) feed.ScannedBytes(piece.Bytes, piece.Size);
            TDetachedScanner::Apply(scanner, *piece.Scanned, feed.OnChunkFinding);
            // A scan that covered fewer bytes than the piece held met the end of text, so later
            // pieces and any rest are skipped.
            textEnded = piece.ScannedSize < piece.Size;
        } else if (!textEnded && feed.Feed(piece.Bytes, piece.Size) < piece.Size) {
            textEnded = true;
            readAhead_.DropRestOfFile();
        }
        // A read error after the text ended is not raised, so the findings stay those of the text
        // before the 0x1A.
        if (piece.Error && !textEnded) std::rethrow_exception(piece.Error);
        if (piece.Rest) {
            if (!textEnded) {
                feed.BetweenBlocks();
                FeedChunked(scanner, *piece.Rest, static_cast<std::int64_t>(piece.Size),
                            feed.OnChunkFinding, feed.BetweenBlocks, feed.ScannedLines);
            }
            piece.Rest->Close();
        }
        if (piece.CloseError) std::rethrow_exception(piece.CloseError);
        if (piece.Last) return;
        if (!textEnded) feed.BetweenBlocks();
    }
}

} // namespace kolbrant
