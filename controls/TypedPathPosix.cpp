/*
 * Expands a lone "~" or a leading "~/" to the home folder and leaves other text unchanged.
 */
#include "TypedPath.h"

#include "ShellFolders.h"

namespace kolbrant {

std::string ExpandedUserPath(const std::string& text) {
    if (text != "~" && text.rfind("~/", 0) != 0) return text;
    return HomeFolder() + text.substr(1);
}

} // namespace kolbrant
