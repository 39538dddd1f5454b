#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace kolbrant {

// The error of a path that names no folder the tree or the command can show:
// "Error setting path: \"PATH\"", the path as given, but for a NUL byte,
// which would end the message early and is shown as \0 instead.
class ESettingPath : public std::runtime_error {
public:
    explicit ESettingPath(const std::string& path)
        : std::runtime_error("Error setting path: \"" + ShownPath(path) + "\"") {}

private:
    static std::string ShownPath(const std::string& path);
};

// The absolute path of an existing folder with ".", ".." and repeated or
// trailing slashes folded, or nothing when the text names no folder (a text
// holding a NUL byte names none). A
// relative text is taken from the working directory. Where folding ".."
// lexically would name another folder (a ".." after a symbolic link), the
// physical path is given instead; on Windows ".." is folded lexically, as
// Windows itself resolves it, and every "/" becomes "\\".
std::optional<std::string> NormalFolderPath(const std::string& text);

// The folder a run scans, named by a text as NormalFolderPath takes it: its
// normal path. Raises ESettingPath when the text names no folder, and the
// EInOutError "Invalid filename" (code 3), naming the text, when the text or
// the folder's absolute path is longer than the system takes (POSIX:
// PATH_MAX, as from inside a folder reached a step at a time).
std::string FolderPathToScan(const std::string& text);

// Joins a folder path and an entry name with exactly one separator: "/" on
// POSIX, "\\" on Windows (where a folder ending in "/" keeps it).
std::string JoinPath(const std::string& folderPath, const std::string& name);

// The folder a path stands in: the path up to its last separator (on
// Windows "\\" or "/"), a root ("/", "C:\\") kept whole; empty for a bare name.
std::string ParentFolder(const std::string& path);

// The rest of a path below a folder (folderPath given with or without a
// trailing separator), or nothing when the path does not lie under it. On
// Windows names match in any letter case, as the file system matches them
// ("c:\\USERS\\x" lies under "C:\\users"); on POSIX byte for byte.
std::optional<std::string> PathBelowFolder(const std::string& path, const std::string& folderPath);

// Whether a path names an existing folder (or a link to one).
bool IsFolder(const std::string& path);

// Whether two paths are one as the file system compares names: byte for
// byte on POSIX, in any letter case on Windows.
bool SamePath(const std::string& a, const std::string& b);

// The separator between a path's steps: "/" on POSIX, "\\" on Windows.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether a path is absolute as the platform reads it: "/…" on POSIX;
// "C:\\…" or "\\\\server\\…" on Windows (also with "/").
bool IsAbsolutePath(const std::string& path);

} // namespace kolbrant
