/*
 * Builds the rows of the findings window from a run's shared findings. The constructor takes the
 * findings in runs of one file, reads each such file once in 256 KiB blocks and turns each
 * finding's byte offset into a line and column, which it stores in places_ by finding index.
 * order_ maps a row to a finding index, and every row accessor goes through it. SortBy rewrites
 * only order_, so findings_ and places_ never move.
 */
#include "FindingsList.h"

#include "EditorLines.h"
#include "FindingText.h"
#include "IoError.h"
#include "Path.h"
#include "Printer.h"
#include "TextFile.h"

#include <algorithm>
#include <numeric>

namespace kolbrant {

namespace {

// The places of a file's findings, from first to last (their offsets never
// go back), read from the file as it is now; a place past its end, or of a
// file that cannot be read, stays unknown (0).
template <class TPlaces>
void PlaceFindingsOfFile(const std::string& path, std::size_t first, std::size_t last,
                         const TRunFindings& findings, TPlaces& places) {
    // A read error at any point ends work on that file: places set so far stay, and the rest stay
    // 0.
    try {
        TInputFile file(path);
        TEditorLines lines;
        std::vector<unsigned char> buffer(256 * 1024);
        std::int64_t start = 0;
        std::size_t next = first;
        while (next < last) {
            std::size_t got = file.Read(buffer.data(), buffer.size());
            // End of file before every finding is placed: the findings left keep 0.
            if (got == 0) break;
            lines.Block(buffer.data(), got);
            std::int64_t end = start + static_cast<std::int64_t>(got);
            // Offsets count from the file's start, so a finding belongs to the blocks read so far
            // once its offset is below end; with 262144-byte blocks, offset 300000 is placed while
            // the second block, ending at 524288, is held.
            for (; next < last && findings.At(next).Offset < end; ++next) {
                TEditorPosition at = lines.At(findings.At(next).Offset);
                places[next] = {at.Line, at.Column};
            }
            lines.EndBlock(-1);
            start = end;
        }
        file.Close();
    } catch (const EInOutError&) {
    }
}

} // namespace

TFindingsList::TFindingsList(std::shared_ptr<const TRunFindings> findings)
    : findings_(std::move(findings)), places_(findings_->Count()), order_(findings_->Count()) {
    std::iota(order_.begin(), order_.end(), 0);
    // A file's findings stand together in the reports' order.
    for (std::size_t first = 0; first < findings_->Count();) {
        std::string_view path = findings_->At(first).FilePath;
        std::size_t last = first + 1;
        // A finding joins the run only while its path is the same stored string, compared by
        // data(); an equal path held elsewhere starts a new run, and its file is read again.
        while (last < findings_->Count() && findings_->At(last).FilePath.data() == path.data())
            ++last;
        PlaceFindingsOfFile(std::string(path), first, last, *findings_, places_);
        first = last;
    }
}

std::string TFindingsList::FilePath(std::size_t row) const {
    return std::string(Finding(row).FilePath);
}

std::string TFindingsList::FileName(std::size_t row) const {
    std::string path = FilePath(row);
    return PathBelowFolder(path, findings_->FolderPath()).value_or(path);
}

std::string TFindingsList::MissingText(std::size_t row) const {
    TBracketFinding finding = Finding(row);
    return std::to_string(finding.Count) + "x " + kolbrant::MissingText(finding.Missing);
}

std::string TFindingsList::GnuLine(std::size_t row) const {
    std::string line;
    auto printer = MakeGnuPrinter([&](std::string_view text) { line += text; });
    const TPlace& place = Place(row);
    printer->Finding(Finding(row), {place.Line, place.Column});
    // Drops one final newline, if the printer ended the line with one.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

void TFindingsList::SortBy(TColumn column, bool ascending) {
    auto key = [&](std::uint32_t a, std::uint32_t b) {
        TBracketFinding first = findings_->At(a), second = findings_->At(b);
        switch (column) {
        case kFileColumn: return first.FilePath < second.FilePath;
        case kLineColumn: return places_[a].Line < places_[b].Line;
        case kMissingColumn:
            return std::pair(first.Missing, first.Count) < std::pair(second.Missing, second.Count);
        }
        return false;
    };
    // The reports' order within rows alike: sorted stably from it.
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Descending swaps the arguments rather than reversing the result, so rows alike still
        // keep the reports' order.
        return ascending ? key(a, b) : key(b, a);
    });
}

} // namespace kolbrant
