#include "FolderListing.h"

#include "IoError.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>

namespace kolbrant {

namespace {

class TDirectory {
public:
    explicit TDirectory(const std::string& path) : dir_(::opendir(path.c_str())) {
        if (!dir_) throw IoErrorFromErrno(errno);
    }
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;
    ~TDirectory() { ::closedir(dir_); }

    // The next entry, or nullptr at the end.
    const dirent* Next() {
        errno = 0;
        const dirent* entry = ::readdir(dir_);
        if (!entry && errno != 0) throw IoErrorFromErrno(errno);
        return entry;
    }

    int Fd() const { return ::dirfd(dir_); }

private:
    DIR* dir_;
};

bool IsOfKind(const TDirectory& dir, const dirent& entry, TEntryKind kind) {
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        // Follow links: a link counts as what it points to; a dangling one is nothing.
        struct stat info {};
        if (::fstatat(dir.Fd(), entry.d_name, &info, 0) != 0) return false;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type == (kind == TEntryKind::Files ? DT_REG : DT_DIR);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool UsesCLocale() {
    QLocale locale = QLocale::system();
    return locale.language() == QLocale::C;
}

void SortByKeys(std::vector<std::string>& names, const QCollator& collator) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const std::string& name : names)
        keys.push_back(collator.sortKey(QFile::decodeName(
            QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())))));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(names[index]));
    names = std::move(sorted);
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
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            int digits = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        if (AsciiLower(ca) != AsciiLower(cb)) return AsciiLower(ca) < AsciiLower(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void SortLikeFileManager(std::vector<std::string>& names) {
    if (UsesCLocale()) {
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            int natural = CompareNaturally(a, b);
            return natural != 0 ? natural < 0 : a < b;
        });
        return;
    }
    QCollator collator(QLocale::system());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    SortByKeys(names, collator);
}

std::vector<std::string> ListFolderNames(const std::string& folderPath, TEntryKind kind) {
    TDirectory dir(folderPath);
    std::vector<std::string> names;
    while (const dirent* entry = dir.Next()) {
        if (entry->d_name[0] == '.') continue;
        if (IsOfKind(dir, *entry, kind)) names.emplace_back(entry->d_name);
    }
    SortLikeFileManager(names);
    return names;
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat infoA {
    }, infoB{};
    return ::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

} // namespace

std::optional<std::string> NormalFolderPath(const std::string& text) {
    // A NUL byte would cut the text short for the file system, which would then
    // resolve a path other than the one given.
    struct stat info {};
    if (text.empty() || text.find('\0') != std::string::npos || ::stat(text.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return std::nullopt;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(text, error);
    if (error) return std::nullopt;
    std::string folded = absolute.lexically_normal().string();
    while (folded.size() > 1 && folded.back() == '/')
        folded.pop_back();
    if (SameFile(folded, text)) return folded;
    std::filesystem::path physical = std::filesystem::canonical(text, error);
    if (error) return std::nullopt;
    return physical.string();
}

std::string ESettingPath::ShownPath(const std::string& path) {
    std::string shown;
    for (char c : path)
        shown += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
    return shown;
}

std::string JoinPath(const std::string& folderPath, const std::string& name) {
    std::string path = folderPath;
    if (path.empty() || path.back() != '/') path += '/';
    return path += name;
}

std::vector<std::string> ListFolderFiles(const std::string& folderPath) {
    std::vector<std::string> paths = ListFolderNames(folderPath, TEntryKind::Files);
    for (std::string& name : paths)
        name = JoinPath(folderPath, name);
    return paths;
}

} // namespace kolbrant
