/*
 * Lists folders for the tree and the file lists, and turns a listing's EInOutError into what each
 * caller needs. SubfolderNames drops the error and returns an empty list. FolderFileNames and
 * FolderListingError keep it, through RunErrorOfListing, as the exception a later run raises, and
 * FolderFileNames also gives a hint for the user. An empty path lists nothing and reports no
 * error.
 */
#include "ShellFolders.h"

#include "FolderListing.h"
#include "IoError.h"

namespace kolbrant {

std::vector<std::string> SubfolderNames(const std::string& path) {
    try {
        return ListFolderNames(path, TEntryKind::Folders);
    } catch (const EInOutError&) {
        return {};
    }
}

namespace {

std::string UnreadableFolderHint(const EInOutError& error) {
    std::string reason;
    switch (error.Code()) {
    case 2: reason = "složka neexistuje"; break;
    case 3: reason = "cesta neexistuje nebo je neplatná"; break;
    case 4: reason = "příliš mnoho otevřených souborů"; break;
    case 5: reason = "přístup odepřen"; break;
    default: reason = error.what(); break;
    }
    return "Složku nelze číst: " + reason;
}

// What a run over a folder whose listing failed raises: "Error setting
// path" for one that is gone, otherwise the listing's error naming it.
std::exception_ptr RunErrorOfListing(EInOutError& listing, const std::string& path) {
    // Only codes 2 and 3 count as a gone folder and give ESettingPath; any other code keeps the
    // listing's own error.
    bool gone = listing.Code() == 2 || listing.Code() == 3;
    listing.NameFile(path);
    return gone ? std::make_exception_ptr(ESettingPath(path)) : std::make_exception_ptr(listing);
}

} // namespace

std::vector<std::string> FolderFileNames(const std::string& path, std::string& hint,
                                         std::exception_ptr& error) {
    // Both outputs are reset first, so a readable folder reports neither a hint nor an error.
    hint.clear();
    error = nullptr;
    if (path.empty()) return {};
    try {
        return ListFolderNames(path, TEntryKind::Files);
    } catch (EInOutError& listing) {
        hint = UnreadableFolderHint(listing);
        error = RunErrorOfListing(listing, path);
        return {};
    }
}

std::exception_ptr FolderListingError(const std::string& path) {
    if (path.empty()) return nullptr;
    try {
        CheckFolderReadable(path);
    } catch (EInOutError& listing) {
        return RunErrorOfListing(listing, path);
    }
    return nullptr;
}

} // namespace kolbrant
