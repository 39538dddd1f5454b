#pragma once

#include "BracketScanner.h"
#include "Memory.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace kolbrant {

// The findings of one run, kept after it for the window: in report order,
// each file's path once and each finding in 32 bytes, in blocks of 2 MiB.
// Growing never moves what was kept, and each block after the first is
// asked for as one huge page: a million findings cost 16 page faults, not
// 8,000, which on a virtual machine is most of what keeping them costs.
class TRunFindings {
public:
    explicit TRunFindings(std::string folderPath = {}) : folder_(std::move(folderPath)) {}

    // The folder the run scanned, as its reports' header names it.
    const std::string& FolderPath() const { return folder_; }

    // Keeps a finding, after those kept before it.
    void Add(const TBracketFinding& finding) {
        if (files_.empty() || files_.back() != finding.FilePath)
            files_.emplace_back(finding.FilePath);
        if (count_ % kBlockEntries == 0) blocks_.push_back(NewBlock(!blocks_.empty()));
        blocks_.back()[count_ % kBlockEntries] = {
            finding.BlockStartLine, finding.Count, finding.Offset,
            static_cast<std::uint32_t>(files_.size() - 1), finding.Missing};
        ++count_;
    }

    std::size_t Count() const { return count_; }

    // The finding at this place in report order; its FilePath points into
    // this record and stays valid while it lives unchanged.
    TBracketFinding At(std::size_t index) const {
        const TEntry& entry = blocks_[index / kBlockEntries][index % kBlockEntries];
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

    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    static constexpr std::size_t kBlockEntries = kBlockBytes / sizeof(TEntry);
    static_assert(kBlockBytes % sizeof(TEntry) == 0);

    struct TFreeBlock {
        void operator()(TEntry* block) const {
            ::operator delete (block, std::align_val_t{kBlockBytes});
        }
    };
    using TBlock = std::unique_ptr<TEntry[], TFreeBlock>;

    // The first block takes small pages: a run of a few findings touches a
    // few of them, not a huge page's 2 MiB.
    static TBlock NewBlock(bool huge) {
        void* memory = ::operator new (kBlockBytes, std::align_val_t{kBlockBytes});
        if (huge) AdviseHugePages(memory, kBlockBytes);
        return TBlock(static_cast<TEntry*>(memory));
    }

    std::string folder_;
    std::vector<std::string> files_;
    std::vector<TBlock> blocks_;
    std::size_t count_ = 0;
};

} // namespace kolbrant
