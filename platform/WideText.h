#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolbrant {

// Windows keeps names in UTF-16; inside the program paths are UTF-8 strings,
// turned into UTF-16 for every call of the system and back for what it gives.

// UTF-16 of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The text in the system's ANSI code page (1250 on a Czech Windows), as the
// reports and conf.ini hold paths; a character the code page has no letter
// for becomes "?".
std::string AnsiFromUtf8(std::string_view text);

// UTF-8 of text in the ANSI code page.
std::string Utf8FromAnsi(std::string_view text);

// The UTF-16 form of a path (UTF-8) as a file call takes it: the path as it
// is while its full path is shorter than MAX_PATH - 12 (the limit of a
// folder's own path), else its full path in the extended form "\\?\C:\..."
// ("\\?\UNC\server\share\..." for a share), which the system does not cut
// at MAX_PATH. A path already in that form, or a device's ("\\.\"), is
// left as it is. The extended form takes no "/", "." or "..": they are
// folded first.
std::wstring SystemPath(std::string_view path);

// The text of a system call that writes into a buffer of a given size and
// returns the length written, the size needed (with the terminating NUL) when
// the buffer is too small, or 0 on failure (GetFullPathNameW,
// GetLongPathNameW, GetShortPathNameW); nothing when it fails.
// call(buffer, size) makes the call.
template <class TCall> std::optional<std::wstring> SystemText(TCall call) {
    auto size = call(nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring text(size, L'\0');
    size = call(text.data(), size);
    if (size == 0 || size >= text.size()) return std::nullopt;
    text.resize(size);
    return text;
}

} // namespace kolbrant
