#pragma once

#include "IoError.h"

#include <string>
#include <vector>

namespace kolbrant {

// A folder's visible subfolders, in the listing's order, as the folder trees
// show them: a folder that cannot be read has none to show.
std::vector<std::string> SubfolderNames(const std::string& path);

// Why a folder's files cannot be shown, in the words of a file manager
// (UTF-8): the hint of an empty file list.
std::string UnreadableFolderHint(const EInOutError& error);

} // namespace kolbrant
