#include "ScanRun.h"

#include "BracketScanner.h"
#include "ChunkedFeed.h"
#include "IoError.h"
#include "ReadAhead.h"
#include "ReportGuard.h"
#include "ScanReports.h"
#include "ScanStop.h"
#include "TextFile.h"

#include <exception>
#include <limits>

namespace kolbrant {

namespace {

// Follows where an editor is in a file, byte by byte.
class TEditorCursor {
public:
    const TEditorPosition& Position() const { return position_; }

    void Pass(std::uint8_t b) {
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
// an editor shows it. Returns how many bytes were fed.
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

std::int64_t Run(std::string_view folderPath, const std::vector<std::string>& filePaths,
                 const TScanProgressCallback& onProgress, const TScanOptions& options) {
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    TScanReports reports(options.WriteReports);
    reports.OpenReports([&](const std::vector<TFileIdentity>& files) {
        return FirstListedAmong(filePaths, options.FileInodes, files);
    });
    reports.WriteHeader(folderPath);

    const auto filesListed = static_cast<std::int64_t>(filePaths.size());
    TBracketScanner scanner;
    scanner.StartRun();
    std::int64_t findings = 0;
    auto writeFinding = [&](const TBracketFinding& finding) {
        reports.WriteFinding(finding);
        ++findings;
    };
    // Between two blocks every finding fed so far stands whole in both reports.
    auto stopWhenAsked = [&] {
        if (int signal = PendingScanStop()) {
            reports.CloseReports();
            throw EScanInterrupted(signal);
        }
    };
    auto betweenBlocks = [&] {
        stopWhenAsked();
        if (options.WhileScanning) options.WhileScanning();
    };
    // Started once the reports are held, so that no file is read before a
    // run that cannot write them has failed. Where each finding needs its
    // place in the file, no file is handed over to be scanned in chunks.
    TReadAhead readAhead(filePaths, TReadAhead::DefaultReaders(),
                         options.OnFinding ? std::numeric_limits<std::int64_t>::max()
                                           : TReadAhead::kHandOverSize);

    for (std::int64_t i = 0; i < filesListed; ++i) {
        stopWhenAsked();
        const std::string& path = filePaths[static_cast<std::size_t>(i)];
        try {
            TEditorCursor cursor;
            TEditorPosition blockStart;
            auto feed = [&](const unsigned char* bytes, std::size_t size) {
                if (!options.OnFinding) return scanner.FeedBlock(bytes, size, writeFinding);
                auto tell = [&](const TBracketFinding& finding, const TEditorPosition& at) {
                    writeFinding(finding);
                    options.OnFinding(finding, at);
                };
                return FeedWithPositions(scanner, cursor, blockStart, bytes, size, tell);
            };
            bool textEnded = false;
            for (;;) {
                const TReadAhead::TPiece& piece = readAhead.Next();
                if (piece.First) {
                    if (piece.Identity && reports.IsReport(*piece.Identity))
                        throw EInOutError(kSharingViolation);
                    scanner.BeginFile(path);
                }
                // The text ends at the first 0x1A; it and what follows are never fed.
                if (!textEnded && feed(piece.Bytes, piece.Size) < piece.Size) {
                    textEnded = true;
                    readAhead.DropRestOfFile();
                }
                if (piece.Error && !textEnded) std::rethrow_exception(piece.Error);
                if (piece.Rest) {
                    if (!textEnded) {
                        betweenBlocks();
                        FeedChunked(scanner, *piece.Rest, static_cast<std::int64_t>(piece.Size),
                                    writeFinding, betweenBlocks);
                    }
                    piece.Rest->Close();
                }
                if (piece.CloseError) std::rethrow_exception(piece.CloseError);
                if (piece.Last) break;
                if (textEnded) continue;
                betweenBlocks();
            }
        } catch (EInOutError& error) {
            // A report's error has named the report already.
            error.NameFile(path);
            throw;
        }
        if (onProgress) onProgress(TScanProgress{i + 1, filesListed});
    }
    reports.CloseReports();
    return findings;
}

} // namespace

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress) {
    return Run(folderPath, filePaths, onProgress, TScanOptions{});
}

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress, const TScanOptions& options) {
    return Run(folderPath, filePaths, onProgress, options);
}

} // namespace kolbrant
