#pragma once

#include "BracketScanner.h"
#include "EditorLines.h"
#include "ReadAhead.h"
#include "TextFile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kolbrant {

// The blocks of a run's files, one file after another in list order: read
// ahead of the scan (TReadAhead), and a large file's rest read and scanned in
// chunks (FeedChunked). The run takes each file as a whole: begin it, feed
// its blocks, report its findings; the hand-over of a large file, the
// dropping of what follows the end of a text and the difference between a
// failed read and a failed close are this reader's.
class TFileBlocks {
public:
    // paths and scanner must outlive the reader. A small file may come
    // scanned by its reader, with scanner's kernel, and is applied to
    // scanner.
    TFileBlocks(const std::vector<std::string>& paths, const TBracketScanner& scanner);

    struct TFileFeed {
        // Before the file's first block, with the file's identity where the
        // platform gives one and its size; may raise to refuse the file.
        std::function<void(const std::optional<TFileIdentity>& identity, std::int64_t size)> Begin;
        // A block of the file; returns how many bytes it took: fewer, and the
        // text ended there (a 0x1A), so nothing more of the file is fed.
        std::function<std::size_t(const unsigned char* bytes, std::size_t size)> Feed;
        // The rest of a large file, scanned in chunks, and a small file
        // scanned by its reader: their findings.
        std::function<void(const TBracketFinding& finding)> OnChunkFinding;
        // Where set: the bytes of each file its reader scanned, and the
        // line ends of each chunk, before their findings (OnChunkFinding),
        // so that places can be found in them; they stay readable until the
        // next BetweenBlocks call, or the end of the file.
        std::function<void(const unsigned char* bytes, std::size_t size)> ScannedBytes;
        std::function<void(const TLineEnds& lines)> ScannedLines;
        // Between two blocks of the file; may raise to stop.
        std::function<void()> BetweenBlocks;
    };

    // Feeds the next file of the list through feed, a large file's rest
    // through scanner in chunks. Raises the file's EInOutError: a failed open
    // or read (not one past the end of its text), or a failed close once
    // every block is fed.
    void FeedNextFile(TBracketScanner& scanner, const TFileFeed& feed);

private:
    TReadAhead readAhead_;
};

} // namespace kolbrant
