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

std::int64_t Run(std::string_view folderPath, const std::vector<std::string>& filePaths,
                 const TScanProgressCallback& onProgress,
                 const std::vector<std::uint64_t>* fileInodes) {
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    TScanReports reports;
    reports.OpenReports([&](const std::vector<TFileIdentity>& files) {
        bool given = fileInodes && fileInodes->size() == filePaths.size();
        return ListsAnyOf(filePaths, given ? fileInodes : nullptr, files);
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
        TInputFile file(path);
        if (file.Identity() && reports.IsReport(*file.Identity()))
            throw EInOutError(kSharingViolation);
        scanner.BeginFile(path);
        for (;;) {
            std::size_t got = file.Read(buffer.get(), kReadBufferSize);
            // The text ends at the first 0x1A; it and what follows are never fed.
            if (scanner.FeedBlock(buffer.get(), got, writeFinding) < got) break;
            if (got == 0 || file.EndedBy(got, kReadBufferSize)) break;
            stopWhenAsked();
        }
        file.Close();
        if (onProgress) onProgress(TScanProgress{i + 1, filesListed});
    }
    reports.CloseReports();
    return findings;
}

} // namespace

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress) {
    return Run(folderPath, filePaths, onProgress, nullptr);
}

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress,
                            const std::vector<std::uint64_t>& fileInodes) {
    return Run(folderPath, filePaths, onProgress, &fileInodes);
}

} // namespace kolbrant
