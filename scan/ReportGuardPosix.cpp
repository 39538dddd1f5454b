/*
 * Reads each listed file's inode number from its folder's entries, grouping the paths by folder so
 * that each folder is listed once. Paths without a slash fall into "." and those directly under
 * the root into "/".
 */
#include "ReportGuard.h"

#include "Directory.h"
#include "IoError.h"

#include <map>
#include <string_view>
#include <unordered_map>

namespace kolbrant {

std::vector<std::uint64_t> IndexesFromFolders(const std::vector<std::string>& paths) {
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
                // Only entries typed as regular files count, so a link, or an entry whose type the
                // file system reports as unknown, keeps its 0.
                if (named != names.end() && entry->d_type == DT_REG)
                    inodes[named->second] = entry->d_ino;
            }
        } catch (const EInOutError&) {
            // The files of a folder that cannot be read are examined one by one.
        }
    }
    return inodes;
}

} // namespace kolbrant
