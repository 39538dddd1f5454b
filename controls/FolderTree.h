#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kolbrant {

// One folder of the folder tree.
struct TFolder {
    std::string Path;  // as the platform names it
    std::string Label; // what the tree shows: the name, or a root entry's own label
    TFolder* Parent = nullptr;
    std::vector<std::unique_ptr<TFolder>> Children;
    bool Loaded = false;      // its subfolders were read
    bool RootEntry = false;   // one of the root's own entries (the home folder, a drive)
    bool HasChildren = false; // whether it shows the arrow that opens it
    int Icon = -1;            // the widget's icon for it, -1 for the plain folder's
    void* Item = nullptr;     // the widget's item that shows it
};

// What the widget that shows a folder tree is told, to keep up with it.
class TFolderTreeView {
public:
    virtual ~TFolderTreeView() = default;

    // A folder now stands at this place among its parent's children (among
    // the top-level ones without a parent); its item is to be made.
    virtual void FolderAdded(TFolder& folder, std::size_t index) = 0;
    // A folder goes, with all below it, once this returns.
    virtual void FolderRemoved(TFolder& folder) = 0;
    // A folder's children stand in another order now.
    virtual void ChildrenReordered(TFolder& folder) = 0;
    // A folder's HasChildren, or its Label (a folder renamed in letter case
    // alone, where names match in any case), changed.
    virtual void FolderChanged(TFolder& folder) = 0;
};

// The folder tree without its widget: which folders it holds, how a path is
// reached through it, how a folder's children are brought up to date after
// it is read again. Folders are loaded when first opened or reached, never
// watched. The tree owns its folders; the view shows them.
class TFolderTree {
public:
    explicit TFolderTree(TFolderTreeView& view) : view_(view) {}
    TFolderTree(const TFolderTree&) = delete;
    TFolderTree& operator=(const TFolderTree&) = delete;

    // A top-level folder (the root, which stands for the desktop).
    TFolder& AddTop(const std::string& label, const std::string& path, int icon = -1);

    // One of the root's own entries (the home folder, a drive), after what it
    // holds; shown with an arrow, never asked whether it has subfolders (a
    // drive's may be out of reach), and kept whether listed or not.
    TFolder& AddRootEntry(TFolder& root, const std::string& label, const std::string& path,
                          int icon = -1);

    // Reads a folder's subfolders, once: the listing's folders, in its order.
    void Load(TFolder& folder);

    // Reads a folder's subfolders again: those gone go, new ones come, all
    // in the listing's order, followed by the root's entries and hidden
    // folders reached by their path, which stay while they exist; folders
    // that stay keep their items and what was read below them. deep: also
    // every loaded folder below it. A folder not yet loaded is only asked
    // again whether it has subfolders.
    void Reload(TFolder& folder, bool deep = true);

    // Reload of every top-level folder.
    void ReloadAll();

    // The folder of an absolute path, reached through the deepest root entry
    // that holds it (the root itself wins a tie), each folder on the way
    // loaded; a folder made since its parent was read takes its place in the
    // listing's order, a hidden one is added last. Null when no root entry
    // holds the path.
    TFolder* Reach(const std::string& path);

    // The folder itself while it exists, else its nearest parent that does;
    // a top-level folder stays.
    static TFolder* Existing(TFolder* folder);

    const std::vector<std::unique_ptr<TFolder>>& Top() const { return top_; }

private:
    TFolder& Add(TFolder* parent, std::unique_ptr<TFolder> folder, std::size_t index);
    std::unique_ptr<TFolder> NewFolder(const std::string& path, const std::string& name) const;
    TFolder* ChildNamed(TFolder& folder, const std::string& name);
    void SetHasChildren(TFolder& folder, bool hasChildren);

    TFolderTreeView& view_;
    std::vector<std::unique_ptr<TFolder>> top_;
    std::vector<TFolder*> rootEntries_; // the top-level ones and the root's own entries
};

} // namespace kolbrant
