/*
 * On POSIX a path goes into the reports as its own bytes, unchanged.
 */
#include "ReportPath.h"

namespace kolbrant {

std::string_view ReportPathText(std::string_view path, std::string&) {
    return path;
}

} // namespace kolbrant
