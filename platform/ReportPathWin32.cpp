/*
 * Converts paths between UTF-8 and the ANSI code page, keeping the converted text in the caller's
 * storage so the returned view stays valid.
 */
#include "ReportPath.h"

#include "WideText.h"

#include <windows.h>

namespace kolbrant {

std::string_view ReportPathText(std::string_view path, std::string& storage) {
    storage = AnsiFromUtf8(path);
    return storage;
}

std::string_view FolderPathText(std::string_view path, std::string& storage) {
    storage = AnsiFromUtf8(path);
    // Getting the path back shows the code page spells it; otherwise "?" stood in somewhere.
    if (Utf8FromAnsi(storage) == path) return storage;
    std::wstring wide = WideFromUtf8(path);
    std::optional<std::wstring> shortPath = SystemText([&](wchar_t* buffer, DWORD size) {
        return ::GetShortPathNameW(wide.c_str(), buffer, size);
    });
    if (!shortPath) return storage;
    std::string shortUtf8 = Utf8FromWide(*shortPath);
    std::string shortText = AnsiFromUtf8(shortUtf8);
    // The short path is kept only if it too comes back unchanged.
    if (Utf8FromAnsi(shortText) == shortUtf8) storage = shortText;
    return storage;
}

std::string PathFromReportText(std::string_view text) {
    return Utf8FromAnsi(text);
}

} // namespace kolbrant
