#include "ReportGuard.h"

#include "Directory.h"
#include "IoError.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace kolbrant {

namespace {

// The inode number of each listed file as its folder's entries give it, for a
// caller that has none: one read of a folder costs a small part of examining
// each of its files (a stat walks the path and reads the inode). 0, to be
// examined, for a link (only its target counts) and for a name not found.
std::vector<std::uint64_t> InodesFromFolders(const std::vector<std::string>& paths) {
    std::vector<std::uint64_t> inodes(paths.size(), 0);
    std::map<std::string, std::unordered_map<std::string_view, std::size_t>> byFolder;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string_view path = paths[i];
        std::size_t slash = path.rfind('/');
        std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(path.substr(0, slash));
        byFolder[folder][path.substr(slash + 1)] = i;
    }
    for (const auto& [folder, names] : byFolder) {
        try {
            TDirectory dir(folder);
            while (const dirent* entry = dir.Next()) {
                auto named = names.find(entry->d_name);
                if (named != names.end() && entry->d_type == DT_REG)
                    inodes[named->second] = entry->d_ino;
            }
        } catch (const EInOutError&) {
            // The files of a folder that cannot be read are examined one by one.
        }
    }
    return inodes;
}

} // namespace

bool ListsAnyOf(const std::vector<std::string>& paths, const std::vector<std::uint64_t>* indexes,
                const std::vector<TFileIdentity>& files) {
    std::vector<std::uint64_t> read;
    if (!indexes) {
        read = InodesFromFolders(paths);
        indexes = &read;
    }
    const std::vector<std::uint64_t>& inodes = *indexes;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto sameInode = [&](const TFileIdentity& file) { return file.Index == inodes[i]; };
        if (inodes[i] != 0 && std::none_of(files.begin(), files.end(), sameInode)) continue;
        struct stat info {};
        if (RetryInterrupted([&] { return ::stat(paths[i].c_str(), &info); }) != 0) continue;
        TFileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                               static_cast<std::uint64_t>(info.st_ino)};
        if (std::find(files.begin(), files.end(), identity) != files.end()) return true;
    }
    return false;
}

} // namespace kolbrant
