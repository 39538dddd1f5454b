#include "FolderListing.h"

#include "IoError.h"
#include "WideText.h"

#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>

namespace kolbrant {

namespace {

// Whether an entry is a folder, following a link (a reparse point) to what it
// leads to; nothing for a link that leads nowhere. A link whose target cannot
// be examined for another reason counts as a file, so that it is listed and
// reading it fails with its own message.
std::optional<bool> IsFolder(const std::string& folder, const WIN32_FIND_DATAW& entry) {
    DWORD attributes = entry.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        HANDLE target =
            ::CreateFileW(SystemPath(JoinPath(folder, Utf8FromWide(entry.cFileName))).c_str(), 0,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            bool absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                          error == ERROR_CANT_RESOLVE_FILENAME;
            if (absent) return std::nullopt;
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        bool known = ::GetFileInformationByHandle(target, &info);
        ::CloseHandle(target);
        if (!known) return false;
        attributes = info.dwFileAttributes;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Explorer's order: StrCmpLogicalW (case-insensitive, digit runs by value, in
// the user's locale). Names it holds equal are ordered by their UTF-16 units,
// so the order is total.
bool ComesFirst(const std::wstring& a, const std::wstring& b) {
    int logical = ::StrCmpLogicalW(a.c_str(), b.c_str());
    return logical != 0 ? logical < 0 : a < b;
}

// The names of one folder's visible entries of one kind, in Explorer's order.
// Hidden and system entries are left out, as Explorer shows a folder by
// default.
// Calls each of a folder's entries, "." and ".." included, in the folder's
// own order; raises EInOutError when it cannot be read to its end.
template <class TEach> void ForEachEntry(const std::string& folderPath, TEach each) {
    WIN32_FIND_DATAW entry{};
    HANDLE find =
        ::FindFirstFileExW(SystemPath(JoinPath(folderPath, "*")).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        // A drive's root may hold no entry at all, not even "." and "..".
        DWORD attributes = ::GetFileAttributesW(SystemPath(folderPath).c_str());
        if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        throw IoErrorFromWin32(error);
    }
    for (;;) {
        each(entry);
        if (!::FindNextFileW(find, &entry)) {
            DWORD error = ::GetLastError();
            ::FindClose(find);
            if (error != ERROR_NO_MORE_FILES) throw IoErrorFromWin32(error);
            return;
        }
    }
}

std::vector<std::wstring> ListEntries(const std::string& folderPath, TEntryKind kind) {
    std::vector<std::wstring> names;
    const bool wantFolders = kind != TEntryKind::Files;
    ForEachEntry(folderPath, [&](const WIN32_FIND_DATAW& entry) {
        std::wstring_view name = entry.cFileName;
        bool hidden = entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        if (name == L"." || name == L".." || hidden) return;
        // A walk down the tree does not follow links (reparse points).
        bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        std::optional<bool> isFolder = IsFolder(folderPath, entry);
        if (isFolder && *isFolder == wantFolders && !(kind == TEntryKind::OwnFolders && link))
            names.emplace_back(name);
    });
    std::sort(names.begin(), names.end(), ComesFirst);
    return names;
}

} // namespace

bool HasVisibleSubfolder(const std::string& folderPath) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileExW(SystemPath(JoinPath(folderPath, "*")).c_str(), FindExInfoBasic,
                                     &entry, FindExSearchLimitToDirectories, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        std::wstring_view name = entry.cFileName;
        bool hidden = entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        if (name != L"." && name != L".." && !hidden)
            found = IsFolder(folderPath, entry).value_or(false);
    } while (!found && ::FindNextFileW(find, &entry));
    ::FindClose(find);
    return found;
}

void CheckFolderReadable(const std::string& folderPath) {
    ForEachEntry(folderPath, [](const WIN32_FIND_DATAW&) {});
}

std::vector<std::string> ListFolderNames(const std::string& folderPath, TEntryKind kind) {
    std::vector<std::string> names;
    for (const std::wstring& name : ListEntries(folderPath, kind))
        names.push_back(Utf8FromWide(name));
    return names;
}

TFolderFiles ListFolderFilesAndInodes(const std::string& folderPath) {
    // FindFirstFileExW gives no file index; the run reads them from the folder.
    TFolderFiles files;
    for (const std::string& name : ListFolderNames(folderPath, TEntryKind::Files))
        files.Paths.push_back(JoinPath(folderPath, name));
    files.Inodes.assign(files.Paths.size(), 0);
    return files;
}

void SortLikeFileManager(std::vector<std::string>& names) {
    std::vector<std::pair<std::wstring, std::string>> keyed;
    for (std::string& name : names)
        keyed.emplace_back(WideFromUtf8(name), std::move(name));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (ComesFirst(a.first, b.first)) return true;
        if (ComesFirst(b.first, a.first)) return false;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

} // namespace kolbrant
