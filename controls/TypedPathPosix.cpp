#include "TypedPath.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kolbrant {

std::string ExpandedUserPath(const std::string& text) {
    if (text != "~" && text.rfind("~/", 0) != 0) return text;
    std::string home;
    if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment && *fromEnvironment)
        home = fromEnvironment;
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        home = user->pw_dir;
    else
        return text;
    return home + text.substr(1);
}

} // namespace kolbrant
