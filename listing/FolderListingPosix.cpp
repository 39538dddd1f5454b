#include "FolderListing.h"

#include "Directory.h"
#include "IoError.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>
#include <type_traits>

namespace kolbrant {

namespace {

// One entry of a folder: its name, and the inode number of what it leads to.
struct TEntry {
    std::string Name;
    std::uint64_t Inode;
};

// The kind of an entry, as a d_type value, and the inode number of what it
// leads to. A link counts as what it points to; a dangling link or a loop is
// nothing (DT_UNKNOWN). A link whose target cannot be examined for another
// reason (no search permission on its way, an I/O error) counts as a file, so
// that it is listed and reading it fails with its own message.
std::pair<unsigned char, std::uint64_t> Examine(const TDirectory& dir, const dirent& entry) {
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return {entry.d_type, entry.d_ino};
    struct stat info {};
    if (RetryInterrupted([&] { return ::fstatat(dir.Fd(), entry.d_name, &info, 0); }) != 0) {
        bool absent = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        return {absent ? DT_UNKNOWN : DT_REG, 0};
    }
    unsigned char type = S_ISREG(info.st_mode)   ? DT_REG
                         : S_ISDIR(info.st_mode) ? DT_DIR
                                                 : DT_UNKNOWN;
    return {type, info.st_ino};
}

// Whether an entry is a folder itself, not a link to one.
bool IsOwnFolder(const TDirectory& dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return RetryInterrupted([&] {
               return ::fstatat(dir.Fd(), entry.d_name, &info, AT_SYMLINK_NOFOLLOW);
           }) == 0 &&
           S_ISDIR(info.st_mode);
}

// The locale names are sorted in, as POSIX chooses it: LC_ALL, then
// LC_COLLATE, then LANG; "C" where none is set.
std::string CollationLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "C";
}

bool IsCLocale(const std::string& locale) {
    return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

// ICU's functions the listing uses, from its libraries loaded at the first
// sort that needs them rather than at start: a run over one name or none, or
// in the C locale, then pays nothing for them, where loading and relocating
// them was most of kolbrant-scan's start-up. ICU's names carry its version
// ("ucol_open_72"), as its headers rename them; the library is the one those
// headers belong to.
struct TCollation {
    decltype(&::ucol_open) Open;
    decltype(&::ucol_setAttribute) SetAttribute;
    decltype(&::ucol_close) Close;
    decltype(&::ucol_getSortKey) GetSortKey;
    decltype(&::u_strFromUTF8WithSub) FromUtf8;
    UCollator* Collator;
};

#define KOLBRANT_SPELLED(name) #name
#define KOLBRANT_ICU_NAME(name) KOLBRANT_SPELLED(name)

// Fills icu's functions; false where the library or one of them cannot be found.
bool LoadIcu(TCollation& icu) {
    void* library = ::dlopen("libicui18n.so." KOLBRANT_ICU_NAME(U_ICU_VERSION_MAJOR_NUM),
                             RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto load = [library](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
        return function != nullptr;
    };
    return load(icu.Open, KOLBRANT_ICU_NAME(ucol_open)) &&
           load(icu.SetAttribute, KOLBRANT_ICU_NAME(ucol_setAttribute)) &&
           load(icu.Close, KOLBRANT_ICU_NAME(ucol_close)) &&
           load(icu.GetSortKey, KOLBRANT_ICU_NAME(ucol_getSortKey)) &&
           load(icu.FromUtf8, KOLBRANT_ICU_NAME(u_strFromUTF8WithSub));
}

// The ICU collator of a file manager for a POSIX locale ("cs_CZ.UTF-8"): the
// locale's letters and contractions ("ch" after "h" in Czech), case and
// accents below letters ("a" and "A" alike but for the tie), digit runs by
// value; null where ICU has none or cannot be loaded. Made once a process,
// for the locale then.
const TCollation* FileManagerCollation() {
    static const TCollation* collation = []() -> const TCollation* {
        static TCollation icu{};
        if (!LoadIcu(icu)) return nullptr;
        std::string name = CollationLocale();
        name = name.substr(0, name.find_first_of(".@"));
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = icu.Open(name.c_str(), &status);
        if (U_FAILURE(status)) return nullptr;
        icu.SetAttribute(made, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        icu.SetAttribute(made, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        icu.SetAttribute(made, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        icu.SetAttribute(made, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        if (U_FAILURE(status)) {
            icu.Close(made);
            return nullptr;
        }
        icu.Collator = made;
        return &icu;
    }();
    return collation;
}

// A name's sort key: its bytes read as UTF-8 (a byte that is none, as
// U+FFFD), keyed by the collator.
std::string SortKey(const TCollation& icu, const std::string& name) {
    std::u16string text(name.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.FromUtf8(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length,
                 name.data(), static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) length = 0;
    std::string key(static_cast<std::size_t>(length) * 4 + 16, '\0');
    for (;;) {
        int32_t size = icu.GetSortKey(icu.Collator, reinterpret_cast<const UChar*>(text.data()),
                                      length, reinterpret_cast<uint8_t*>(key.data()),
                                      static_cast<int32_t>(key.size()));
        if (size <= static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(size));
            return key;
        }
        key.resize(static_cast<std::size_t>(size));
    }
}

// Sorts items by their names (nameOf(item)) with the collator's keys, ties
// by the raw bytes.
template <class TItem, class TNameOf>
void SortByKeys(std::vector<TItem>& items, TNameOf nameOf, const TCollation& icu) {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const TItem& item : items)
        keys.push_back(SortKey(icu, nameOf(item)));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : nameOf(items[a]) < nameOf(items[b]);
    });
    std::vector<TItem> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

template <class TItem, class TNameOf>
void SortItemsLikeFileManager(std::vector<TItem>& items, TNameOf nameOf) {
    // One name or none needs no collator, and a run over it none of ICU's set-up.
    if (items.size() > 1 && !IsCLocale(CollationLocale())) {
        if (const TCollation* icu = FileManagerCollation()) {
            SortByKeys(items, nameOf, *icu);
            return;
        }
    }
    std::sort(items.begin(), items.end(), [&](const TItem& a, const TItem& b) {
        int natural = CompareNaturally(nameOf(a), nameOf(b));
        return natural != 0 ? natural < 0 : nameOf(a) < nameOf(b);
    });
}

// The visible entries of one kind, in file-manager order.
std::vector<TEntry> ListEntries(const std::string& folderPath, TEntryKind kind) {
    TDirectory dir(folderPath);
    std::vector<TEntry> entries;
    const unsigned char wanted = kind == TEntryKind::Files ? DT_REG : DT_DIR;
    while (const dirent* entry = dir.Next()) {
        if (entry->d_name[0] == '.') continue;
        if (kind == TEntryKind::OwnFolders) {
            if (IsOwnFolder(dir, *entry)) entries.push_back({entry->d_name, entry->d_ino});
            continue;
        }
        auto [type, inode] = Examine(dir, *entry);
        if (type == wanted) entries.push_back({entry->d_name, inode});
    }
    SortItemsLikeFileManager(entries,
                             [](const TEntry& entry) -> const std::string& { return entry.Name; });
    return entries;
}

} // namespace

void SortLikeFileManager(std::vector<std::string>& names) {
    SortItemsLikeFileManager(names,
                             [](const std::string& name) -> const std::string& { return name; });
}

std::vector<std::string> ListFolderNames(const std::string& folderPath, TEntryKind kind) {
    std::vector<TEntry> entries = ListEntries(folderPath, kind);
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (TEntry& entry : entries)
        names.push_back(std::move(entry.Name));
    return names;
}

void CheckFolderReadable(const std::string& folderPath) {
    TDirectory dir(folderPath);
    while (dir.Next()) {
    }
}

bool HasVisibleSubfolder(const std::string& folderPath) {
    struct stat info {};
    if (::stat(folderPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // File systems that count a folder's subfolders in its link count give 2
    // for none (others, btrfs, give 1 for every folder): then only a link can
    // lead to a folder, and no other entry needs a look.
    bool linksAlone = info.st_nlink == 2;
    try {
        TDirectory dir(folderPath);
        while (const dirent* entry = dir.Next()) {
            if (entry->d_name[0] == '.') continue;
            if (linksAlone && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
            if (Examine(dir, *entry).first == DT_DIR) return true;
        }
    } catch (const EInOutError&) {
    }
    return false;
}

TFolderFiles ListFolderFilesAndInodes(const std::string& folderPath) {
    std::vector<TEntry> entries = ListEntries(folderPath, TEntryKind::Files);
    TFolderFiles files;
    files.Paths.reserve(entries.size());
    files.Inodes.reserve(entries.size());
    for (const TEntry& entry : entries) {
        files.Paths.push_back(JoinPath(folderPath, entry.Name));
        files.Inodes.push_back(entry.Inode);
    }
    return files;
}

} // namespace kolbrant
