#pragma once

#include <string>
#include <string_view>

namespace kolbrant {

// A path as a terminal line shows it: each control byte (0x00 to 0x1F and
// 0x7F) as a C escape, \n or \x1b, and on POSIX a backslash as \\, so that a
// name can neither break a line nor drive the terminal. On Windows a
// backslash is the separator, which no name holds, and stays as it is.
std::string Escaped(std::string_view text);

// Whether the bytes are UTF-8 throughout (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// A JSON string of text, quotes included; a byte that is not UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view text);

// The bytes in Base64, with padding.
std::string Base64(std::string_view bytes);

// A URI reference of a path: each byte outside the unreserved letters and
// "/" as %XX, so that any name travels whole. On Windows "\\" becomes "/".
std::string UriPath(std::string_view path);

// The absolute file URI of an absolute path: file:///home/..., on Windows
// file:///C:/... or, for a share, file://server/share/...
std::string FileUri(std::string_view path);

} // namespace kolbrant
