/*
 * Shared part of the folder listing: the locale-independent natural comparison used by the sort
 * under the C locale, and a recursive walk that collects a folder tree's files through the
 * per-folder listing. The walk appends a folder's own files before descending into each subfolder,
 * so the result is depth first.
 */
#include "FolderListing.h"

#include "IoError.h"

namespace kolbrant {

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

int CompareNaturally(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb)) {
            // Compare digit runs by value: drop leading zeros, then the longer is larger.
            std::size_t startA = i, startB = j;
            while (startA < a.size() && a[startA] == '0')
                ++startA;
            while (startB < b.size() && b[startB] == '0')
                ++startB;
            std::size_t endA = startA, endB = startB;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // Runs compare by significant length first: "a007" against "a10" gives "7" against
            // "10", so length 1 < 2 returns -1.
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            int digits = a.compare(startA, endA - startA, b, startB, endB - startB);
            // Equal values with different zero padding ("a02", "a2") compare equal here; the
            // caller breaks the tie by raw bytes.
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        if (AsciiLower(ca) != AsciiLower(cb)) return AsciiLower(ca) < AsciiLower(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the longer sorts after: "ab" after "a".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

void AddFolderTreeFiles(const std::string& folderPath, TFolderFiles& files) {
    NamingFile(folderPath, [&] {
        TFolderFiles own = ListFolderFilesAndInodes(folderPath);
        files.Paths.insert(files.Paths.end(), own.Paths.begin(), own.Paths.end());
        files.Inodes.insert(files.Inodes.end(), own.Inodes.begin(), own.Inodes.end());
        // OwnFolders skips links to folders, so a link loop cannot make this recursion endless.
        for (const std::string& folder : ListFolderNames(folderPath, TEntryKind::OwnFolders))
            AddFolderTreeFiles(JoinPath(folderPath, folder), files);
    });
}

} // namespace

TFolderFiles ListFolderTreeFiles(const std::string& folderPath) {
    TFolderFiles files;
    AddFolderTreeFiles(folderPath, files);
    return files;
}

std::vector<std::string> ListFolderFiles(const std::string& folderPath) {
    return ListFolderFilesAndInodes(folderPath).Paths;
}

} // namespace kolbrant
