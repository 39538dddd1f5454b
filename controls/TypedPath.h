#pragma once

#include <string>

namespace kolbrant {

// The folder path a user typed or pasted after Ctrl+L means (raw bytes on
// POSIX, UTF-8 on Windows), given as the file system spells names: spaces and
// a line end around it and surrounding double quotes (Explorer's "Copy as
// path") are dropped; a file:// URL is percent-decoded; "~" and "~/…" start
// at the home folder (POSIX), %NAME% is the environment's value and a drive
// alone its root (Windows); a relative path is taken from shownFolder; a
// path of an existing file means the file's folder. The text stays as it is
// where none of that applies, for the tree to refuse.
std::string TypedFolderPath(const std::string& typed, const std::string& shownFolder);

// The platform's part of TypedFolderPath: the text with "~" (POSIX) or the
// %NAME% variables (Windows) expanded, and a drive alone made its root.
std::string ExpandedUserPath(const std::string& text);

} // namespace kolbrant
