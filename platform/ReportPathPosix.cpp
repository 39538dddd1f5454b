/*
 * On POSIX a path's raw bytes are its report text, so each conversion hands its input back
 * unchanged.
 */
#include "ReportPath.h"

namespace kolbrant {

std::string_view ReportPathText(std::string_view path, std::string&) {
    return path;
}

std::string_view FolderPathText(std::string_view path, std::string&) {
    return path;
}

std::string PathFromReportText(std::string_view text) {
    return std::string(text);
}

} // namespace kolbrant
