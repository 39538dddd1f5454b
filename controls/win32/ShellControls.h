#pragma once

#include "Control.h"
#include "FolderTree.h"
#include "WidestName.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace kolbrant {

class TShellListView;

// The folder tree: the desktop as its root (named as the shell names it,
// "Plocha" on a Czech system), under it the desktop's folders, then the
// user's own folder and the drives, so that every folder can be reached.
// Folders only, hidden ones left out, with the shell's small icons, loaded
// when a folder is first opened, never watched.
class TShellTreeView : public TControl, private TFolderTreeView {
public:
    // Fills the tree and selects its root once all of the form's controls exist.
    explicit TShellTreeView(TForm* form);

    // The file list that follows the selected folder.
    void SetLinkedFileList(TShellListView* fileList) { fileList_ = fileList; }

    // The selected folder's absolute path (UTF-8); empty when none is selected.
    std::string Path() const;

    // Selects the folder with this absolute path, opening the tree down to it
    // (TFolderTree::Reach; a share or a drive the tree lacks is added under
    // the root first). Raises ESettingPath when the text is not the absolute
    // path of an existing folder. An empty text leaves the selection as it is.
    void SetPath(const std::string& path);

    // Reads the folders again, as F5 in the window does: every loaded
    // folder's subfolders (TFolderTree::Reload) and the selected folder's
    // files. The selection is kept; when its folder is gone, its nearest
    // remaining parent is selected. Either way this is a folder change.
    void Refresh();

    // Raised after each change of the selected folder, once the linked file
    // list shows the new folder's files; also when the selected folder is read
    // again (Refresh, or a click on the selected folder).
    TNotifyEvent OnChange;

    LRESULT Notify(const NMHDR* header) override;
    void FontChanged() override;

private:
    static LRESULT CALLBACK ClickProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR data);
    void FolderAdded(TFolder& folder, std::size_t index) override;
    void FolderRemoved(TFolder& folder) override;
    void ChildrenReordered(TFolder& folder) override;
    void FolderChanged(TFolder& folder) override;
    static HTREEITEM ItemOf(const TFolder& folder);
    TFolder* FolderOf(HTREEITEM item) const;
    void Fill();
    HTREEITEM Selected() const { return TreeView_GetSelection(Handle()); }
    void Select(HTREEITEM item);
    void CurrentFolderChanged();

    TShellListView* fileList_ = nullptr;
    int folderIcon_ = 0, openFolderIcon_ = 0;
    bool quiet_ = false; // no folder change while the tree is refreshed
    TFolderTree folders_{*this};
};

// The file list: the selected folder's visible files, in Explorer's order,
// with the shell's icons, in columns as wide as the widest name; a name wider
// than the list is cut short and shown whole in its tooltip. Read
// synchronously, so that its count and items are right when the tree's change
// event runs.
class TShellListView : public TControl {
public:
    explicit TShellListView(TForm* form);

    // Shows the files of this folder; a folder that cannot be read shows none,
    // and a greyed hint in the list's empty area says why.
    void ShowFolder(const std::string& folderPath);

    // The hint shown in the empty list (UTF-8); empty when the folder could be read.
    const std::string& EmptyHint() const { return emptyHint_; }

    // Raises the error of a folder that could not be read ("Error setting
    // path" for one that is gone), so that no run calls it clean.
    void RaiseListingError() const {
        if (listingError_) std::rethrow_exception(listingError_);
    }

    int Count() const { return static_cast<int>(names_.size()); }

    // Full path (folder + "\\" + name, UTF-8) of the item at this position.
    std::string ItemPath(int index) const;

    // Full paths of all items, in the order shown.
    std::vector<std::string> ItemPaths() const;

    LRESULT Notify(const NMHDR* header) override;
    void FontChanged() override;

private:
    static LRESULT CALLBACK HintProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);
    int IconOf(int index);
    void MeasureNames();
    void FitColumns();

    std::string folder_;
    std::vector<std::string> names_;
    std::vector<std::wstring> shownNames_;
    std::vector<int> icons_; // -1 until asked for
    TNameWidth widest_;
    std::string emptyHint_;
    std::exception_ptr listingError_;
};

} // namespace kolbrant
