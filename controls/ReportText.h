#pragma once

#include <string>
#include <string_view>

namespace kolbrant {

// The text of a report as a person reads it, in UTF-8: its fixed phrases
// decoded from Windows-1250, its paths as the window shows paths (on POSIX
// their bytes decoded as the file system's names are, on Windows from the
// ANSI code page). The header's path stands after "adresář: ", a finding's
// between its opening colour tag and the last "\" v NODu" of its line, so
// that a name holding such words stays whole. Lines keep their CR LF.
std::string ReportTextForPeople(std::string_view report);

} // namespace kolbrant
