#pragma once

#include "Form.h"

#include <QListView>
#include <QTreeWidget>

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
class TShellTreeView : public QTreeWidget {
public:
    // Fills the tree and selects its root once all of the form's controls exist.
    explicit TShellTreeView(TForm* form);

    // The file list that follows the selected folder.
    void SetLinkedFileList(TShellListView* fileList) { fileList_ = fileList; }

    // The selected folder's absolute path as raw bytes; empty when none is selected.
    std::string Path() const;

    // Selects the folder with this absolute path, expanding the tree down to
    // it through the deepest root entry that holds it. Raises ESettingPath
    // when the text is not the absolute path of an existing folder. An empty
    // text leaves the selection as it is.
    void SetPath(const std::string& path);

    // Raised after each change of the selected folder, once the linked file
    // list shows the new folder's files.
    TNotifyEvent OnChange;

private:
    void Fill();
    QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& text,
                               const std::string& path);
    void LoadChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const std::string& name);
    void CurrentFolderChanged();

    TShellListView* fileList_ = nullptr;
    std::vector<std::pair<QTreeWidgetItem*, std::string>> rootEntries_;
    QIcon folderIcon_;
};

// The file list: the selected folder's visible regular files, in file-manager
// order, in columns. Read synchronously, so that its count and items are
// right when the tree's change event runs.
class TShellListView : public QListView {
public:
    explicit TShellListView(QWidget* parent);

    // Shows the files of this folder; a folder that cannot be read shows none.
    void ShowFolder(const std::string& folderPath);

    int Count() const;

    // Full path (folder + "/" + name, raw bytes) of the item at this position.
    std::string ItemPath(int index) const;

    // Full paths of all items, in the order shown.
    std::vector<std::string> ItemPaths() const;

private:
    TFileListModel* model_;
};

} // namespace kolbrant
