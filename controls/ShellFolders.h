#pragma once

#include <exception>
#include <string>
#include <vector>

namespace kolbrant {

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
// it, or none: the folder is listed again to know, so that one deleted or
// shut since it was shown is found before a report is touched.
std::exception_ptr FolderListingError(const std::string& path);

} // namespace kolbrant
