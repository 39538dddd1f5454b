/*
 * Shows a findings list in a window of its own, as a table. TFindingsModel owns the TFindingsList
 * and answers every row, column, header and sort query from it. TFindingsWindow builds the view,
 * hands each new list to the model through ShowFindings, and turns activation and Ctrl+C into
 * calls on the application object. Those calls go through Application->CallHandler, so their
 * errors reach the error box. A sort reorders the list itself, between layout signals.
 */
#include "FindingsWindow.h"

#include "Application.h"
#include "Form.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kolbrant {

class TFindingsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The list is replaced between the reset signals, so the view stops reading the old list
    // before the assignment frees it.
    void Show(std::unique_ptr<TFindingsList> list) {
        beginResetModel();
        list_ = std::move(list);
        endResetModel();
    }
    const TFindingsList* List() const { return list_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a valid parent has no rows, and a model with no list yet is empty.
        return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->Count());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!list_ || !index.isValid()) return {};
        // Line numbers stand right, as numbers in a column do.
        if (role == Qt::TextAlignmentRole && index.column() == TFindingsList::kLineColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // Only the display role gets text; every other role falls back to the view's defaults.
        if (role != Qt::DisplayRole) return {};
        auto row = static_cast<std::size_t>(index.row());
        switch (index.column()) {
        case TFindingsList::kFileColumn: return QFile::decodeName(list_->FileName(row).c_str());
        case TFindingsList::kLineColumn: {
            std::int64_t line = list_->Line(row);
            // A line of zero or less is not known and shows as "?"; a positive one stays a number.
            return line > 0 ? QVariant::fromValue(line) : QVariant(QStringLiteral("?"));
        }
        // The remaining column shows what is missing, as UTF-8 text.
        default: return QString::fromStdString(list_->MissingText(row));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kHeads[] = {"Soubor", "Řádek", "Chybí"};
        return section >= 0 && section < 3 ? QString::fromUtf8(kHeads[section]) : QVariant();
    }

    // A column of -1 leaves the reports' order.
    void sort(int column, Qt::SortOrder order) override {
        if (!list_ || column < 0 || column > 2) return;
        emit layoutAboutToBeChanged();
        list_->SortBy(static_cast<TFindingsList::TColumn>(column), order == Qt::AscendingOrder);
        emit layoutChanged();
    }

private:
    std::unique_ptr<TFindingsList> list_;
};

TFindingsWindow::TFindingsWindow(TForm* owner)
    : QWidget(owner, Qt::Window), view_(new QTableView(this)), model_(new TFindingsModel(this)) {
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setAccessibleName(QStringLiteral("Nálezy"));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Rows of one height: the view lays out a million without measuring them.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed mode needs a height: the font's height plus 6 pixels of room.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(TFindingsList::kFileColumn, 360);
    view_->setColumnWidth(TFindingsList::kLineColumn, 80);
    // With no column marked, setSortingEnabled's sort gets -1 and leaves the list in its own
    // order.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { OpenRow(index.row()); });
    auto* copy = new QShortcut(QKeySequence::Copy, view_);
    // Ctrl+C acts only while the table has the focus.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { CopySelectedRows(); });
    // The window has a parent, so a close only hides it; it and its model stay for the next
    // ShowFindings.
    auto* hide = new QShortcut(Qt::Key_Escape, this);
    connect(hide, &QShortcut::activated, this, &QWidget::close);
}

TFindingsWindow::~TFindingsWindow() = default;

void TFindingsWindow::ShowFindings(std::unique_ptr<TFindingsList> list) {
    // The count is read before the list is moved into the model.
    setWindowTitle(QStringLiteral("Nálezy — %1").arg(list->Count()));
    // Each new list opens unsorted, with no column marked.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    model_->Show(std::move(list));
    show();
    raise();
    activateWindow();
    view_->setFocus();
    // The first row becomes current, so the arrow keys and Enter act at once; an empty list leaves
    // none.
    if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0, 0));
}

void TFindingsWindow::OpenRow(int row) {
    // The row is the model's, after any sort; only existing rows are activated, so the list is
    // set.
    std::string path = model_->List()->FilePath(static_cast<std::size_t>(row));
    Application->CallHandler([&] { Application->OpenDocument(path); });
}

void TFindingsWindow::CopySelectedRows() {
    // The selection holds one index per selected row, in the order the rows were picked; sorting
    // by row copies them in the table's order.
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& index : rows)
        text += model_->List()->GnuLine(static_cast<std::size_t>(index.row())) + "\n";
    // With nothing selected nothing is copied. Otherwise the raw bytes are decoded as local file
    // names and passed on as UTF-8.
    if (!text.empty())
        Application->CallHandler(
            [&] { Application->CopyText(QFile::decodeName(text.c_str()).toStdString()); });
}

} // namespace kolbrant
