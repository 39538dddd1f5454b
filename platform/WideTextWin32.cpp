#include "WideText.h"

#include <windows.h>

#include <climits>

namespace kolbrant {

namespace {

std::wstring WideFrom(unsigned codePage, std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    int size = static_cast<int>(text.size());
    int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string NarrowFrom(unsigned codePage, std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    int size = static_cast<int>(text.size());
    // Best-fit letters would write another name than the one on disk ("c" for
    // "č" where the code page lacks it); "?" shows plainly that one is missing.
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* missing = codePage == CP_UTF8 ? nullptr : "?";
    int length =
        ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, missing, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), length, missing,
                          nullptr);
    return narrow;
}

} // namespace

std::wstring WideFromUtf8(std::string_view text) {
    return WideFrom(CP_UTF8, text);
}

std::string Utf8FromWide(std::wstring_view text) {
    return NarrowFrom(CP_UTF8, text);
}

std::string AnsiFromUtf8(std::string_view text) {
    return NarrowFrom(CP_ACP, WideFromUtf8(text));
}

std::string Utf8FromAnsi(std::string_view text) {
    return Utf8FromWide(WideFrom(CP_ACP, text));
}

std::wstring SystemPath(std::string_view path) {
    std::wstring wide = WideFromUtf8(path);
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
    // A relative path is as long as the working directory makes it.
    std::optional<std::wstring> full = SystemText([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    // Below MAX_PATH - 12 every call takes the path as it was given, devices
    // ("NUL", "CON") among them.
    if (!full || full->size() < MAX_PATH - 12) return wide;
    if (full->rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full->substr(2);
    return L"\\\\?\\" + *full;
}

} // namespace kolbrant
