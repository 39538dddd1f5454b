#include "ScanRun.h"

#include "BracketScanner.h"
#include "EditorLines.h"
#include "FileBlocks.h"
#include "IoError.h"
#include "ReportGuard.h"
#include "ScanReports.h"
#include "ScanStop.h"
#include "TextFile.h"

namespace kolbrant {

namespace {

std::int64_t Run(std::string_view folderPath, const std::vector<std::string>& filePaths,
                 const TScanProgressCallback& onProgress, const TScanOptions& options) {
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    TScanReports reports(options.WriteReports);
    // A report that is one of the listed files (a link to it, a hard link)
    // fails the run with the sharing violation before either is truncated;
    // so does a listed file found to be a report when it is opened (on
    // Windows the reports' share modes refuse that open by themselves).
    reports.OpenReports(
        [&](const std::vector<TFileIdentity>& files) {
            return FirstListedAmong(filePaths, options.FileInodes, files);
        },
        options.OnReportsEmptied);
    reports.WriteHeader(folderPath);

    const auto filesListed = static_cast<std::int64_t>(filePaths.size());
    TBracketScanner scanner;
    scanner.StartRun();
    std::int64_t findings = 0;
    auto writeFinding = [&](const TBracketFinding& finding) {
        reports.WriteFinding(finding);
        ++findings;
        if (options.OnFindingWritten) options.OnFindingWritten(finding);
    };
    // A stop request ends the run between two blocks of a file or two files,
    // where every finding fed so far stands whole in both reports; one made
    // before the run leaves the reports untouched.
    auto stopWhenAsked = [&] {
        if (int signal = PendingScanStop()) {
            reports.CloseReports();
            throw EScanInterrupted(signal);
        }
    };
    const std::string* path = nullptr;
    std::int64_t fileSize = 0;
    auto betweenBlocks = [&] {
        stopWhenAsked();
        if (options.WhileScanning)
            options.WhileScanning(TFileProgress{*path, scanner.FedBytes(), fileSize});
    };
    // Started once the reports are held, so that no file is read before a
    // run that cannot write them has failed.
    TFileBlocks blocks(filePaths, scanner);

    // Where each finding needs its place, the places are found from the
    // findings' offsets, as the blocks pass: those fed here, and those
    // scanned apart (chunks, small files), whose bytes come before their
    // findings and are counted to their end before the chunk is let go.
    TEditorLines lines;
    bool scannedBlockOpen = false;
    auto tell = [&](const TBracketFinding& finding) {
        writeFinding(finding);
        options.OnFinding(finding, lines.At(finding.Offset));
    };
    TFileBlocks::TFileFeed feed;
    feed.Begin = [&](const std::optional<TFileIdentity>& identity, std::int64_t size) {
        if (identity && reports.IsReport(*identity)) throw EInOutError(kSharingViolation);
        fileSize = size;
        scanner.BeginFile(*path);
        lines = TEditorLines();
        scannedBlockOpen = false;
    };
    feed.Feed = [&](const unsigned char* bytes, std::size_t size) {
        if (!options.OnFinding) return scanner.FeedBlock(bytes, size, writeFinding);
        lines.Block(bytes, size);
        std::size_t fed = scanner.FeedBlock(bytes, size, tell);
        lines.EndBlock(scanner.OpenBlockOffset());
        return fed;
    };
    feed.BetweenBlocks = betweenBlocks;
    if (options.OnFinding) {
        feed.OnChunkFinding = tell;
        feed.ScannedBytes = [&](const unsigned char* bytes, std::size_t size) {
            lines.Block(bytes, size);
            scannedBlockOpen = true;
        };
        feed.ScannedLines = [&](const TLineEnds& ends) {
            lines.Block(ends);
            scannedBlockOpen = true;
        };
        feed.BetweenBlocks = [&] {
            if (scannedBlockOpen) lines.EndBlock(scanner.OpenBlockOffset());
            scannedBlockOpen = false;
            betweenBlocks();
        };
    } else {
        feed.OnChunkFinding = writeFinding;
    }

    for (std::int64_t i = 0; i < filesListed; ++i) {
        stopWhenAsked();
        path = &filePaths[static_cast<std::size_t>(i)];
        // A report's error has named the report already.
        NamingFile(*path, [&] { blocks.FeedNextFile(scanner, feed); });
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
