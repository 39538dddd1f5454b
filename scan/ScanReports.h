#pragma once

#include "BracketScanner.h"
#include "RunFindings.h"
#include "TextFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolbrant {

inline constexpr const char* kPlainReportName = "vystup.txt";
inline constexpr const char* kBBCodeReportName = "vystupBB.txt";

// The two reports of a run, "vystup.txt" and "vystupBB.txt" in the working
// directory: a header line naming the folder, then one line per finding, each
// ended by CR LF. Fixed phrases are Windows-1250 bytes; paths are written as
// ReportPathText gives them (raw bytes on POSIX, the ANSI code page on
// Windows). Call order: OpenReports, WriteHeader, any number of
// WriteFinding, CloseReports. Every operation raises EInOutError on failure;
// a report left open by a failure is flushed and closed by the destructor.
// The reports are held while they are open (a lock on POSIX, the share mode on
// Windows), so that two runs in one working directory never write them at once.
class TScanReports {
public:
    // Reports that are not written (written false) open no file and take the
    // findings without a trace.
    explicit TScanReports(bool written = true) : written_(written) {}

    // The path of a file the run reads that is one of these files, or an
    // empty text when none is.
    using TReadsAnyOf = std::function<std::string(const std::vector<TFileIdentity>& files)>;

    // Creates or truncates "vystup.txt", then "vystupBB.txt". Both are opened
    // and locked before either is truncated; nothing is changed, and the
    // sharing violation (code 32) is raised, when another run holds them, when
    // both names lead to one file, or when readsAnyOf (if set) finds either
    // among the run's inputs (the error then names that input). A report
    // another run holds is said to be held in the error's detail. A report that fails to open
    // leaves the other as it was. Devices and FIFOs as reports are neither locked nor compared.
    // onEmptying (if set) is called when both are held, just before they are
    // truncated.
    void OpenReports(const TReadsAnyOf& readsAnyOf = nullptr,
                     const std::function<void()>& onEmptying = nullptr);

    // Writes the header line to the plain report, then to the BBCode report.
    void WriteHeader(std::string_view folderPath);

    // Writes the finding's line to the plain report, then to the BBCode report.
    void WriteFinding(const TBracketFinding& finding);

    // Closes the plain report, then the BBCode report, flushing both. Both
    // are closed even when the first fails; the first error is raised.
    void CloseReports();

    // Whether the file with this identity is one of the open reports; errors
    // name the report they concern (its name as opened).
    bool IsReport(const TFileIdentity& identity) const {
        return plain_.IsFile(identity) || bbcode_.IsFile(identity);
    }

private:
    bool written_;
    TTextFileWriter plain_;
    TTextFileWriter bbcode_;
    // The path of the last finding written, and each report's line up to
    // its start line, which stay the same for all the findings of a file.
    std::string linePath_;
    std::string plainLineStart_;
    std::string bbcodeLineStart_;
};

// The text of a BBCode report as a person reads it, in UTF-8: its fixed
// phrases decoded from Windows-1250, each path through pathText (a path's
// bytes as the report holds them, to UTF-8). A path stands between the fixed
// pieces of its line, up to the last of the closing ones, so that a name
// holding the same words stays whole. Lines keep their CR LF.
std::string BBCodeReportText(std::string_view report,
                             const std::function<std::string(std::string_view)>& pathText);

// The same text of the BBCode report a run wrote, made from what it found,
// each path (raw bytes) through pathText once: every name stays the one the
// window shows, whatever bytes it holds. Nothing when the text would be
// longer than mostBytes.
std::optional<std::string>
BBCodeReportText(const TRunFindings& findings,
                 const std::function<std::string(std::string_view)>& pathText,
                 std::size_t mostBytes);

} // namespace kolbrant
