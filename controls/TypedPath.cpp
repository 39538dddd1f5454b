#include "TypedPath.h"

#include "Path.h"
#include "TextFile.h"

#include <string_view>

namespace kolbrant {

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    std::size_t start = text.find_first_not_of(kBlanks);
    if (start == text.npos) return {};
    // find_last_not_of cannot fail here, because a non-blank exists at start.
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is an escape only when two hex digits follow it, so "%4" at the end or "%zz" stays
        // as typed. For "a%20b", high is 2 and low is 0, which gives the byte 2*16+0 = 32, and i
        // then skips both digits.
        int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            decoded += text[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only the text is lowered, so the prefix must be written in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The local path of a file:// URL: "file:///home/x" and "file://localhost/x"
// are "/home/x" and "/x"; on Windows "file:///C:/x" is "C:\x" and
// "file://server/share" is "\\server\share".
std::string PathOfFileUrl(std::string_view url) {
    std::string_view rest = url.substr(7);
    // Nine bytes are removed, not ten, so the slash stays: "localhost/x" leaves "/x".
    if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    std::string path = PercentDecoded(rest);
#ifdef _WIN32
    for (char& c : path)
        if (c == '/') c = '\\';
    // "/C:/x" becomes "\C:\x" here, and the leading backslash before the drive is dropped.
    if (path.size() >= 3 && path[0] == '\\' && path[2] == ':') return path.substr(1);
    if (!path.empty() && path[0] != '\\') return "\\\\" + path;
    return path;
#else
    if (path.empty() || path[0] != '/') return "//" + path; // another host: no local path
    return path;
#endif
}

} // namespace

std::string TypedFolderPath(const std::string& typed, const std::string& shownFolder) {
    std::string_view text = Trimmed(typed);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = Trimmed(text.substr(1, text.size() - 2));
    if (text.empty()) return {};
    std::string path = StartsWithNoCase(text, "file://") ? PathOfFileUrl(text)
                                                         : ExpandedUserPath(std::string(text));
    if (!IsAbsolutePath(path) && !shownFolder.empty()) path = JoinPath(shownFolder, path);
    // A file's path: its folder, as a dropped file gives it.
    if (!NormalFolderPath(path) && FileExists(path)) return ParentFolder(path);
    return path;
}

} // namespace kolbrant
