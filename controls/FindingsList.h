#pragma once

#include "RunFindings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kolbrant {

// The findings of a run as the findings window lists them, without its
// widget: one row a finding, in the reports' order until sorted by a column.
// Each finding is placed where an editor shows it (its block's "{", or the
// "}" where no "{" is on record), as kolbrant-scan --format=gnu places it,
// found from its offset in the file as it is when the list is made.
class TFindingsList {
public:
    enum TColumn { kFileColumn, kLineColumn, kMissingColumn };

    // The run's findings are shared, not copied: a million of them take
    // 32 MB.
    explicit TFindingsList(std::shared_ptr<const TRunFindings> findings);

    std::size_t Count() const { return order_.size(); }

    // The folder the run scanned.
    const std::string& FolderPath() const { return findings_->FolderPath(); }

    // A row's file: its path relative to the folder scanned (raw bytes; the
    // full path where it lies elsewhere), and its full path.
    std::string FileName(std::size_t row) const;
    std::string FilePath(std::size_t row) const;

    // A row's line where an editor shows it, 0 where the file no longer
    // holds the finding's place; and its column.
    std::int64_t Line(std::size_t row) const { return Place(row).Line; }
    std::int64_t Column(std::size_t row) const { return Place(row).Column; }

    // What the row's block lacks: "2x pravá kulatá závorka - )" (UTF-8).
    std::string MissingText(std::size_t row) const;

    // The row as kolbrant-scan --format=gnu prints it: "PATH:LINE:COLUMN:
    // warning: MESSAGE" (the path raw bytes, its control bytes escaped).
    std::string GnuLine(std::size_t row) const;

    // Puts the rows in the order of a column, the reports' order keeping
    // rows alike in it together.
    void SortBy(TColumn column, bool ascending);

private:
    struct TPlace {
        std::int64_t Line = 0, Column = 0;
    };

    const TPlace& Place(std::size_t row) const { return places_[order_[row]]; }
    TBracketFinding Finding(std::size_t row) const { return findings_->At(order_[row]); }

    std::shared_ptr<const TRunFindings> findings_;
    std::vector<TPlace> places_;       // by finding, in the reports' order
    std::vector<std::uint32_t> order_; // the findings of the rows shown
};

} // namespace kolbrant
