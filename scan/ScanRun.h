#pragma once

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
// files in list order and writes every finding to both reports, calling
// onProgress (if set) after each file is closed. A file's text ends at its
// physical end or at its first 0x1A byte. Returns the number of findings
// written to each report.
//
// Raises EInOutError at the first failed operation and scans nothing further;
// the reports are then closed with what they hold. A report that is one of the
// listed files (a link to it, or a hard link) fails the run with the
// sharing-violation code 32 before either report is truncated; so does a
// listed file found to be a report when it is opened (on Windows the reports'
// share modes, others may only read, refuse that open with 32). A listed file that is
// not a regular file (FIFO, socket, device, pipe) fails with "File access
// denied".
//
// A stop request (RequestScanStop, from a signal) ends the run between two
// blocks of a file or two files: the reports are closed holding whole lines,
// the same findings in both, and EScanInterrupted is raised. A request made
// before the run leaves the reports untouched.
std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress);

// The same run, given the inode number of each listed file as the folder
// listing read it (fileInodes[i] for filePaths[i], 0 when unknown). The check
// that no report is a listed file then examines only the files whose inode
// number is a report's or unknown; without them the run reads the inode
// numbers from the folders of the listed files first. On Windows the numbers
// are file indexes, and all 0 count as none given.
std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress,
                            const std::vector<std::uint64_t>& fileInodes);

} // namespace kolbrant
