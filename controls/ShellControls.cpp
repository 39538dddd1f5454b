/*
 * Provides a POSIX folder tree and file list on Qt widgets. TShellTreeView keeps each folder's
 * path as raw bytes in its item's kPathRole data and reads subfolders only when an item is
 * expanded or reached. When its current item changes, it tells fileList_ to show that folder and
 * then runs OnChange. TShellListView shows a folder's files through TFileListModel, which holds
 * names as bytes and decodes them only for display. SetPath walks from the deepest root entry down
 * to a folder, loading and expanding each folder on the way.
 */
#include "ShellControls.h"

#include "Application.h"
#include "FolderListing.h"
#include "IoError.h"

#include <QAbstractListModel>
#include <QFile>
#include <QHeaderView>
#include <QStyle>

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolbrant {

namespace {

// Item data: the folder's path bytes, and whether its subfolders were read.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLoadedRole = Qt::UserRole + 1;

// Decodes bytes the way Qt decodes local file names.
QString DisplayName(const std::string& bytes) {
    return QFile::decodeName(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QByteArray ToBytes(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeFolder() {
    // HOME counts only when it is absolute; after it come the user's passwd entry and then "/".
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

// The XDG desktop directory from user-dirs.dirs, read as bytes so that a
// folder name that is not UTF-8 survives; the home folder when there is none.
std::string DesktopFolder(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is absolute, as with HOME.
    std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs", std::ios::binary);
    std::string desktop = home + "/Desktop";
    const std::string key = "XDG_DESKTOP_DIR=\"";
    // A later matching line replaces an earlier one.
    for (std::string line; std::getline(dirs, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        // The value runs to the last quote: XDG_DESKTOP_DIR="$HOME/Desktop" gives $HOME/Desktop,
        // which becomes home + "/Desktop". With no closing quote, the last quote is the opening
        // one, the length wraps to npos, and the rest of the line is taken.
        std::string value = line.substr(key.size(), line.rfind('"') - key.size());
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') desktop = value;
    }
    // Trailing slashes go, but "/" itself stays.
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    return IsFolder(desktop) ? desktop : home;
}

// Whether folder is path itself or a folder above it; "/" holds everything.
bool Holds(const std::string& folder, const std::string& path) {
    // Compares bytes, and the prefix must end at a "/", so "/home/a" holds "/home/a/b" but not
    // "/home/ab".
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

// The model behind the file list: names as bytes, decoded only when shown.
class TFileListModel : public QAbstractListModel {
public:
    TFileListModel(QObject* parent, QIcon fileIcon)
        : QAbstractListModel(parent), fileIcon_(std::move(fileIcon)) {}

    // The reset around the swap makes attached views drop every old row.
    void Show(std::string folder, std::vector<std::string> names) {
        beginResetModel();
        folder_ = std::move(folder);
        names_ = std::move(names);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return DisplayName(names_[index.row()]);
        if (role == Qt::DecorationRole) return fileIcon_;
        return {};
    }

    std::string Path(int row) const { return JoinPath(folder_, names_.at(row)); }

private:
    QIcon fileIcon_;
    std::string folder_;
    std::vector<std::string> names_;
};

TShellTreeView::TShellTreeView(TForm* form)
    : QTreeWidget(form), folderIcon_(style()->standardIcon(QStyle::SP_DirIcon)) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(19);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // Subfolders are read when an item first opens.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { LoadChildren(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { CurrentFolderChanged(); });
    // Fill waits until the form's controls exist, so the current-item change it causes comes after
    // they are made.
    form->AfterControlsCreated([this] { Fill(); });
}

QTreeWidgetItem* TShellTreeView::AddFolder(QTreeWidgetItem* parent, const QString& text,
                                           const std::string& path) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setToolTip(0, DisplayName(path));
    item->setIcon(0, folderIcon_);
    item->setData(0, kPathRole, ToBytes(path));
    // Every new item shows an arrow until LoadChildren finds it has no subfolders.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TShellTreeView::Fill() {
    std::string home = HomeFolder();
    std::string desktop = DesktopFolder(home);
    QTreeWidgetItem* root =
        AddFolder(nullptr, desktop == home ? "Domovská složka" : "Plocha", desktop);
    rootEntries_ = {{root, desktop}};
    // The root is read before its two entries are added, so they follow its listed subfolders;
    // because the root is already marked as read, they are not listed again.
    LoadChildren(root);
    rootEntries_.emplace_back(AddFolder(root, "Domovská složka", home), home);
    rootEntries_.emplace_back(AddFolder(root, "Systém souborů (/)", "/"), "/");
    // Making the root current sends its path to the file list and runs OnChange.
    setCurrentItem(root);
    root->setExpanded(true);
}

void TShellTreeView::LoadChildren(QTreeWidgetItem* item) {
    if (item->data(0, kLoadedRole).toBool()) return;
    // Marked before reading, so an unreadable folder is not tried again.
    item->setData(0, kLoadedRole, true);
    std::string path = item->data(0, kPathRole).toByteArray().toStdString();
    std::vector<std::string> names;
    try {
        names = ListFolderNames(path, TEntryKind::Folders);
    } catch (const EInOutError&) {
        // A folder that cannot be read has no subfolders to show.
    }
    for (const std::string& name : names)
        AddFolder(item, DisplayName(name), JoinPath(path, name));
    if (names.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* TShellTreeView::ChildNamed(QTreeWidgetItem* item, const std::string& name) {
    LoadChildren(item);
    std::string path = JoinPath(item->data(0, kPathRole).toByteArray().toStdString(), name);
    QByteArray key = ToBytes(path);
    // Children match by the bytes of their full path.
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->data(0, kPathRole).toByteArray() == key) return item->child(i);
    // A hidden folder is not listed, but it can still be opened by its path.
    return AddFolder(item, DisplayName(name), path);
}

std::string TShellTreeView::Path() const {
    QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kPathRole).toByteArray().toStdString() : std::string();
}

void TShellTreeView::SetPath(const std::string& text) {
    if (text.empty()) return;
    // Only an absolute path is normalized; a relative one, or a call before Fill, throws
    // ESettingPath.
    std::optional<std::string> path = text[0] == '/' ? NormalFolderPath(text) : std::nullopt;
    if (!path || rootEntries_.empty()) throw ESettingPath(text);
    // The deepest root entry that holds the folder; the root itself wins a tie.
    const std::pair<QTreeWidgetItem*, std::string>* entry = nullptr;
    // Once Fill has run, the "/" entry holds every absolute path, so entry is set after this loop.
    for (const auto& candidate : rootEntries_)
        if (Holds(candidate.second, *path) &&
            (!entry || candidate.second.size() > entry->second.size()))
            entry = &candidate;
    QTreeWidgetItem* item = entry->first;
    // The first name begins after the entry's path and its slash; with entry "/home/u" and path
    // "/home/u/a/b", start is 8 and the names are "a" and then "b".
    std::size_t start = entry->second == "/" ? 1 : entry->second.size() + 1;
    while (start < path->size()) {
        std::size_t end = path->find('/', start);
        if (end == std::string::npos) end = path->size();
        // Expanding loads the item first through itemExpanded, so ChildNamed finds it already
        // read.
        item->setExpanded(true);
        item = ChildNamed(item, path->substr(start, end - start));
        start = end + 1;
    }
    setCurrentItem(item);
    scrollToItem(item);
}

void TShellTreeView::CurrentFolderChanged() {
    // The file list is updated before OnChange's handler runs.
    if (fileList_) fileList_->ShowFolder(Path());
    Application->CallHandler(OnChange);
}

TShellListView::TShellListView(QWidget* parent)
    : QListView(parent),
      model_(new TFileListModel(this, style()->standardIcon(QStyle::SP_FileIcon))) {
    setModel(model_);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    // Files run down in columns and wrap into a new column when one is full.
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible when the list has no focus.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

void TShellListView::ShowFolder(const std::string& folderPath) {
    std::vector<std::string> names;
    if (!folderPath.empty()) {
        try {
            names = ListFolderNames(folderPath, TEntryKind::Files);
        } catch (const EInOutError&) {
            // A folder that cannot be read shows no files.
        }
    }
    // The model is replaced even on failure, so a previous folder's files do not linger.
    model_->Show(folderPath, std::move(names));
}

int TShellListView::Count() const {
    return model_->rowCount();
}

std::string TShellListView::ItemPath(int index) const {
    return model_->Path(index);
}

std::vector<std::string> TShellListView::ItemPaths() const {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        paths.push_back(ItemPath(i));
    return paths;
}

} // namespace kolbrant
