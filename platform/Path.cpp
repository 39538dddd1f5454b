/*
 * Spells a path for ESettingPath's message, each NUL byte as the two characters \0.
 */
#include "Path.h"

#include <string_view>

namespace kolbrant {

std::string ESettingPath::ShownPath(const std::string& path) {
    std::string shown;
    for (char c : path)
        shown += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
    return shown;
}

} // namespace kolbrant
