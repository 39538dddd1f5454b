#include "ShellFolders.h"

#include "WideText.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace kolbrant {

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) result = Utf8FromWide(path);
    ::CoTaskMemFree(path);
    return result;
}

// The shell's name and small icon of a folder: "Místní disk (C:)" for a drive.
TShellEntry ShellEntry(const std::string& path) {
    SHFILEINFOW info{};
    std::wstring wide = WideFromUtf8(path);
    if (::SHGetFileInfoW(wide.c_str(), 0, &info, sizeof info,
                         SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON) &&
        info.szDisplayName[0])
        return {Utf8FromWide(info.szDisplayName), path, info.iIcon};
    std::size_t slash = wide.find_last_of(L'\\', wide.size() > 1 ? wide.size() - 2 : 0);
    return {Utf8FromWide(slash == std::wstring::npos ? wide : wide.substr(slash + 1)), path, -1};
}

// A drive's name and icon from its letter and kind alone, without a look at it.
TShellEntry GenericDriveEntry(const std::string& path) {
    SHFILEINFOW info{};
    ::SHGetFileInfoW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    std::string label = "(";
    label.append(path, 0, 2).append(")");
    return {label, path, info.iIcon};
}

} // namespace

std::string HomeFolder() {
    return KnownFolder(FOLDERID_Profile);
}

TShellRoot ShellRoot() {
    std::string desktop = KnownFolder(FOLDERID_Desktop);
    std::string profile = HomeFolder();
    if (desktop.empty()) desktop = !profile.empty() ? profile : "C:\\";
    // The root is the shell's desktop: its name is the namespace's own.
    TShellRoot shell{ShellEntry(desktop), {}};
    PIDLIST_ABSOLUTE namespaceRoot = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &namespaceRoot))) {
        SHFILEINFOW info{};
        if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(namespaceRoot), 0, &info, sizeof info,
                             SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX |
                                 SHGFI_SMALLICON) &&
            info.szDisplayName[0])
            shell.Root = {Utf8FromWide(info.szDisplayName), desktop, info.iIcon};
        ::CoTaskMemFree(namespaceRoot);
    }
    if (!profile.empty() &&
        ::lstrcmpiW(WideFromUtf8(profile).c_str(), WideFromUtf8(desktop).c_str()) != 0)
        shell.Entries.push_back(ShellEntry(profile));
    std::wstring drives(::GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
    drives.resize(::GetLogicalDriveStringsW(static_cast<DWORD>(drives.size()), drives.data()));
    for (const wchar_t* drive = drives.c_str(); *drive; drive += wcslen(drive) + 1) {
        std::string path = Utf8FromWide(drive);
        // A removable or network drive is not asked for its name: an empty
        // card reader or a share out of reach would hold the start.
        UINT type = ::GetDriveTypeW(drive);
        bool slow = type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM;
        shell.Entries.push_back(slow ? GenericDriveEntry(path) : ShellEntry(path));
    }
    return shell;
}

// A network share, or a drive that came after the tree was filled.
std::optional<TShellEntry> ShellTopOf(const std::string& path) {
    std::wstring top = WideFromUtf8(path);
    top.resize(top.size() + 1);
    if (!::PathStripToRootW(top.data())) return std::nullopt;
    return ShellEntry(Utf8FromWide(top.c_str()));
}

} // namespace kolbrant
