#pragma once

#include "BracketScanner.h"
#include "TextFile.h"

#include <string_view>

namespace kolbrant {

inline constexpr const char* kPlainReportName = "vystup.txt";
inline constexpr const char* kBBCodeReportName = "vystupBB.txt";

// The two reports of a run, "vystup.txt" and "vystupBB.txt" in the working
// directory: a header line naming the folder, then one line per finding, each
// ended by CR LF. Fixed phrases are Windows-1250 bytes; paths are written as
// the raw bytes they are. Call order: OpenReports, WriteHeader, any number of
// WriteFinding, CloseReports. Every operation raises EInOutError on failure;
// a report left open by a failure is flushed and closed by the destructor.
class TScanReports {
public:
    // Creates or truncates "vystup.txt", then "vystupBB.txt".
    void OpenReports();

    // Writes the header line to the plain report, then to the BBCode report.
    void WriteHeader(std::string_view folderPath);

    // Writes the finding's line to the plain report, then to the BBCode report.
    void WriteFinding(const TBracketFinding& finding);

    // Closes the plain report, then the BBCode report, flushing both. Both
    // are closed even when the first fails; the first error is raised.
    void CloseReports();

    // Whether the file with this device and inode is one of the open reports.
    bool IsReport(dev_t device, ino_t inode) const {
        return plain_.IsFile(device, inode) || bbcode_.IsFile(device, inode);
    }

private:
    TTextFileWriter plain_;
    TTextFileWriter bbcode_;
};

} // namespace kolbrant
