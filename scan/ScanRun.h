#pragma once

#include "BracketScanner.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolbrant {

// Progress after each file of a run.
struct TScanProgress {
    std::int64_t FilesDone = 0;   // files scanned so far, from 1
    std::int64_t FilesListed = 0; // files in the run's list
};

using TScanProgressCallback = std::function<void(const TScanProgress&)>;

// The "Go!" command without a window: creates "vystup.txt" and "vystupBB.txt"
// in the working directory, writes the header naming folderPath, scans the
// files in list order (each up to its end or its first 0x1A), writes every
// finding to both reports and calls onProgress (if set) after each file.
// Returns the number of findings. Raises EInOutError at the first failed
// operation, and EScanInterrupted for a stop request (RequestScanStop); the
// reports then keep whole lines, and a run that cannot hold them or that
// would write over one of its files (a link to it) changes neither.
std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress);

// How far the run is in the file it scans now.
struct TFileProgress {
    std::string_view Path;
    std::int64_t BytesDone = 0;
    std::int64_t Size = 0; // as the file was opened
};

// A place in a file as an editor counts it, from 1.
struct TEditorPosition {
    std::int64_t Line = 1;
    std::int64_t Column = 1;
    std::int64_t Offset = 0; // the bytes of the file before it
};

// What the headless command may ask of a run beyond the window's.
struct TScanOptions {
    // The inode number of each listed file as the folder listing read it
    // ((*FileInodes)[i] for filePaths[i], 0 when unknown). The check that no
    // report is a listed file then examines only the files whose inode number
    // is a report's or unknown; without them the run reads the inode numbers
    // from the folders of the listed files first. On Windows the numbers are
    // file indexes, and all 0 count as none given.
    const std::vector<std::uint64_t>* FileInodes = nullptr;

    // Whether the reports are written; without them the findings are only
    // counted.
    bool WriteReports = true;

    // Called with each finding, in report order, and where an editor shows
    // the block's "{" (or the "}" itself when no "{" is on record): lines
    // end at LF, CR LF or a lone CR, and both line and column (in bytes)
    // count from 1 (TEditorLines), as the blocks and chunks of a file pass.
    std::function<void(const TBracketFinding&, const TEditorPosition&)> OnFinding;

    // Called between two blocks of a file (a file read takes more than one
    // when it is large), so that a caller can show what it has to show, with
    // how far the run is in the file.
    std::function<void(const TFileProgress&)> WhileScanning;

    // Called with each finding as the reports take it, in report order; the
    // files are scanned as without it (OnFinding gives positions, at a cost).
    std::function<void(const TBracketFinding&)> OnFindingWritten;

    // Called once the reports are about to be emptied: a run that fails
    // before then has left the last run's reports as they were, one that
    // fails after has left them incomplete.
    std::function<void()> OnReportsEmptied;
};

// The same run with these options. An I/O error names the file it concerns
// (EInOutError::Path): the listed file, or the report's name.
std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress, const TScanOptions& options);

} // namespace kolbrant
