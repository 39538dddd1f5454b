#include "Path.h"

#include "IoError.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace kolbrant {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat infoA {
    }, infoB{};
    return ::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// NormalFolderPath's path; when there is none, tooLong tells whether the
// text, or the absolute path of the folder it names, is longer than the
// system takes (PATH_MAX, or a name past NAME_MAX).
std::optional<std::string> NormalPath(const std::string& text, bool& tooLong) {
    tooLong = false;
    // A NUL byte would cut the text short for the file system, which would then
    // resolve a path other than the one given.
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
    struct stat info {};
    if (::stat(text.c_str(), &info) != 0) {
        tooLong = errno == ENAMETOOLONG;
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) return std::nullopt;
    std::error_code error;
    std::string folded = std::filesystem::absolute(text, error).lexically_normal().string();
    while (folded.size() > 1 && folded.back() == '/')
        folded.pop_back();
    // The working directory's path comes whole however deep it lies (glibc
    // climbs the tree for it), but no call takes a path past PATH_MAX.
    if (error || folded.size() >= PATH_MAX) {
        tooLong = !error || error == std::errc::filename_too_long;
        return std::nullopt;
    }
    if (SameFile(folded, text)) return folded;
    std::filesystem::path physical = std::filesystem::canonical(text, error);
    if (error) {
        tooLong = error == std::errc::filename_too_long;
        return std::nullopt;
    }
    return physical.string();
}

} // namespace

std::optional<std::string> NormalFolderPath(const std::string& text) {
    bool tooLong = false;
    return NormalPath(text, tooLong);
}

std::string FolderPathToScan(const std::string& text) {
    bool tooLong = false;
    if (std::optional<std::string> path = NormalPath(text, tooLong)) return *path;
    if (!tooLong) throw ESettingPath(text);
    EInOutError error = IoErrorFromErrno(ENAMETOOLONG);
    error.NameFile(text);
    throw error;
}

std::string JoinPath(const std::string& folderPath, const std::string& name) {
    std::string path = folderPath;
    if (path.empty() || path.back() != '/') path += '/';
    return path += name;
}

std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> PathBelowFolder(const std::string& path, const std::string& folderPath) {
    std::string base = JoinPath(folderPath, "");
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) return std::nullopt;
    return path.substr(base.size());
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SamePath(const std::string& a, const std::string& b) {
    return a == b;
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

} // namespace kolbrant
