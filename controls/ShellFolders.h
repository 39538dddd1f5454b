#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace kolbrant {

// The home folder (on Windows the user's profile; empty when it has none).
std::string HomeFolder();

// A folder as the tree shows it at its top: its label, its path, and its
// icon (an index into the system's image list on Windows; -1: a folder's).
struct TShellEntry {
    std::string Label, Path;
    int Icon = -1;
};

// The tree's root, which stands for the desktop, and the root's own entries
// after its folders, so that every folder can be reached. On POSIX the
// desktop folder (the XDG desktop directory, else the home folder), then the
// home folder (unless it is the root) and "/"; on Windows the shell's
// desktop, then the user's profile (unless it is the desktop) and the drives,
// named as the shell names them (a removable or network drive by its letter
// alone, without a look at it).
struct TShellRoot {
    TShellEntry Root;
    std::vector<TShellEntry> Entries;
};
TShellRoot ShellRoot();

// The top folder (a drive, a share) of a path that lies under no entry of
// ShellRoot, as the tree shows it then; on POSIX there is none.
std::optional<TShellEntry> ShellTopOf(const std::string& path);

// A folder's visible subfolders, in the listing's order, as the folder trees
// show them: a folder that cannot be read has none to show.
std::vector<std::string> SubfolderNames(const std::string& path);

// A folder's files, in the listing's order, as the file lists show them (none
// for an empty path). A folder that cannot be read has none: hint is set to
// why, in the words of a file manager (UTF-8), and error to what a run over
// it raises ("Error setting path" for a folder that is gone, otherwise the
// listing's error naming the folder). For a folder read both are emptied.
std::vector<std::string> FolderFileNames(const std::string& path, std::string& hint,
                                         std::exception_ptr& error);

// The error a run over this folder would raise now, as FolderFileNames gives
// it, or none: the folder is read again to know (neither examined nor
// sorted), so that one deleted or shut since it was shown is found before a
// report is touched.
std::exception_ptr FolderListingError(const std::string& path);

} // namespace kolbrant
