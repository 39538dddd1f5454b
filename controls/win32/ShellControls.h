#pragma once

#include "Control.h"
#include "WidestName.h"

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kolbrant {

class TShellListView;

// The folder tree: the desktop as its root (named as the shell names it,
// "Plocha" on a Czech system), under it the desktop's folders, then the
// user's own folder and the drives, so that every folder can be reached.
// Folders only, hidden ones left out, with the shell's small icons, loaded
// when a folder is first opened, never watched.
class TShellTreeView : public TControl {
public:
    // Fills the tree and selects its root once all of the form's controls exist.
    explicit TShellTreeView(TForm* form);

    // The file list that follows the selected folder.
    void SetLinkedFileList(TShellListView* fileList) { fileList_ = fileList; }

    // The selected folder's absolute path (UTF-8); empty when none is selected.
    std::string Path() const;

    // Selects the folder with this absolute path, opening the tree down to it
    // through the deepest root entry that holds it. Raises ESettingPath when
    // the text is not the absolute path of an existing folder. An empty text
    // leaves the selection as it is.
    void SetPath(const std::string& path);

    // Reads the folders again, as F5 in the window does: every loaded
    // folder's subfolders (new ones added, gone ones removed, opened ones
    // kept open) and the selected folder's files. The selection is kept;
    // when its folder is gone, its nearest remaining parent is selected.
    // Either way this is a folder change.
    void Refresh();

    // Raised after each change of the selected folder, once the linked file
    // list shows the new folder's files; also when the selected folder is read
    // again (Refresh, or a click on the selected folder).
    TNotifyEvent OnChange;

    LRESULT Notify(const NMHDR* header) override;
    void FontChanged() override;

private:
    struct TFolder;

    static LRESULT CALLBACK ClickProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR data);
    void Fill();
    HTREEITEM AddFolder(HTREEITEM parent, const std::wstring& text, const std::string& path,
                        int icon = -1, HTREEITEM after = TVI_LAST);
    TFolder* FolderOf(HTREEITEM item) const;
    void LoadChildren(HTREEITEM item);
    // deep: also every loaded folder below it.
    void ReloadChildren(HTREEITEM item, bool deep = true);
    void SortChildren(HTREEITEM item, std::unordered_map<HTREEITEM, LPARAM>& rank);
    void SetHasChildren(HTREEITEM item, bool hasChildren);
    bool IsRootEntry(HTREEITEM item) const;
    HTREEITEM ChildNamed(HTREEITEM item, const std::string& name);
    HTREEITEM Selected() const { return TreeView_GetSelection(Handle()); }
    void Select(HTREEITEM item);
    void CurrentFolderChanged();

    TShellListView* fileList_ = nullptr;
    std::vector<std::pair<HTREEITEM, std::string>> rootEntries_;
    int folderIcon_ = 0, openFolderIcon_ = 0;
    bool quiet_ = false; // no folder change while the tree is refreshed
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
