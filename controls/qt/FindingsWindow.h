#pragma once

#include "FindingsList.h"

#include <QWidget>

#include <memory>

class QTableView;

namespace kolbrant {

class TFindingsModel;
class TForm;

// The findings of a run in a window of their own, titled "Nálezy — N": one
// row a finding (its file, the line where an editor shows it, what is
// missing), sorted by a click on a column's head. Enter or a double click
// opens the row's file with the desktop's program; Ctrl+C copies the
// selected rows as kolbrant-scan --format=gnu lines; Esc hides the window
// as its close button does. The list is a view of
// the model's rows: a million findings scroll as a few do.
class TFindingsWindow : public QWidget {
public:
    explicit TFindingsWindow(TForm* owner);
    ~TFindingsWindow() override;

    // Shows these findings, raising the window.
    void ShowFindings(std::unique_ptr<TFindingsList> list);

    // The list shown, for tests.
    QTableView* View() const { return view_; }

private:
    void OpenRow(int row);
    void CopySelectedRows();

    QTableView* view_;
    TFindingsModel* model_;
};

} // namespace kolbrant
