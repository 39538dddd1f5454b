#include "ScanRun.h"

#include "BracketScanner.h"
#include "IoError.h"
#include "ReportGuard.h"
#include "ScanReports.h"
#include "ScanStop.h"
#include "TextFile.h"

#include <memory>

namespace kolbrant {

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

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
        return ListsAnyOf(filePaths, options.FileInodes, files);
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
    auto buffer = std::make_unique<unsigned char[]>(kReadBufferSize);
    // Between two blocks every finding fed so far stands whole in both reports.
    auto stopWhenAsked = [&] {
        if (int signal = PendingScanStop()) {
            reports.CloseReports();
            throw EScanInterrupted(signal);
        }
    };

    for (std::int64_t i = 0; i < filesListed; ++i) {
        stopWhenAsked();
        const std::string& path = filePaths[static_cast<std::size_t>(i)];
        try {
            TInputFile file(path);
            if (file.Identity() && reports.IsReport(*file.Identity()))
                throw EInOutError(kSharingViolation);
            scanner.BeginFile(path);
            TEditorCursor cursor;
            TEditorPosition blockStart;
            auto feed = [&](std::size_t got) {
                if (!options.OnFinding) return scanner.FeedBlock(buffer.get(), got, writeFinding);
                auto tell = [&](const TBracketFinding& finding, const TEditorPosition& at) {
                    writeFinding(finding);
                    options.OnFinding(finding, at);
                };
                return FeedWithPositions(scanner, cursor, blockStart, buffer.get(), got, tell);
            };
            for (;;) {
                std::size_t got = file.Read(buffer.get(), kReadBufferSize);
                // The text ends at the first 0x1A; it and what follows are never fed.
                if (feed(got) < got) break;
                if (got == 0 || file.EndedBy(got, kReadBufferSize)) break;
                stopWhenAsked();
                if (options.WhileScanning) options.WhileScanning();
            }
            file.Close();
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
