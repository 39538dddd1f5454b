#pragma once

#include "FindingsList.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

namespace kolbrant {

class TForm;

// The findings of a run in a window of their own, titled "Nálezy — N" and
// owned by the main window (above it, minimised with it): one row a finding
// (its file, the line where an editor shows it, what is missing), sorted by
// a click on a column's head, a second click the other way. Enter or a
// double click opens the row's file with the desktop's program; Ctrl+C
// copies the selected rows as kolbrant-scan --format=gnu lines; Esc and the
// close button hide the window. The list is a virtual list view that asks
// for the rows it paints: a million findings scroll as a few do.
class TFindingsWindow {
public:
    explicit TFindingsWindow(TForm* owner);
    TFindingsWindow(const TFindingsWindow&) = delete;
    TFindingsWindow& operator=(const TFindingsWindow&) = delete;
    ~TFindingsWindow();

    // Shows these findings, raising the window and focusing the first row.
    void ShowFindings(std::unique_ptr<TFindingsList> list);

    HWND Handle() const { return handle_; }
    // The list view, for tests.
    HWND View() const { return view_; }
    bool Visible() const { return handle_ && ::IsWindowVisible(handle_); }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Notify(const NMHDR* header);
    void FillCell(NMLVDISPINFOW& info);
    void SortBy(int column);
    void ShowSortMark();
    void OpenRow(int row);
    void CopySelectedRows();
    void Hide();

    TForm* owner_;
    HWND handle_ = nullptr;
    HWND view_ = nullptr;
    std::unique_ptr<TFindingsList> list_;
    int sortColumn_ = -1; // -1: the reports' order
    bool ascending_ = true;
    std::wstring cell_; // the text of the cell last asked for, kept while the view reads it
};

} // namespace kolbrant
