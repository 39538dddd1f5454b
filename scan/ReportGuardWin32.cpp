/*
 * Gives each listed file the file ID from its folder's listing, opening each folder once and
 * reading its entries in 64 KiB batches through GetFileInformationByHandleEx. Names are matched as
 * UTF-16 text, in the letter case the entries give them.
 */
#include "ReportGuard.h"

#include "WideText.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace kolbrant {

namespace {

constexpr std::size_t kDirectoryBufferSize = 64 * 1024;

} // namespace

// A link's entry is the link's own: its target is examined by path.
std::vector<std::uint64_t> IndexesFromFolders(const std::vector<std::string>& paths) {
    std::vector<std::uint64_t> indexes(paths.size(), 0);
    std::map<std::string, std::unordered_map<std::wstring, std::size_t>> byFolder;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string_view path = paths[i];
        std::size_t separator = path.find_last_of("\\/");
        std::string folder =
            separator == std::string_view::npos ? "." : std::string(path.substr(0, separator + 1));
        // The folder key keeps its trailing separator, and the name is widened to match the UTF-16
        // names the listing returns.
        byFolder[folder][WideFromUtf8(path.substr(separator + 1))] = i;
    }
    auto buffer = std::make_unique<unsigned char[]>(kDirectoryBufferSize);
    for (const auto& [folder, names] : byFolder) {
        HANDLE dir = ::CreateFileW(SystemPath(folder).c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // The files of a folder that cannot be read are examined one by one.
        if (dir == INVALID_HANDLE_VALUE) continue;
        // The first call uses the restart class to begin at the folder's first entry. Later calls
        // continue from where the last batch ended, until a call fails at the end of the listing.
        FILE_INFO_BY_HANDLE_CLASS infoClass = FileIdBothDirectoryRestartInfo;
        while (::GetFileInformationByHandleEx(dir, infoClass, buffer.get(), kDirectoryBufferSize)) {
            infoClass = FileIdBothDirectoryInfo;
            auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(buffer.get());
            for (;;) {
                std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                auto named = names.find(name);
                if (named != names.end() && !(entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    indexes[named->second] = static_cast<std::uint64_t>(entry->FileId.QuadPart);
                // Entries in a batch are chained by byte offsets, and a zero offset marks the last
                // one.
                if (entry->NextEntryOffset == 0) break;
                entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(
                    reinterpret_cast<unsigned char*>(entry) + entry->NextEntryOffset);
            }
        }
        ::CloseHandle(dir);
    }
    return indexes;
}

} // namespace kolbrant
