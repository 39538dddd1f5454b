#include "ShellFolders.h"

#include "Path.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace kolbrant {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

namespace {

// The XDG desktop directory from user-dirs.dirs, read as bytes so that a
// folder name that is not UTF-8 survives; the home folder when there is none.
std::string DesktopFolder(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs", std::ios::binary);
    std::string desktop = home + "/Desktop";
    const std::string key = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size(), line.rfind('"') - key.size());
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') desktop = value;
    }
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    return IsFolder(desktop) ? desktop : home;
}

} // namespace

TShellRoot ShellRoot() {
    std::string home = HomeFolder();
    std::string desktop = DesktopFolder(home);
    TShellRoot shell{{desktop == home ? "Domovská složka" : "Plocha", desktop, -1}, {}};
    // Where the home folder is the root itself, it is not shown again under it.
    if (desktop != home) shell.Entries.push_back({"Domovská složka", home, -1});
    shell.Entries.push_back({"Systém souborů (/)", "/", -1});
    return shell;
}

std::optional<TShellEntry> ShellTopOf(const std::string&) {
    return std::nullopt;
}

} // namespace kolbrant
