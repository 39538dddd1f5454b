#include "ReportGuard.h"

#include <algorithm>

namespace kolbrant {

std::vector<std::size_t> ListedAmong(const std::vector<std::string>& paths,
                                     const std::vector<std::uint64_t>* indexes,
                                     const std::vector<TFileIdentity>& files) {
    std::vector<std::size_t> listed;
    if (files.empty()) return listed;
    std::vector<std::uint64_t> read;
    auto unknown = [](std::uint64_t index) { return index == 0; };
    if (!indexes || indexes->size() != paths.size() ||
        std::all_of(indexes->begin(), indexes->end(), unknown)) {
        read = IndexesFromFolders(paths);
        indexes = &read;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto sameIndex = [&](const TFileIdentity& file) { return file.Index == (*indexes)[i]; };
        if ((*indexes)[i] != 0 && std::none_of(files.begin(), files.end(), sameIndex)) continue;
        std::optional<TFileIdentity> identity = RegularFileIdentity(paths[i]);
        if (identity && std::find(files.begin(), files.end(), *identity) != files.end())
            listed.push_back(i);
    }
    return listed;
}

} // namespace kolbrant
