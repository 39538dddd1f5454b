/*
 * Expands %NAME% variables in UTF-16 and makes a bare drive its root.
 */
#include "TypedPath.h"

#include "Control.h"

#include <windows.h>

namespace kolbrant {

std::string ExpandedUserPath(const std::string& text) {
    std::wstring wide = Wide(text);
    std::string expanded = text;
    if (wide.find(L'%') != std::wstring::npos) {
        DWORD size = ::ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
        std::wstring result(size, L'\0');
        // The size counts the terminator. A second call returning that same size means the whole
        // text fitted; on any mismatch the text stays unexpanded.
        if (size > 0 && ::ExpandEnvironmentStringsW(wide.c_str(), result.data(), size) == size) {
            result.resize(size - 1);
            expanded = Utf8(result);
        }
    }
    // "C:" alone is the drive's root, not its current folder.
    if (expanded.size() == 2 && expanded[1] == ':') expanded += '\\';
    return expanded;
}

} // namespace kolbrant
