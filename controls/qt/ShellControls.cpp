#include "ShellControls.h"

#include "Application.h"
#include "Contrast.h"
#include "FolderListing.h"
#include "Path.h"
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

namespace kolbrant {

namespace {

constexpr int kFolderRole = Qt::UserRole;

QString DisplayName(const std::string& bytes) {
    return QFile::decodeName(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

TFolder* FolderOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<TFolder*>(item->data(0, kFolderRole).value<quintptr>())
                : nullptr;
}

// A folder's item: in its parent's order of children when sorted.
class TFolderItem : public QTreeWidgetItem {
public:
    bool operator<(const QTreeWidgetItem& other) const override {
        const TFolder* folder = FolderOf(this);
        const TFolder* otherFolder = FolderOf(&other);
        const auto& siblings = folder->Parent->Children;
        auto place = [&](const TFolder* f) {
            return std::find_if(siblings.begin(), siblings.end(),
                                [&](const auto& s) { return s.get() == f; }) -
                   siblings.begin();
        };
        return place(folder) < place(otherFolder);
    }
};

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
            [this](QTreeWidgetItem* item) { folders_.Load(*FolderOf(item)); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { CurrentFolderChanged(); });
    // F5 reads the folders again, as in a file manager; nothing is watched.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), form);
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { Refresh(); });
    form->AfterControlsCreated([this] { Fill(); });
}

void TShellTreeView::FolderAdded(TFolder& folder, std::size_t index) {
    auto* item = new TFolderItem();
    item->setText(0, DisplayName(folder.Label));
    item->setToolTip(0, DisplayName(folder.Path));
    item->setIcon(0, folderIcon_);
    item->setData(0, kFolderRole, QVariant::fromValue(reinterpret_cast<quintptr>(&folder)));
    folder.Item = item;
    FolderChanged(folder);
    if (folder.Parent)
        static_cast<QTreeWidgetItem*>(folder.Parent->Item)
            ->insertChild(static_cast<int>(index), item);
    else
        insertTopLevelItem(static_cast<int>(index), item);
}

void TShellTreeView::FolderRemoved(TFolder& folder) {
    delete static_cast<QTreeWidgetItem*>(folder.Item);
}

void TShellTreeView::ChildrenReordered(TFolder& folder) {
    static_cast<QTreeWidgetItem*>(folder.Item)->sortChildren(0, Qt::AscendingOrder);
}

// No expand arrow for a folder without subfolders, as file managers show it.
void TShellTreeView::FolderChanged(TFolder& folder) {
    auto* item = static_cast<QTreeWidgetItem*>(folder.Item);
    item->setText(0, DisplayName(folder.Label));
    item->setChildIndicatorPolicy(folder.HasChildren
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TShellTreeView::Fill() {
    TShellRoot shell = ShellRoot();
    TFolder& root = folders_.AddTop(shell.Root.Label, shell.Root.Path);
    folders_.Load(root);
    for (const TShellEntry& entry : shell.Entries)
        folders_.AddRootEntry(root, entry.Label, entry.Path);
    auto* item = static_cast<QTreeWidgetItem*>(root.Item);
    setCurrentItem(item);
    item->setExpanded(true);
}

void TShellTreeView::Refresh() {
    {
        // One folder change at the end, not one for every step on the way.
        QSignalBlocker blocker(this);
        if (TFolder* current = TFolderTree::Existing(FolderOf(currentItem())))
            setCurrentItem(static_cast<QTreeWidgetItem*>(current->Item));
        folders_.ReloadAll();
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

std::string TShellTreeView::Path() const {
    TFolder* folder = FolderOf(currentItem());
    return folder ? folder->Path : std::string();
}

void TShellTreeView::SetPath(const std::string& text) {
    if (text.empty()) return;
    std::optional<std::string> path = IsAbsolutePath(text) ? NormalFolderPath(text) : std::nullopt;
    TFolder* folder = path ? folders_.Reach(*path) : nullptr;
    if (!folder) throw ESettingPath(text);
    for (TFolder* above = folder->Parent; above; above = above->Parent)
        static_cast<QTreeWidgetItem*>(above->Item)->setExpanded(true);
    auto* item = static_cast<QTreeWidgetItem*>(folder->Item);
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
