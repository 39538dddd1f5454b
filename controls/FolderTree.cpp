/*
 * Keeps a tree of TFolder nodes, owned through unique_ptr by top_ or by a parent's Children, and
 * tells view_ of each change as it is made so the widget mirrors the tree. Folders are read
 * lazily: Load lists a folder's subfolders once, and Reload merges a fresh listing into the
 * children already there, keeping their nodes. Reach walks a path down from the deepest root
 * entry, loading each folder on the way through ChildNamed. rootEntries_ holds pointers into the
 * tree and serves only to pick where Reach starts.
 */
#include "FolderTree.h"

#include "FolderListing.h"
#include "Path.h"
#include "ShellFolders.h"

#include <algorithm>

namespace kolbrant {

namespace {

// Whether folderPath is path itself or a folder above it.
bool Holds(const std::string& folderPath, const std::string& path) {
    return SamePath(folderPath, path) || PathBelowFolder(path, folderPath).has_value();
}

// Matches by SamePath rather than by bytes, which is why Reload checks a found child for a path
// that differs in its bytes.
TFolder* ChildOf(TFolder& folder, const std::string& path) {
    for (const auto& child : folder.Children)
        if (SamePath(child->Path, path)) return child.get();
    return nullptr;
}

} // namespace

std::unique_ptr<TFolder> TFolderTree::NewFolder(const std::string& path,
                                                const std::string& name) const {
    auto folder = std::make_unique<TFolder>();
    folder->Path = path;
    folder->Label = name;
    // No arrow for a folder without subfolders, as file managers show it.
    folder->HasChildren = HasVisibleSubfolder(path);
    return folder;
}

TFolder& TFolderTree::Add(TFolder* parent, std::unique_ptr<TFolder> folder, std::size_t index) {
    folder->Parent = parent;
    auto& siblings = parent ? parent->Children : top_;
    index = std::min(index, siblings.size());
    TFolder& added =
        **siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(folder));
    // The view is told after the insert, so the folder already has its parent and stands at index.
    view_.FolderAdded(added, index);
    return added;
}

TFolder& TFolderTree::AddTop(const std::string& label, const std::string& path, int icon) {
    auto folder = NewFolder(path, label);
    folder->Icon = icon;
    TFolder& added = Add(nullptr, std::move(folder), top_.size());
    rootEntries_.push_back(&added);
    return added;
}

TFolder& TFolderTree::AddRootEntry(TFolder& root, const std::string& label, const std::string& path,
                                   int icon) {
    auto folder = std::make_unique<TFolder>();
    folder->Path = path;
    folder->Label = label;
    folder->RootEntry = true;
    folder->HasChildren = true;
    folder->Icon = icon;
    TFolder& added = Add(&root, std::move(folder), root.Children.size());
    rootEntries_.push_back(&added);
    SetHasChildren(root, true);
    return added;
}

void TFolderTree::SetHasChildren(TFolder& folder, bool hasChildren) {
    if (folder.HasChildren == hasChildren) return;
    folder.HasChildren = hasChildren;
    view_.FolderChanged(folder);
}

void TFolderTree::Load(TFolder& folder) {
    if (folder.Loaded) return;
    // Marked before reading, so a second call, such as the one from ChildNamed, returns at once.
    folder.Loaded = true;
    std::vector<std::string> names = SubfolderNames(folder.Path);
    for (const std::string& name : names)
        Add(&folder, NewFolder(JoinPath(folder.Path, name), name), folder.Children.size());
    // An empty listing takes away the arrow that NewFolder may have shown.
    if (folder.Children.empty()) SetHasChildren(folder, false);
}

void TFolderTree::Reload(TFolder& folder, bool deep) {
    if (!folder.Loaded) {
        // Root entries keep their arrow whatever their folder holds.
        if (!folder.RootEntry) SetHasChildren(folder, HasVisibleSubfolder(folder.Path));
        return;
    }
    std::vector<std::string> names = SubfolderNames(folder.Path);
    std::vector<std::string> listed;
    listed.reserve(names.size());
    for (const std::string& name : names)
        listed.push_back(JoinPath(folder.Path, name));
    auto isListed = [&](const TFolder& child) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const std::string& path) { return SamePath(child.Path, path); });
    };
    // Gone: what is no longer listed, but for the root's entries and hidden
    // folders reached by their path while they exist.
    for (std::size_t i = folder.Children.size(); i-- > 0;) {
        TFolder& child = *folder.Children[i];
        // Hidden folders added by ChildNamed are kept through IsFolder while they exist; the loop
        // runs backwards so that erasing index i leaves the children still to visit where they
        // are.
        if (isListed(child) || child.RootEntry || IsFolder(child.Path)) continue;
        // The view hears of the removal before the erase, while the node and everything below it
        // still exist.
        view_.FolderRemoved(child);
        folder.Children.erase(folder.Children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The order wanted: the listed folders, then the rest as they stand.
    std::vector<TFolder*> order;
    std::vector<std::size_t> newAt; // where folders not yet shown go
    for (std::size_t i = 0; i < listed.size(); ++i) {
        TFolder* child = ChildOf(folder, listed[i]);
        if (!child) {
            newAt.push_back(i);
            // A null in order marks a listed folder that has no node yet; newAt keeps its listing
            // index.
            order.push_back(nullptr);
            continue;
        }
        // Renamed in letter case alone (where names match in any case).
        if (child->Path != listed[i] && !child->RootEntry) {
            child->Path = listed[i];
            child->Label = names[i];
            view_.FolderChanged(*child);
        }
        order.push_back(child);
    }
    // Children that are not listed, such as root entries and hidden folders, go after the listed
    // ones in their current order.
    for (const auto& child : folder.Children)
        if (std::find(order.begin(), order.end(), child.get()) == order.end())
            order.push_back(child.get());
    // The folders that stay first take their places among each other...
    std::vector<TFolder*> kept;
    for (TFolder* child : order)
        if (child) kept.push_back(child);
    bool moved = false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        moved = moved || folder.Children[i].get() != kept[i];
    if (moved) {
        std::vector<std::unique_ptr<TFolder>> sorted;
        for (TFolder* child : kept) {
            auto owner = std::find_if(folder.Children.begin(), folder.Children.end(),
                                      [&](const auto& c) { return c.get() == child; });
            sorted.push_back(std::move(*owner));
        }
        folder.Children = std::move(sorted);
        view_.ChildrenReordered(folder);
    }
    // ... then the new ones come in where they stand.
    for (std::size_t i : newAt)
        Add(&folder, NewFolder(listed[i], names[i]), i);
    SetHasChildren(folder, !folder.Children.empty());
    if (!deep) return;
    // Every child is visited; a child not yet loaded only has its arrow refreshed.
    for (const auto& child : folder.Children)
        Reload(*child, true);
}

void TFolderTree::ReloadAll() {
    for (const auto& folder : top_)
        Reload(*folder, true);
}

TFolder* TFolderTree::ChildNamed(TFolder& folder, const std::string& name) {
    Load(folder);
    std::string path = JoinPath(folder.Path, name);
    if (TFolder* child = ChildOf(folder, path)) return child;
    // Made since the folder was read: read again, it stands in the listing's order.
    Reload(folder, false);
    if (TFolder* child = ChildOf(folder, path)) return child;
    // A hidden folder is not listed, but it can still be opened by its path.
    SetHasChildren(folder, true);
    return &Add(&folder, NewFolder(path, name), folder.Children.size());
}

TFolder* TFolderTree::Reach(const std::string& path) {
    TFolder* entry = nullptr;
    // The longest holding path wins; on equal length the entry added earlier stays, as the root
    // added by AddTop before its own entries does.
    for (TFolder* candidate : rootEntries_)
        if (Holds(candidate->Path, path) && (!entry || candidate->Path.size() > entry->Path.size()))
            entry = candidate;
    if (!entry) return nullptr;
    // Holds is true and the paths differ, so PathBelowFolder has a value here.
    std::string rest = SamePath(entry->Path, path) ? "" : *PathBelowFolder(path, entry->Path);
    TFolder* folder = entry;
    for (std::size_t start = 0; start < rest.size();) {
        std::size_t end = rest.find(kPathSeparator, start);
        if (end == std::string::npos) end = rest.size();
        // Empty pieces between doubled separators are skipped.
        if (end > start) folder = ChildNamed(*folder, rest.substr(start, end - start));
        start = end + 1;
    }
    return folder;
}

TFolder* TFolderTree::Existing(TFolder* folder) {
    // A folder without a parent is returned even when it is gone; null stays null.
    while (folder && folder->Parent && !IsFolder(folder->Path))
        folder = folder->Parent;
    return folder;
}

} // namespace kolbrant
