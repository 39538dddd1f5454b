#pragma once

#include "IoError.h"

#include <string>

namespace kolbrant {

// Why a folder's files cannot be shown, in the words of a file manager
// (UTF-8): the hint of an empty file list.
std::string UnreadableFolderHint(const EInOutError& error);

} // namespace kolbrant
