#pragma once

#include <string>
#include <string_view>

namespace kolbrant {

// The 8-bit text a path is written as in the reports and conf.ini. On POSIX
// the path's raw bytes, as they are (storage unused). On Windows the UTF-8
// path in the system's ANSI code page (GetACP: 1250 on a Czech Windows), kept
// in storage; a character the code page has no letter for becomes "?".
std::string_view ReportPathText(std::string_view path, std::string& storage);

// The 8-bit text conf.ini keeps a folder as: ReportPathText's, but on Windows
// a folder whose path the code page cannot spell is written by its short
// (8.3) path where its volume gives it one, so that it is found again.
std::string_view FolderPathText(std::string_view path, std::string& storage);

// The path a text written by ReportPathText or FolderPathText stands for (on Windows, UTF-8 of
// the ANSI code page's text).
std::string PathFromReportText(std::string_view text);

} // namespace kolbrant
