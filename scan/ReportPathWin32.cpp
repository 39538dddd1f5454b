/*
 * Converts paths between UTF-8 and the ANSI code page for the reports' text.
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
    // When the ANSI text does not convert back to the same path, a short name is tried, and it is
    // kept only if it converts both ways unchanged.
    if (Utf8FromAnsi(storage) == path) return storage;
    std::wstring wide = WideFromUtf8(path);
    DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return storage;
    std::wstring shortPath(size, L'\0');
    size = ::GetShortPathNameW(wide.c_str(), shortPath.data(), size);
    // A returned size as large as the buffer means the buffer was too small for the short name.
    if (size == 0 || size >= shortPath.size()) return storage;
    shortPath.resize(size);
    std::string shortText = AnsiFromUtf8(Utf8FromWide(shortPath));
    if (Utf8FromAnsi(shortText) == Utf8FromWide(shortPath)) storage = shortText;
    return storage;
}

std::string PathFromReportText(std::string_view text) {
    return Utf8FromAnsi(text);
}

} // namespace kolbrant
