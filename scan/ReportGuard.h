#pragma once

#include "TextFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kolbrant {

// Whether one of the listed files is one of these files (the run's reports,
// held open but not yet emptied). indexes, when given, holds the file index
// (inode number) of each listed file as the listing read it, 0 when unknown:
// a file whose index is known and none of theirs is not examined; without
// them (or, on Windows, where the listing has none) the indexes are read from
// the folders of the listed files. A file that cannot be examined is none of
// them: its own open fails later with its own message.
bool ListsAnyOf(const std::vector<std::string>& paths, const std::vector<std::uint64_t>* indexes,
                const std::vector<TFileIdentity>& files);

} // namespace kolbrant
