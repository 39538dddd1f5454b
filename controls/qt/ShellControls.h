#pragma once

#include "FolderTree.h"
#include "Form.h"
#include "WidestName.h"

#include <QListView>
#include <QTreeWidget>

#include <exception>
#include <string>
#include <vector>

namespace kolbrant {

class TFileListModel;
class TShellListView;

// The folder tree. Linux has no shell namespace: the root stands in for the
// desktop and is the user's desktop folder (the XDG desktop directory, else
// the home folder); under it stand its subfolders, then the home folder and
// the file-system root "/", so that every folder can be reached. Folders only,
// hidden ones left out, loaded when a folder is first expanded, never watched.
class TShellTreeView : public QTreeWidget, private TFolderTreeView {
public:
    // Fills the tree and selects its root once all of the form's controls exist.
    explicit TShellTreeView(TForm* form);

    // The file list that follows the selected folder.
    void SetLinkedFileList(TShellListView* fileList) { fileList_ = fileList; }

    // The selected folder's absolute path as raw bytes; empty when none is selected.
    std::string Path() const;

    // Selects the folder with this absolute path, expanding the tree down to
    // it (TFolderTree::Reach). Raises ESettingPath when the text is not the
    // absolute path of an existing folder. An empty text leaves the
    // selection as it is.
    void SetPath(const std::string& path);

    // Reads the folders again, as F5 in the window does: every loaded folder's
    // subfolders (TFolderTree::Reload) and the selected folder's files. The
    // selection is kept; when its folder is gone, its nearest remaining
    // parent is selected. Either way this is a folder change.
    void Refresh();

    // Raised after each change of the selected folder, once the linked file
    // list shows the new folder's files; also when the selected folder is read
    // again (Refresh, or a click on the selected folder).
    TNotifyEvent OnChange;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void FolderAdded(TFolder& folder, std::size_t index) override;
    void FolderRemoved(TFolder& folder) override;
    void ChildrenReordered(TFolder& folder) override;
    void FolderChanged(TFolder& folder) override;
    void Fill();
    void CurrentFolderChanged();

    TShellListView* fileList_ = nullptr;
    QIcon folderIcon_;
    TFolderTree folders_{*this};
};

// The file list: the selected folder's visible regular files, in file-manager
// order, in columns as wide as the widest name (as a file manager's list view
// shows them); a name wider than the list is cut short with an ellipsis and
// shown whole in its tooltip. Read synchronously, so that its count and items
// are right when the tree's change event runs.
class TShellListView : public QListView {
public:
    explicit TShellListView(QWidget* parent);

    // Shows the files of this folder; a folder that cannot be read shows none,
    // and a greyed hint in the list's empty area says why.
    void ShowFolder(const std::string& folderPath);

    // The hint shown in the empty list; empty when the folder could be read.
    const QString& EmptyHint() const { return emptyHint_; }

    // Raises the error of a folder that could not be read ("Error setting
    // path" for one that is gone), so that no run calls it clean.
    void RaiseListingError() const {
        if (listingError_) std::rethrow_exception(listingError_);
    }

    int Count() const;

    // Full path (folder + "/" + name, raw bytes) of the item at this position.
    std::string ItemPath(int index) const;

    // Full paths of all items, in the order shown.
    std::vector<std::string> ItemPaths() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TNameWidth WidestOf(const std::vector<std::string>& names) const;

    TFileListModel* model_;
    QString emptyHint_;
    std::exception_ptr listingError_;
};

} // namespace kolbrant
