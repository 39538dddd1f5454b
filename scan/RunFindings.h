#pragma once

#include "BracketScanner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kolbrant {

// The findings of one run, kept after it for the window: in report order,
// each file's path once and each finding in 32 bytes.
class TRunFindings {
public:
    explicit TRunFindings(std::string folderPath = {}) : folder_(std::move(folderPath)) {}

    // The folder the run scanned, as its reports' header names it.
    const std::string& FolderPath() const { return folder_; }

    // Keeps a finding, after those kept before it.
    void Add(const TBracketFinding& finding) {
        if (files_.empty() || files_.back() != finding.FilePath)
            files_.emplace_back(finding.FilePath);
        entries_.push_back({finding.BlockStartLine, finding.Count, finding.Offset,
                            static_cast<std::uint32_t>(files_.size() - 1), finding.Missing});
    }

    std::size_t Count() const { return entries_.size(); }

    // The finding at this place in report order; its FilePath points into
    // this record and stays valid while it lives unchanged.
    TBracketFinding At(std::size_t index) const {
        const TEntry& entry = entries_[index];
        return {files_[entry.File], entry.BlockStartLine, entry.Missing, entry.Count, entry.Offset};
    }

private:
    struct TEntry {
        std::int64_t BlockStartLine;
        std::int64_t Count;
        std::int64_t Offset;
        std::uint32_t File;
        TMissingBracket Missing;
    };

    std::string folder_;
    std::vector<std::string> files_;
    std::vector<TEntry> entries_;
};

} // namespace kolbrant
