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
// the reports are then closed with what they hold. A listed file that is one
// of the open reports fails with the sharing-violation code 32, and one that
// is not a regular file (FIFO, socket, device) with "File access denied".
std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress);

} // namespace kolbrant
