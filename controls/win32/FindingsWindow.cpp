/*
 * Builds and runs the findings window: a top-level window owned by the main form, whose client
 * area holds one owner-data list view. The constructor registers the class, creates the window
 * with this as the create parameter so WindowProcedure can bind it at WM_NCCREATE, adds the scaled
 * columns, places the window inside the owner's monitor work area and lays out the list once.
 * ShowFindings takes ownership of a TFindingsList and gives the view only its row count; the view
 * then asks for each cell it paints through WM_NOTIFY and FillCell, which answers from cell_.
 * Sorting, opening and copying all act on list_, while sortColumn_ and ascending_ drive the sort
 * arrow in the header.
 */
#include "FindingsWindow.h"

#include "Application.h"
#include "Control.h"
#include "Form.h"
#include "Layout.h"

namespace kolbrant {

namespace {

const wchar_t kFindingsClass[] = L"KolbrantFindings";
constexpr DWORD kFindingsStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

struct TColumnHead {
    const wchar_t* Text;
    int Width; // in design pixels; the last column fills the rest
    int Format;
};
// The index of each entry is also the list view's subitem and the TFindingsList column: SortBy
// casts a clicked index straight to TFindingsList::TColumn.
const TColumnHead kColumns[] = {
    {L"Soubor", 360, LVCFMT_LEFT},
    {L"Řádek", 80, LVCFMT_RIGHT},
    {L"Chybí", 280, LVCFMT_LEFT},
};
// Must equal the number of entries in kColumns; the column loops and the autosize of the last
// column in WM_SIZE depend on it.
constexpr int kColumnCount = 3;

} // namespace

TFindingsWindow::TFindingsWindow(TForm* owner) : owner_(owner) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    OwnWindowClass(kFindingsClass, WindowProcedure, true);
    // The owner's handle as the parent makes this an owned top-level window, kept above the owner
    // and destroyed with it.
    handle_ = ::CreateWindowExW(0, kFindingsClass, L"", kFindingsStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, owner->Scale(760), owner->Scale(420),
                                owner->Handle(), nullptr, instance, this);
    // LVS_OWNERDATA keeps no rows in the view, only a count; every text is asked for through
    // LVN_GETDISPINFOW.
    view_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                  LVS_SHOWSELALWAYS,
                              0, 0, 0, 0, handle_, nullptr, instance, nullptr);
    ::SendMessageW(view_, WM_SETFONT, reinterpret_cast<WPARAM>(owner->Font()), FALSE);
    ListView_SetExtendedListViewStyle(view_,
                                      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    for (int i = 0; i < kColumnCount; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = kColumns[i].Format;
        column.cx = owner->Scale(kColumns[i].Width);
        // The cast only meets the structure's type; the view reads the text when the column is
        // inserted.
        column.pszText = const_cast<wchar_t*>(kColumns[i].Text);
        column.iSubItem = i;
        ListView_InsertColumn(view_, i, &column);
    }
    // Over the main window, a little lower and to the right of its corner,
    // and inside its monitor's work area.
    RECT ownerRect{};
    ::GetWindowRect(owner->Handle(), &ownerRect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // When the monitor cannot be found, the window keeps the position the system chose for
    // CW_USEDEFAULT.
    if (::GetMonitorInfoW(::MonitorFromWindow(owner->Handle(), MONITOR_DEFAULTTONEAREST),
                          &monitor)) {
        const RECT& area = monitor.rcWork;
        TBounds placed =
            FittedBounds({ownerRect.left + owner->Scale(40), ownerRect.top + owner->Scale(40),
                          owner->Scale(760), owner->Scale(420)},
                         {area.left, area.top, area.right - area.left, area.bottom - area.top});
        ::SetWindowPos(handle_, nullptr, placed.Left, placed.Top, placed.Width, placed.Height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // What screen readers name the list by.
    ::SetWindowTextW(view_, L"Nálezy");
    RECT client{};
    ::GetClientRect(handle_, &client);
    // The WM_SIZE sent while the window was being created came before view_ existed and was
    // skipped, so the layout is run once here with the current client size.
    HandleMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

TFindingsWindow::~TFindingsWindow() {
    // Clearing the user data first keeps WindowProcedure from passing the destroy messages to this
    // object while it is being destroyed; handle_ is already null if the owner's destruction took
    // the window.
    if (handle_) {
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

void TFindingsWindow::ShowFindings(std::unique_ptr<TFindingsList> list) {
    list_ = std::move(list);
    // A new list comes in the reports' order, so no column is marked as sorted.
    sortColumn_ = -1;
    ascending_ = true;
    ShowSortMark();
    ::SetWindowTextW(handle_, (L"Nálezy — " + std::to_wstring(list_->Count())).c_str());
    // Index -1 applies the state to every row, so the old selection and focus are dropped before
    // the count changes.
    ListView_SetItemState(view_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Only the count reaches the view; each row's text is fetched in FillCell when the row is
    // painted.
    ListView_SetItemCountEx(view_, static_cast<int>(list_->Count()), 0);
    if (list_->Count() > 0) {
        ListView_SetItemState(view_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(view_, 0, FALSE);
    }
    ::InvalidateRect(view_, nullptr, TRUE);
    ::ShowWindow(handle_, ::IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(handle_);
    ::SetFocus(view_);
}

LRESULT CALLBACK TFindingsWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    // WM_NCCREATE is the first message that carries the create parameters; handle_ is set here
    // because HandleMessage passes it to DefWindowProcW for the messages of creation, before
    // CreateWindowExW has returned.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TFindingsWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TFindingsWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and any after the binding
    // is cleared go to the default procedure.
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Gone with its owner, the main window.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // With both handles null, the destructor and Visible see that the window is gone, and
        // WM_SIZE and WM_SETFOCUS leave the view alone.
        self->handle_ = nullptr;
        self->view_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TFindingsWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED || !view_) return 0;
        ::MoveWindow(view_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        // LVSCW_AUTOSIZE_USEHEADER on the last column stretches it over the width the other
        // columns leave.
        ListView_SetColumnWidth(view_, kColumnCount - 1, LVSCW_AUTOSIZE_USEHEADER);
        return 0;
    case WM_SETFOCUS:
        if (view_) ::SetFocus(view_);
        return 0;
    case WM_NOTIFY: return Notify(reinterpret_cast<const NMHDR*>(lParam));
    // The window takes the rectangle the system suggests for the new DPI; the WM_SIZE this move
    // causes resizes the view.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    // Closing only hides, so the object and its window stay for the next ShowFindings.
    case WM_CLOSE: Hide(); return 0;
    default: break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT TFindingsWindow::Notify(const NMHDR* header) {
    // Notifications from other windows, and any that come before the first ShowFindings, are
    // ignored, since every case below reads list_.
    if (header->hwndFrom != view_ || !list_) return 0;
    switch (header->code) {
    case LVN_GETDISPINFOW:
        // The const is cast away because the view reads its answer from this same structure.
        FillCell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
        return 0;
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem); return 0;
    case NM_DBLCLK: {
        int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
        if (row >= 0) OpenRow(row);
        return 0;
    }
    case NM_RETURN: {
        int row = ListView_GetNextItem(view_, -1, LVNI_FOCUSED);
        if (row >= 0) OpenRow(row);
        return 0;
    }
    case LVN_KEYDOWN: {
        WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
        // A negative key state means Control was down when this key message was posted.
        bool control = ::GetKeyState(VK_CONTROL) < 0;
        if (key == 'C' && control) CopySelectedRows();
        // Index -1 selects every row at once, with no need to visit them in an owner-data view.
        if (key == 'A' && control) ListView_SetItemState(view_, -1, LVIS_SELECTED, LVIS_SELECTED);
        if (key == VK_ESCAPE) Hide();
        return 0;
    }
    default: return 0;
    }
}

void TFindingsWindow::FillCell(NMLVDISPINFOW& info) {
    // Requests for other fields, or for a row outside the list, get no text.
    if (!(info.item.mask & LVIF_TEXT) || info.item.iItem < 0 ||
        static_cast<std::size_t>(info.item.iItem) >= list_->Count())
        return;
    auto row = static_cast<std::size_t>(info.item.iItem);
    switch (info.item.iSubItem) {
    case TFindingsList::kFileColumn: cell_ = Wide(list_->FileName(row)); break;
    case TFindingsList::kLineColumn: {
        std::int64_t line = list_->Line(row);
        cell_ = line > 0 ? std::to_wstring(line) : L"?";
        break;
    }
    // Any other subitem, which with three columns can only be the third, shows the missing text.
    default: cell_ = Wide(list_->MissingText(row)); break;
    }
    // The view gives a buffer or takes the text where it lies; ours lives
    // until the next cell is asked for.
    info.item.pszText = cell_.data();
}

void TFindingsWindow::SortBy(int column) {
    if (column < 0 || column >= kColumnCount) return;
    // Clicking the sorted column flips the direction and any other column starts ascending: column
    // 1 clicked twice sorts ascending, then descending, and a click on column 0 then sorts it
    // ascending.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    list_->SortBy(static_cast<TFindingsList::TColumn>(column), ascending_);
    ShowSortMark();
    // The rows now hold other findings: the selection goes to the first.
    ListView_SetItemState(view_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (list_->Count() > 0) {
        ListView_SetItemState(view_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(view_, 0, FALSE);
    }
    ::InvalidateRect(view_, nullptr, TRUE);
}

void TFindingsWindow::ShowSortMark() {
    // The arrows belong to the header control; each format is read back so that only the two sort
    // flags change and the column's alignment stays.
    HWND head = ListView_GetHeader(view_);
    for (int i = 0; i < kColumnCount; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(head, i, &item)) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == sortColumn_) item.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(head, i, &item);
    }
}

void TFindingsWindow::OpenRow(int row) {
    // The view's row index is also the list's index in its current sorted order, so the file is
    // the one on the row the user chose.
    std::string path = list_->FilePath(static_cast<std::size_t>(row));
    Application->CallHandler([&] { Application->OpenDocument(path); });
}

// One line a row, as Windows programs paste them: ended by CR LF.
void TFindingsWindow::CopySelectedRows() {
    std::string text;
    // Searching from -1 finds the first selected row, and each later call the next one after row,
    // until -1; the rows come in the view's order.
    for (int row = ListView_GetNextItem(view_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(view_, row, LVNI_SELECTED))
        text += list_->GnuLine(static_cast<std::size_t>(row)) + "\r\n";
    // With no row selected, nothing is copied.
    if (!text.empty()) Application->CallHandler([&] { Application->CopyText(text); });
}

void TFindingsWindow::Hide() {
    ::ShowWindow(handle_, SW_HIDE);
    // The keys go back to the main window.
    if (owner_->Handle()) ::SetActiveWindow(owner_->Handle());
}

} // namespace kolbrant
