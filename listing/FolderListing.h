#pragma once

#include "Path.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kolbrant {

enum class TEntryKind {
    Files,      // regular files, and symbolic links to regular files
    Folders,    // folders, and symbolic links to folders
    OwnFolders, // folders alone, not links to them (a walk down the tree never loops)
};

// The names (raw bytes on POSIX, UTF-8 on Windows) of one folder's entries of
// one kind, not recursive, in the order a file manager shows them. Hidden
// entries are left out (on POSIX names starting with "."; on Windows those
// marked hidden or system, as Explorer shows a folder), and so are dangling
// links and link loops; a link whose target cannot be examined for another
// reason (EACCES, EIO) is taken for a file. Raises EInOutError when the
// folder cannot be read.
std::vector<std::string> ListFolderNames(const std::string& folderPath, TEntryKind kind);

// Reads a folder's entries to their end as ListFolderNames does, examining
// and sorting none: raises the EInOutError its listing would (a folder gone,
// shut or unreadable since it was listed), at the cost of reading it alone.
void CheckFolderReadable(const std::string& folderPath);

// Whether a folder holds a visible subfolder (or a link to one), as the
// folder trees show them; false when it cannot be read. Cheap, as file
// managers ask it for every folder shown: reading stops at the first
// subfolder, and on POSIX a folder whose link count says it holds no folder
// of its own (2: itself and its "." entry) is looked through for links alone.
bool HasVisibleSubfolder(const std::string& folderPath);

// The full paths (JoinPath(folder, name)) of a folder's visible files, in
// file-manager order: ListFolderNames's files joined to the folder.
std::vector<std::string> ListFolderFiles(const std::string& folderPath);

// A folder's visible files as ListFolderFiles gives them, with the inode
// number of each as the listing read it (the target's for a link, 0 when it
// could not be examined): what RunBracketScan takes to check its reports.
// On Windows (FindFirstFileExW gives no file index) every number is 0.
struct TFolderFiles {
    std::vector<std::string> Paths;
    std::vector<std::uint64_t> Inodes;
};
TFolderFiles ListFolderFilesAndInodes(const std::string& folderPath);

// The visible files of a folder and of all its visible subfolders, depth
// first: a folder's own files in file-manager order, then each subfolder's in
// turn, in the same order. Links to folders are not followed. Raises
// EInOutError, naming it, when a folder cannot be read.
TFolderFiles ListFolderTreeFiles(const std::string& folderPath);

// Sorts names as a file manager does: case-insensitive, digit runs compared by
// value ("a2" before "a10"), in the user's locale; under the C/POSIX locale a
// locale-independent natural order; on Windows Explorer's (StrCmpLogicalW).
// Ties are broken by the raw bytes, so the order is total.
void SortLikeFileManager(std::vector<std::string>& names);

// The locale-independent natural order used under the C/POSIX locale; negative,
// zero or positive as a sorts before, equal to or after b.
int CompareNaturally(const std::string& a, const std::string& b);

} // namespace kolbrant
