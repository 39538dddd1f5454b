/*
 * Finds which listed paths lead to given files, and which name a report in the working directory.
 * ListedAmong screens paths by their folder-read file indexes and examines only those whose index
 * is unknown or matches a target's. OwnReportEntries compares each report-named entry's folder
 * with the working directory, whose identity it reads once.
 */
#include "ReportGuard.h"

#include "ScanReports.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kolbrant {

std::vector<std::size_t> ListedAmong(const std::vector<std::string>& paths,
                                     const std::vector<std::uint64_t>* indexes,
                                     const std::vector<TFileIdentity>& files) {
    std::vector<std::size_t> listed;
    if (files.empty()) return listed;
    std::vector<std::uint64_t> read;
    auto unknown = [](std::uint64_t index) { return index == 0; };
    // The given indexes are used only when they pair one to one with paths and at least one is
    // known. For example, three paths with indexes {0,0,0} make the folders be read anew.
    if (!indexes || indexes->size() != paths.size() ||
        std::all_of(indexes->begin(), indexes->end(), unknown)) {
        read = IndexesFromFolders(paths);
        indexes = &read;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto sameIndex = [&](const TFileIdentity& file) { return file.Index == (*indexes)[i]; };
        // A known index that matches none of the files skips the path without examining it. An
        // index of 0 always falls through to the examination.
        if ((*indexes)[i] != 0 && std::none_of(files.begin(), files.end(), sameIndex)) continue;
        std::optional<TFileIdentity> identity = RegularFileIdentity(paths[i]);
        // The index only screens; the identity decides, so a path whose identity is not read is
        // never listed.
        if (identity && std::find(files.begin(), files.end(), *identity) != files.end())
            listed.push_back(i);
    }
    return listed;
}

namespace {

// A listed path's folder (up to its last separator, kept) and name.
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path) {
#ifdef _WIN32
    std::size_t separator = path.find_last_of("\\/");
#else
    std::size_t separator = path.rfind('/');
#endif
    // A name without a separator gives an empty folder, which OwnReportEntries skips.
    if (separator == path.npos) return {};
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

bool IsReportName(std::string_view name) {
#ifdef _WIN32
    auto sameName = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
#else
    auto sameName = [](std::string_view a, std::string_view b) { return a == b; };
#endif
    return sameName(name, kPlainReportName) || sameName(name, kBBCodeReportName);
}

} // namespace

std::vector<std::size_t> OwnReportEntries(const std::vector<std::string>& paths) {
    std::vector<std::size_t> own;
    std::optional<TFileIdentity> reportsFolder;
    bool reportsFolderRead = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto [folder, name] = FolderAndName(paths[i]);
        if (folder.empty() || !IsReportName(name)) continue;
        // Looked up only when a listed name is a report's.
        if (!reportsFolderRead) {
            reportsFolder = FolderIdentity(".");
            reportsFolderRead = true;
        }
        if (reportsFolder && FolderIdentity(std::string(folder)) == reportsFolder) own.push_back(i);
    }
    return own;
}

} // namespace kolbrant
