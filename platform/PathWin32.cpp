#include "Path.h"

#include "WideText.h"

#include <windows.h>

namespace kolbrant {

std::optional<std::string> NormalFolderPath(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
    std::wstring wide = WideFromUtf8(text);
    // GetFullPathNameW folds ".", ".." and repeated separators lexically, as
    // Windows resolves them, and turns "/" into "\".
    std::optional<std::wstring> resolved = SystemText([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    if (!resolved) return std::nullopt;
    std::wstring& full = *resolved;
    DWORD attributes = ::GetFileAttributesW(SystemPath(Utf8FromWide(full)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // "C:\" keeps its separator; every other folder loses a trailing one.
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return Utf8FromWide(full);
}

// Windows takes paths of any length in their long form ("\\?\"): a folder
// that is one has a path to scan.
std::string FolderPathToScan(const std::string& text) {
    if (std::optional<std::string> path = NormalFolderPath(text)) return *path;
    throw ESettingPath(text);
}

std::string ParentFolder(const std::string& path) {
    std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    // "C:\\" stays a folder; "C:\\a" stands in it.
    return path.substr(0, separator == 2 && path[1] == ':' ? 3 : separator);
}

std::optional<std::string> PathBelowFolder(const std::string& path, const std::string& folderPath) {
    // Compared in UTF-16 by the file system's own case rule (ordinal, upper
    // case), which also holds for letters whose cases differ in UTF-8 length.
    std::wstring wide = WideFromUtf8(path), base = WideFromUtf8(JoinPath(folderPath, ""));
    if (wide.size() <= base.size() ||
        ::CompareStringOrdinal(wide.c_str(), static_cast<int>(base.size()), base.c_str(),
                               static_cast<int>(base.size()), TRUE) != CSTR_EQUAL)
        return std::nullopt;
    return Utf8FromWide(std::wstring_view(wide).substr(base.size()));
}

std::string JoinPath(const std::string& folderPath, const std::string& name) {
    std::string path = folderPath;
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    return path += name;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Compared in UTF-16 by the file system's own case rule (ordinal, upper case).
bool SamePath(const std::string& a, const std::string& b) {
    std::wstring wideA = WideFromUtf8(a), wideB = WideFromUtf8(b);
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/');
}

} // namespace kolbrant
