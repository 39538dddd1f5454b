#include "ShellControls.h"

#include "Application.h"
#include "Contrast.h"
#include "FolderListing.h"
#include "ShellFolders.h"

#include <QAbstractListModel>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace kolbrant {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLoadedRole = Qt::UserRole + 1;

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
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

// The XDG desktop directory from user-dirs.dirs, read as bytes so that a
// folder name that is not UTF-8 survives; the home folder when there is none.
std::string DesktopFolder(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs", std::ios::binary);
    std::string desktop = home + "/Desktop";
    const std::string key = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size(), line.rfind('"') - key.size());
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') desktop = value;
    }
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    return IsFolder(desktop) ? desktop : home;
}

// Whether folder is path itself or a folder above it; "/" holds everything.
bool Holds(const std::string& folder, const std::string& path) {
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string ItemPath(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toByteArray().toStdString();
}

// The selection of a view without the focus is drawn as with it: the folder
// just scanned stays plain to see (a style's inactive colour can be all but
// the background's).
void KeepSelectionSeenWithoutFocus(QAbstractItemView* view) {
    QPalette colours = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    view->setPalette(colours);
}

} // namespace

// The model behind the file list: names as bytes, decoded only when shown.
class TFileListModel : public QAbstractListModel {
public:
    TFileListModel(QObject* parent, QIcon fileIcon)
        : QAbstractListModel(parent), fileIcon_(std::move(fileIcon)) {}

    void Show(std::string folder, std::vector<std::string> names, TNameWidth widest) {
        beginResetModel();
        folder_ = std::move(folder);
        names_ = std::move(names);
        widest_ = widest;
        endResetModel();
    }

    // The widest name on the screen: its row (-1 for an empty list) and the
    // width its column must give it.
    const TNameWidth& Widest() const { return widest_; }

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
    TNameWidth widest_;
};

namespace {

// A text broken into lines no wider than width, anywhere (a name has no
// words to break at), for a tooltip: one line would run off the screen.
QString WrappedLines(const QString& text, const QFontMetrics& metrics, int width) {
    QString wrapped;
    int lineWidth = 0;
    for (QChar letter : text) {
        int advance = metrics.horizontalAdvance(letter);
        if (lineWidth > 0 && lineWidth + advance > width) {
            wrapped += '\n';
            lineWidth = 0;
        }
        wrapped += letter;
        lineWidth += advance;
    }
    return wrapped;
}

// Half the width of the screen the view is on.
int TooltipWidth(const QWidget* view) {
    const QScreen* screen = view->screen();
    return std::max(200, (screen ? screen->availableGeometry().width() : 800) / 2);
}

// Gives every item of the list the size of the widest one, no wider than the
// list itself, so that the columns of the list show every name whole up to the
// list's width; the view asks for that size once per layout. A name cut short
// shows whole in its tooltip.
class TFileNameDelegate : public QStyledItemDelegate {
public:
    TFileNameDelegate(QListView* list, const TFileListModel* model)
        : QStyledItemDelegate(list), list_(list), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TNameWidth& widest = model_->Widest();
        if (widest.Row < 0) return QStyledItemDelegate::sizeHint(option, index);
        QModelIndex sample = model_->index(widest.Row);
        QSize size = QStyledItemDelegate::sizeHint(option, sample);
        int sampleWidth = option.fontMetrics.horizontalAdvance(sample.data().toString());
        size.rwidth() += std::max(0, widest.Width - sampleWidth);
        size.setWidth(std::min(size.width(), std::max(list_->viewport()->width() - 2, 1)));
        return size;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        if (QStyledItemDelegate::sizeHint(option, index).width() > option.rect.width())
            QToolTip::showText(event->globalPos(),
                               WrappedLines(index.data(Qt::DisplayRole).toString(),
                                            option.fontMetrics, TooltipWidth(view)),
                               view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }

private:
    QListView* list_;
    const TFileListModel* model_;
};

} // namespace

TShellTreeView::TShellTreeView(TForm* form)
    : QTreeWidget(form), folderIcon_(style()->standardIcon(QStyle::SP_DirIcon)) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(19);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // A deep folder wider than the tree can be scrolled to sideways; the
    // column is as wide as the tree at least (viewportEvent), so that a
    // selection spans the row.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    KeepSelectionSeenWithoutFocus(this);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { LoadChildren(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { CurrentFolderChanged(); });
    // F5 reads the folders again, as in a file manager; nothing is watched.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), form);
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { Refresh(); });
    form->AfterControlsCreated([this] { Fill(); });
}

QTreeWidgetItem* TShellTreeView::NewFolder(const QString& text, const std::string& path) const {
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    item->setToolTip(0, DisplayName(path));
    item->setIcon(0, folderIcon_);
    item->setData(0, kPathRole, ToBytes(path));
    // No expand arrow for a folder without subfolders, as file managers show it.
    item->setChildIndicatorPolicy(HasVisibleSubfolder(path)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

QTreeWidgetItem* TShellTreeView::AddFolder(QTreeWidgetItem* parent, const QString& text,
                                           const std::string& path) {
    QTreeWidgetItem* item = NewFolder(text, path);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void TShellTreeView::Fill() {
    std::string home = HomeFolder();
    std::string desktop = DesktopFolder(home);
    QTreeWidgetItem* root =
        AddFolder(nullptr, desktop == home ? "Domovská složka" : "Plocha", desktop);
    rootEntries_ = {{root, desktop}};
    LoadChildren(root);
    // Where the home folder is the root itself, it is not shown again under it.
    if (desktop != home) rootEntries_.emplace_back(AddFolder(root, "Domovská složka", home), home);
    rootEntries_.emplace_back(AddFolder(root, "Systém souborů (/)", "/"), "/");
    setCurrentItem(root);
    root->setExpanded(true);
}

void TShellTreeView::LoadChildren(QTreeWidgetItem* item) {
    if (item->data(0, kLoadedRole).toBool()) return;
    item->setData(0, kLoadedRole, true);
    std::string path = ItemPath(item);
    std::vector<std::string> names = SubfolderNames(path);
    for (const std::string& name : names)
        AddFolder(item, DisplayName(name), JoinPath(path, name));
    if (names.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TShellTreeView::IsRootEntry(const QTreeWidgetItem* item) const {
    return std::any_of(rootEntries_.begin(), rootEntries_.end(),
                       [item](const auto& entry) { return entry.first == item; });
}

// Brings a loaded folder's children up to date in place, so that the folders
// that stay keep their items, their loaded subtrees and whether they are open.
// Besides the listed folders a folder holds the root's entries and hidden
// folders opened by their path; those stay while they exist.
void TShellTreeView::ReloadChildren(QTreeWidgetItem* item, bool deep) {
    if (!item->data(0, kLoadedRole).toBool()) {
        item->setChildIndicatorPolicy(HasVisibleSubfolder(ItemPath(item))
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        return;
    }
    std::string path = ItemPath(item);
    std::vector<std::string> listed;
    for (const std::string& name : SubfolderNames(path))
        listed.push_back(JoinPath(path, name));
    std::unordered_set<std::string> wanted(listed.begin(), listed.end());
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        std::string childPath = ItemPath(child);
        if (wanted.count(childPath) == 0 && !IsRootEntry(child) && !IsFolder(childPath))
            delete child;
    }
    // The listed folders come first, in the listing's order; the rest follow.
    for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
        const std::string& childPath = listed[static_cast<std::size_t>(row)];
        QByteArray key = ToBytes(childPath);
        int at = row;
        while (at < item->childCount() && item->child(at)->data(0, kPathRole).toByteArray() != key)
            ++at;
        bool found = at < item->childCount();
        if (found && at == row) continue;
        QTreeWidgetItem* child =
            found ? item->takeChild(at)
                  : NewFolder(DisplayName(childPath.substr(childPath.rfind('/') + 1)), childPath);
        item->insertChild(row, child);
    }
    item->setChildIndicatorPolicy(item->childCount() == 0
                                      ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                      : QTreeWidgetItem::ShowIndicator);
    if (!deep) return;
    for (int i = 0; i < item->childCount(); ++i)
        ReloadChildren(item->child(i));
}

void TShellTreeView::Refresh() {
    {
        // One folder change at the end, not one for every step on the way.
        QSignalBlocker blocker(this);
        QTreeWidgetItem* current = currentItem();
        while (current && current->parent() && !IsFolder(ItemPath(current)))
            current = current->parent();
        if (current) setCurrentItem(current);
        for (int i = 0; i < topLevelItemCount(); ++i)
            ReloadChildren(topLevelItem(i));
        // Folders added above the selection must not push it out of view.
        if (QTreeWidgetItem* selected = currentItem()) scrollToItem(selected);
    }
    CurrentFolderChanged();
}

bool TShellTreeView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) header()->setMinimumSectionSize(viewport()->width());
    return QTreeWidget::viewportEvent(event);
}

// A click on the folder already selected reads it again.
void TShellTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* before = currentItem();
    bool onSelected = before && event->button() == Qt::LeftButton &&
                      visualItemRect(before).contains(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
    if (onSelected && currentItem() == before) CurrentFolderChanged();
}

QTreeWidgetItem* TShellTreeView::ChildNamed(QTreeWidgetItem* item, const std::string& name) {
    LoadChildren(item);
    std::string path = JoinPath(ItemPath(item), name);
    QByteArray key = ToBytes(path);
    auto find = [&]() -> QTreeWidgetItem* {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->data(0, kPathRole).toByteArray() == key) return item->child(i);
        return nullptr;
    };
    if (QTreeWidgetItem* child = find()) return child;
    // Made since the folder was read: read again, it stands in the listing's order.
    ReloadChildren(item, false);
    if (QTreeWidgetItem* child = find()) return child;
    // A hidden folder is not listed, but it can still be opened by its path.
    return AddFolder(item, DisplayName(name), path);
}

std::string TShellTreeView::Path() const {
    QTreeWidgetItem* item = currentItem();
    return item ? ItemPath(item) : std::string();
}

void TShellTreeView::SetPath(const std::string& text) {
    if (text.empty()) return;
    std::optional<std::string> path = IsAbsolutePath(text) ? NormalFolderPath(text) : std::nullopt;
    if (!path || rootEntries_.empty()) throw ESettingPath(text);
    // The deepest root entry that holds the folder; the root itself wins a tie.
    const std::pair<QTreeWidgetItem*, std::string>* entry = nullptr;
    for (const auto& candidate : rootEntries_)
        if (Holds(candidate.second, *path) &&
            (!entry || candidate.second.size() > entry->second.size()))
            entry = &candidate;
    QTreeWidgetItem* item = entry->first;
    std::size_t start = entry->second == "/" ? 1 : entry->second.size() + 1;
    while (start < path->size()) {
        std::size_t end = path->find('/', start);
        if (end == std::string::npos) end = path->size();
        item->setExpanded(true);
        item = ChildNamed(item, path->substr(start, end - start));
        start = end + 1;
    }
    setCurrentItem(item);
    // Towards the middle, so that the folders around it show too.
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void TShellTreeView::CurrentFolderChanged() {
    if (fileList_) fileList_->ShowFolder(Path());
    Application->CallHandler(OnChange);
}

TShellListView::TShellListView(QWidget* parent)
    : QListView(parent),
      model_(new TFileListModel(this, style()->standardIcon(QStyle::SP_FileIcon))) {
    setModel(model_);
    setItemDelegate(new TFileNameDelegate(this, model_));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionSeenWithoutFocus(this);
}

void TShellListView::ShowFolder(const std::string& folderPath) {
    std::string hint;
    std::vector<std::string> names = FolderFileNames(folderPath, hint, listingError_);
    emptyHint_ = QString::fromStdString(hint);
    TNameWidth widest = WidestOf(names);
    model_->Show(folderPath, std::move(names), widest);
}

TNameWidth TShellListView::WidestOf(const std::vector<std::string>& names) const {
    constexpr char16_t kCachedLetters = 0x800;
    QFontMetrics metrics(font());
    std::vector<int> letterWidth(kCachedLetters, -1);
    return WidestName(
        names.size(), [&](std::size_t row) { return DisplayName(names[row]); },
        [&](QChar letter) {
            char16_t code = letter.unicode();
            if (code >= kCachedLetters) return metrics.maxWidth();
            int& cached = letterWidth[code];
            if (cached < 0) cached = metrics.horizontalAdvance(letter);
            return cached;
        },
        [&](int row) { return metrics.horizontalAdvance(DisplayName(names[row])); });
}

void TShellListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (emptyHint_.isEmpty() || Count() > 0) return;
    QPainter painter(viewport());
    auto rgb = [](const QColor& colour) {
        return TRgb{colour.red(), colour.green(), colour.blue()};
    };
    TRgb quiet =
        QuietTextColor(rgb(palette().color(QPalette::Text)), rgb(palette().color(QPalette::Base)));
    painter.setPen(QColor(quiet.Red, quiet.Green, quiet.Blue));
    painter.drawText(viewport()->rect().adjusted(6, 4, -6, -4),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyHint_);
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
