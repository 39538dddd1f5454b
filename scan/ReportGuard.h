#pragma once

#include "TextFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kolbrant {

// The positions in paths of the listed files that are one of these files
// (the run's reports, say), whatever name leads to them. indexes, when given,
// holds the file index (inode number) of each listed file as the listing read
// it, 0 when unknown; with none given, or only zeros, they are read from the
// listed files' folders. A file whose index is known and none of theirs is
// not examined; one that cannot be examined is none of them.
std::vector<std::size_t> ListedAmong(const std::vector<std::string>& paths,
                                     const std::vector<std::uint64_t>* indexes,
                                     const std::vector<TFileIdentity>& files);

// The path of the first listed file that is one of these files, as
// ListedAmong finds them, or an empty text when none is.
inline std::string FirstListedAmong(const std::vector<std::string>& paths,
                                    const std::vector<std::uint64_t>* indexes,
                                    const std::vector<TFileIdentity>& files) {
    std::vector<std::size_t> listed = ListedAmong(paths, indexes, files);
    return listed.empty() ? std::string() : paths[listed.front()];
}

// The positions in paths of the reports' own directory entries: a report's
// name in the working directory, where the reports are written, found by the
// folder's identity whatever path leads to it, as a run over its own working
// directory lists them. Windows names match in any letter case. A link to a
// report under another name is no own entry.
std::vector<std::size_t> OwnReportEntries(const std::vector<std::string>& paths);

// The file index (inode number) of each listed file as its folder's entries
// give it, 0 where not found or for a link (only its target counts): one read
// of a folder costs a small part of examining each of its files. A folder
// that cannot be read leaves its files at 0.
std::vector<std::uint64_t> IndexesFromFolders(const std::vector<std::string>& paths);

} // namespace kolbrant
