/*
 * Implements a folder tree and a file list on top of the Windows tree-view and list-view controls.
 * The tree mirrors `folders_`: `FolderAdded`, `FolderRemoved`, `ChildrenReordered` and
 * `FolderChanged` keep one tree item per `TFolder`, storing the item handle in `folder.Item` and
 * the folder pointer in the item's `lParam`. Each selection change goes to `CurrentFolderChanged`,
 * which hands the selected path to `fileList_` and then runs `OnChange`. The list is virtual
 * (`LVS_OWNERDATA`): it keeps the folder's names itself and supplies text, icons and type-ahead
 * matches only when the control asks for them. The tree is filled only after every control of the
 * form exists, and `SetPath` throws until it has been filled.
 */
#include "ShellControls.h"

#include "Application.h"
#include "Contrast.h"
#include "FolderListing.h"
#include "Form.h"
#include "Path.h"
#include "ShellFolders.h"
#include "WideText.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

namespace kolbrant {

namespace {

// Windows compares names without regard to case.
bool SameName(std::wstring_view a, std::wstring_view b) {
    // The lengths are passed explicitly, so the views need no terminating null; with the last
    // argument `TRUE`, "Docs" and "docs" compare equal.
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The path with every short (8.3) name in it in its long form, as the tree
// shows folders.
std::string LongPath(const std::string& path) {
    std::wstring wide = Wide(path);
    // When no long form comes back, for example for a path that does not exist, the path is
    // returned as given.
    std::optional<std::wstring> longPath = SystemText([&](wchar_t* buffer, DWORD size) {
        return ::GetLongPathNameW(wide.c_str(), buffer, size);
    });
    return longPath ? Utf8(*longPath) : path;
}

// A small icon's place in the system's image list (set in images, when
// asked): with attributes, that of any file or folder of this name and kind,
// found from the name alone (nothing is looked at); with none, the file's own.
int SmallIcon(const std::wstring& name, DWORD attributes, UINT flags = 0,
              HIMAGELIST* images = nullptr) {
    SHFILEINFOW info{};
    // With `SHGFI_SYSICONINDEX` the return value is the system image list's handle and
    // `info.iIcon` is the index within it.
    DWORD_PTR list = ::SHGetFileInfoW(name.c_str(), attributes, &info, sizeof info,
                                      (attributes ? SHGFI_USEFILEATTRIBUTES : 0) |
                                          SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    // `images` is set from the same call, so the list and the index always belong together.
    if (images) *images = reinterpret_cast<HIMAGELIST>(list);
    return info.iIcon;
}

} // namespace

void TShellTreeView::FontChanged() {
    TControl::FontChanged();
    TreeView_SetIndent(Handle(), Form()->Scale(19));
}

TShellTreeView::TShellTreeView(TForm* form)
    : TControl(form, WC_TREEVIEWW,
               WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
               WS_EX_CLIENTEDGE) {
    HIMAGELIST images = nullptr;
    // Only this call asks for the image list; the open-folder icon lives in the same system list.
    folderIcon_ = SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, 0, &images);
    openFolderIcon_ = SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_OPENICON);
    // The system's image list is shared: the tree never destroys it.
    TreeView_SetImageList(Handle(), images, TVSIL_NORMAL);
    // This sets the indent from the form's scale: 19 design pixels become 38 at 192 dots per inch.
    FontChanged();
    ::SetWindowSubclass(Handle(), ClickProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    // F5 reads the folders again, as in Explorer; nothing is watched.
    form->AddShortcut(VK_F5, [this] { Refresh(); });
    // `Fill` is deferred until every control exists, because its first selection shows the folder
    // in `fileList_`, which may be created after the tree.
    form->AfterControlsCreated([this] { Fill(); });
}

HTREEITEM TShellTreeView::ItemOf(const TFolder& folder) {
    // `folder.Item` holds the handle that `FolderAdded` got from `TreeView_InsertItem`.
    return static_cast<HTREEITEM>(folder.Item);
}

TFolder* TShellTreeView::FolderOf(HTREEITEM item) const {
    TVITEMW data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    // A null item, or one the control does not know, gives `nullptr`; otherwise `lParam` is the
    // folder pointer stored by `FolderAdded`.
    if (!item || !TreeView_GetItem(Handle(), &data)) return nullptr;
    return reinterpret_cast<TFolder*>(data.lParam);
}

void TShellTreeView::FolderAdded(TFolder& folder, std::size_t index) {
    const auto& siblings = folder.Parent ? folder.Parent->Children : folders_.Top();
    std::wstring text = Wide(folder.Label);
    TVINSERTSTRUCTW insert{};
    insert.hParent = folder.Parent ? ItemOf(*folder.Parent) : TVI_ROOT;
    // `index` is the folder's place among its siblings, so the sibling before it must already have
    // its item; index 2 is inserted after `siblings[1]`.
    insert.hInsertAfter = index == 0 ? TVI_FIRST : ItemOf(*siblings[index - 1]);
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = text.data();
    insert.item.iImage = folder.Icon >= 0 ? folder.Icon : folderIcon_;
    insert.item.iSelectedImage = folder.Icon >= 0 ? folder.Icon : openFolderIcon_;
    // An expand button shows before the children are read; they are loaded when the item expands.
    insert.item.cChildren = folder.HasChildren ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(&folder);
    folder.Item = TreeView_InsertItem(Handle(), &insert);
}

void TShellTreeView::FolderRemoved(TFolder& folder) {
    TreeView_DeleteItem(Handle(), ItemOf(folder));
}

// The sort hands over each item's data, its folder: ranked by its place
// among its parent's children.
void TShellTreeView::ChildrenReordered(TFolder& folder) {
    // Each child's pointer is mapped to its index, because the compare callback receives only the
    // items' `lParam` values, which are those pointers.
    std::unordered_map<LPARAM, std::size_t> place;
    for (std::size_t i = 0; i < folder.Children.size(); ++i)
        place[reinterpret_cast<LPARAM>(folder.Children[i].get())] = i;
    TVSORTCB sort{};
    sort.hParent = ItemOf(folder);
    sort.lParam = reinterpret_cast<LPARAM>(&place);
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM data) -> int {
        const auto& places =
            *reinterpret_cast<const std::unordered_map<LPARAM, std::size_t>*>(data);
        // `at` throws if an item under this parent has no matching entry in `Children`.
        std::size_t placeA = places.at(a), placeB = places.at(b);
        // The result is -1, 0 or 1; the comparison's bool converts to 0 or 1.
        return placeA < placeB ? -1 : placeA > placeB;
    };
    TreeView_SortChildrenCB(Handle(), &sort, FALSE);
}

// No expand button for a folder without subfolders, as Explorer shows it.
void TShellTreeView::FolderChanged(TFolder& folder) {
    std::wstring text = Wide(folder.Label);
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_CHILDREN;
    data.hItem = ItemOf(folder);
    data.pszText = text.data();
    data.cChildren = folder.HasChildren ? 1 : 0;
    TreeView_SetItem(Handle(), &data);
}

void TShellTreeView::Fill() {
    TShellRoot shell = ShellRoot();
    // The top folder is added and loaded first, then the shell's entries are added below it.
    TFolder& root = folders_.AddTop(shell.Root.Label, shell.Root.Path, shell.Root.Icon);
    folders_.Load(root);
    for (const TShellEntry& entry : shell.Entries)
        folders_.AddRootEntry(root, entry.Label, entry.Path, entry.Icon);
    HTREEITEM item = ItemOf(root);
    TreeView_Expand(Handle(), item, TVE_EXPAND);
    // Selecting raises `TVN_SELCHANGEDW`, which shows this folder in the list and runs `OnChange`.
    Select(item);
}

void TShellTreeView::Refresh() {
    {
        // One folder change at the end, not one for every step on the way.
        struct TQuiet {
            // The destructor clears the flag even when `ReloadAll` throws, so the tree never stays
            // silenced.
            bool& Flag;
            ~TQuiet() { Flag = false; }
        } quiet{quiet_ = true};
        // The selection is set again from the folder that `TFolderTree::Existing` gives for the
        // current one, before the reload.
        if (TFolder* current = TFolderTree::Existing(FolderOf(Selected())))
            Select(ItemOf(*current));
        folders_.ReloadAll();
        if (HTREEITEM selected = Selected()) TreeView_EnsureVisible(Handle(), selected);
    }
    // This runs after the scope has closed, so it runs once with `quiet_` back to false, even when
    // the selection did not change.
    CurrentFolderChanged();
}

std::string TShellTreeView::Path() const {
    TFolder* folder = FolderOf(Selected());
    return folder ? folder->Path : std::string();
}

void TShellTreeView::SetPath(const std::string& text) {
    if (text.empty()) return;
    // Relative text, text that does not normalise, and a call before `Fill` (no top folder yet)
    // all throw `ESettingPath` with the text as given.
    std::optional<std::string> path = IsAbsolutePath(text) ? NormalFolderPath(text) : std::nullopt;
    if (!path || folders_.Top().empty()) throw ESettingPath(text);
    // The long form is used so that short 8.3 names match the folders as the tree holds them.
    path = LongPath(*path);
    TFolder* folder = folders_.Reach(*path);
    // When the path cannot be reached, its shell top is added under the first top folder, and the
    // path is looked up again.
    if (std::optional<TShellEntry> top = folder ? std::nullopt : ShellTopOf(*path)) {
        folders_.AddRootEntry(*folders_.Top().front(), top->Label, top->Path, top->Icon);
        folder = folders_.Reach(*path);
    }
    if (!folder) throw ESettingPath(text);
    // Expanding each ancestor raises `TVN_ITEMEXPANDINGW`, which loads that folder's children.
    for (TFolder* above = folder->Parent; above; above = above->Parent)
        TreeView_Expand(Handle(), ItemOf(*above), TVE_EXPAND);
    HTREEITEM item = ItemOf(*folder);
    Select(item);
    TreeView_EnsureVisible(Handle(), item);
    // Towards the middle, so that the folders around it show too.
    HTREEITEM first = item;
    // The walk goes up by half the visible rows: with 20 rows visible, up to 10 items above; fewer
    // near the top of the tree.
    for (int above = TreeView_GetVisibleCount(Handle()) / 2; above > 0; --above) {
        HTREEITEM previous = TreeView_GetPrevVisible(Handle(), first);
        if (!previous) break;
        first = previous;
    }
    TreeView_SelectSetFirstVisible(Handle(), first);
}

void TShellTreeView::Select(HTREEITEM item) {
    TreeView_SelectItem(Handle(), item);
}

void TShellTreeView::CurrentFolderChanged() {
    // The list may be absent; with nothing selected, it is given an empty path.
    if (fileList_) fileList_->ShowFolder(Path());
    // The handler runs through the application, as the form's events do.
    Application->CallHandler(OnChange);
}

LRESULT TShellTreeView::Notify(const NMHDR* header) {
    switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        // Children are loaded only when an item expands, not when it collapses; returning `FALSE`
        // lets the expansion go ahead.
        if (change->action & TVE_EXPAND)
            if (TFolder* folder = FolderOf(change->itemNew.hItem)) folders_.Load(*folder);
        return FALSE;
    }
    case TVN_SELCHANGEDW:
        // `Refresh` sets `quiet_` so that its intermediate selections do not each reach the list.
        if (!quiet_) CurrentFolderChanged();
        return 0;
    case NM_CUSTOMDRAW: {
        // The selected folder stays plain to see without the focus: the
        // system's colour for that can be all but the tree's background.
        auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(header));
        // Asking for item notifications is what makes the `CDDS_ITEMPREPAINT` stage arrive.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        // Only the selected item, and only while the tree lacks the focus, gets custom colours.
        if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || ::GetFocus() == Handle() ||
            reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec) != Selected())
            return CDRF_DODEFAULT;
        auto rgb = [](COLORREF colour) {
            return TRgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        };
        COLORREF back = TreeView_GetBkColor(Handle());
        // A value of -1 means the tree uses the system window colour, so that colour stands in as
        // the background.
        TRgb background =
            rgb(back == static_cast<COLORREF>(-1) ? ::GetSysColor(COLOR_WINDOW) : back);
        TRgb selection = rgb(::GetSysColor(COLOR_HIGHLIGHT));
        TRgb seen = SeenSelectionColor(selection, rgb(::GetSysColor(COLOR_WINDOWTEXT)), background);
        // When the highlight colour is kept, its system text colour goes with it; otherwise
        // `TextColorOn` picks a text colour for the substitute.
        TRgb text = seen == selection ? rgb(::GetSysColor(COLOR_HIGHLIGHTTEXT)) : TextColorOn(seen);
        draw->clrTextBk = RGB(seen.Red, seen.Green, seen.Blue);
        draw->clrText = RGB(text.Red, text.Green, text.Blue);
        return CDRF_DODEFAULT;
    }
    case NM_RCLICK: {
        // A right click selects the folder under the mouse.
        TVHITTESTINFO hit{};
        ::GetCursorPos(&hit.pt);
        ::ScreenToClient(Handle(), &hit.pt);
        if (TreeView_HitTest(Handle(), &hit) && (hit.flags & TVHT_ONITEM)) Select(hit.hItem);
        // Returning `TRUE` marks the right click as handled.
        return TRUE;
    }
    default: return 0;
    }
}

// A click on the folder already selected reads it again.
LRESULT CALLBACK TShellTreeView::ClickProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // The subclass with id 1 is removed on the window's last message, which still passes on to the
    // default handling below.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, ClickProcedure, 1);
    if (message != WM_LBUTTONDOWN) return ::DefSubclassProc(window, message, wParam, lParam);
    auto* tree = reinterpret_cast<TShellTreeView*>(data);
    // The selection is read before the default handling, which may move it to the clicked item.
    HTREEITEM before = tree->Selected();
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TreeView_HitTest(window, &hit);
    LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    // Only a click on the item itself (`TVHT_ONITEM`) that was selected before and still is
    // afterwards reads that folder again.
    if (before && hit.hItem == before && (hit.flags & TVHT_ONITEM) && tree->Selected() == before)
        tree->CurrentFolderChanged();
    return result;
}

TShellListView::TShellListView(TForm* form)
    : TControl(form, WC_LISTVIEWW,
               WS_TABSTOP | LVS_LIST | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
               WS_EX_CLIENTEDGE) {
    HIMAGELIST images = nullptr;
    // Only the image list handle is wanted here; `LVS_SHAREIMAGELISTS` keeps the list view from
    // destroying the shared system list.
    SmallIcon(L"file", FILE_ATTRIBUTE_NORMAL, 0, &images);
    ListView_SetImageList(Handle(), images, LVSIL_SMALL);
    // A name cut short shows whole in a tooltip over it.
    ListView_SetExtendedListViewStyle(Handle(), LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
    ::SetWindowSubclass(Handle(), HintProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TShellListView::ShowFolder(const std::string& folderPath) {
    // `names_` keeps the UTF-8 names, and `shownNames_` gets wide copies in the same order for
    // display, measuring and type-ahead.
    names_ = FolderFileNames(folderPath, emptyHint_, listingError_);
    folder_ = folderPath;
    shownNames_.clear();
    shownNames_.reserve(names_.size());
    for (const std::string& name : names_)
        shownNames_.push_back(Wide(name));
    // -1 marks an icon not yet looked up; `IconOf` fills it when the row is first drawn.
    icons_.assign(names_.size(), -1);
    // Index -1 applies to every item, so no stale selection or focus carries into the new folder.
    ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // In owner-data mode the control stores only this count and asks for each row's contents.
    ListView_SetItemCountEx(Handle(), static_cast<int>(names_.size()), 0);
    if (!names_.empty()) ListView_EnsureVisible(Handle(), 0, FALSE);
    // The names are measured first, because `FitColumns` uses the widest of them.
    MeasureNames();
    FitColumns();
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TShellListView::MeasureNames() {
    HDC context = ::GetDC(Handle());
    HGDIOBJ old = ::SelectObject(context, Form()->Font());
    // The widths of the first 0x800 code units are fetched in one call; any other letter is
    // estimated at the font's widest character.
    constexpr int kCachedLetters = 0x800;
    std::vector<int> letterWidth(kCachedLetters, 0);
    if (!::GetCharWidth32W(context, 0, kCachedLetters - 1, letterWidth.data()))
        letterWidth.assign(kCachedLetters, 0);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(context, &metrics);
    // `WidestName` receives the count, each row's name, a per-letter estimate and an exact
    // measurer; its `Row` and `Width` are read by `FitColumns`.
    widest_ = WidestName(
        shownNames_.size(),
        [&](std::size_t row) -> const std::wstring& { return shownNames_[row]; },
        [&](wchar_t letter) {
            return letter < kCachedLetters ? letterWidth[letter] : metrics.tmMaxCharWidth;
        },
        [&](int row) {
            SIZE size{};
            const std::wstring& name = shownNames_[static_cast<std::size_t>(row)];
            ::GetTextExtentPoint32W(context, name.c_str(), static_cast<int>(name.size()), &size);
            return static_cast<int>(size.cx);
        });
    ::SelectObject(context, old);
    ::ReleaseDC(Handle(), context);
}

// Every column as wide as the widest name with its icon and margins, no
// wider than the list.
void TShellListView::FitColumns() {
    // A negative row leaves the column as it is, as when the folder shows no names.
    if (widest_.Row < 0) return;
    RECT client{};
    ::GetClientRect(Handle(), &client);
    int width = widest_.Width + ::GetSystemMetrics(SM_CXSMICON) + Form()->Scale(16);
    // Example at 96 dots per inch: a 200-pixel name plus a 16-pixel icon plus 16 gives 232; a
    // 150-pixel list caps that at 148, and the result is never below 1.
    width = std::min(width, std::max(static_cast<int>(client.right) - 2, 1));
    // The width is set only when it differs, sparing a redraw.
    if (ListView_GetColumnWidth(Handle(), 0) != width) ListView_SetColumnWidth(Handle(), 0, width);
}

void TShellListView::FontChanged() {
    TControl::FontChanged();
    MeasureNames();
    FitColumns();
}

// The shell's icon for a file's type, found once for each type; programs,
// icons and shortcuts carry their own.
int TShellListView::IconOf(int index) {
    // The map is static, so every list shares it for the program's life; it is keyed by the
    // lowercased extension including its dot.
    static std::unordered_map<std::wstring, int> iconOfType;
    int& icon = icons_[static_cast<std::size_t>(index)];
    if (icon >= 0) return icon;
    const std::wstring& name = shownNames_[static_cast<std::size_t>(index)];
    std::size_t dot = name.rfind(L'.');
    // "a.b.txt" gives ".txt"; a name without a dot gives "", and all such names share one entry.
    std::wstring type = dot == std::wstring::npos ? L"" : name.substr(dot);
    ::CharLowerBuffW(type.data(), static_cast<DWORD>(type.size()));
    // These types are looked up by the file's full path without `SHGFI_USEFILEATTRIBUTES`, so the
    // file itself supplies the icon; the result is cached per row, not per type.
    if (type == L".exe" || type == L".ico" || type == L".lnk" || type == L".cur")
        return icon = SmallIcon(Wide(ItemPath(index)), 0);
    auto known = iconOfType.find(type);
    if (known != iconOfType.end()) return icon = known->second;
    // With `FILE_ATTRIBUTE_NORMAL` the icon is found from the name alone, then cached for both the
    // type and the row.
    return icon = iconOfType[type] = SmallIcon(name, FILE_ATTRIBUTE_NORMAL);
}

LRESULT TShellListView::Notify(const NMHDR* header) {
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        auto* display = const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(header));
        LVITEMW& item = display->item;
        // Rows outside the current count are left untouched.
        if (item.iItem < 0 || item.iItem >= Count()) return 0;
        if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0) {
            const std::wstring& name = shownNames_[static_cast<std::size_t>(item.iItem)];
            // A long name is cut to fit with its terminator: with `cchTextMax` 5, "report.txt"
            // becomes "repo".
            std::size_t length = std::min<std::size_t>(name.size(), item.cchTextMax - 1);
            std::copy_n(name.c_str(), length, item.pszText);
            item.pszText[length] = L'\0';
        }
        if (item.mask & LVIF_IMAGE) item.iImage = IconOf(item.iItem);
        return 0;
    }
    case LVN_ODFINDITEMW: {
        // Typing a name's beginning goes to it, as in Explorer.
        const auto* find = reinterpret_cast<const NMLVFINDITEMW*>(header);
        UINT flags = find->lvfi.flags;
        // -1 tells the control that nothing matched; only string searches are answered.
        if (!(flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz) return -1;
        std::wstring_view wanted = find->lvfi.psz;
        bool prefix = flags & LVFI_PARTIAL;
        int count = Count();
        // A start outside the list falls back to row 0.
        int start = find->iStart >= 0 && find->iStart < count ? find->iStart : 0;
        // Without wrap the search runs from `start` to the end; with wrap it visits every row
        // once, so with 10 rows and start 7 the order is 7, 8, 9, 0 through 6.
        int steps = (flags & LVFI_WRAP) ? count : count - start;
        for (int step = 0; step < steps; ++step) {
            int index = (start + step) % count;
            std::wstring_view name = shownNames_[static_cast<std::size_t>(index)];
            // Both the prefix match and the whole-name match ignore case.
            if (prefix ? name.size() >= wanted.size() &&
                             SameName(name.substr(0, wanted.size()), wanted)
                       : SameName(name, wanted))
                return index;
        }
        return -1;
    }
    default: return 0;
    }
}

// The list keeps its columns fitted as it is resized, and shows in its empty
// area why an unreadable folder shows no files.
LRESULT CALLBACK TShellListView::HintProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* list = reinterpret_cast<TShellListView*>(data);
    // The default handling runs first, so the hint is drawn over the list's own painting once that
    // is done.
    LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SIZE) list->FitColumns();
    // The hint shows only when there are no names and a hint was given.
    if (message == WM_PAINT && list->names_.empty() && !list->emptyHint_.empty()) {
        HDC context = ::GetDC(window);
        HGDIOBJ old = ::SelectObject(context, list->Form()->Font());
        auto rgb = [](COLORREF colour) {
            return TRgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        };
        TRgb quiet =
            QuietTextColor(rgb(::GetSysColor(COLOR_WINDOWTEXT)), rgb(::GetSysColor(COLOR_WINDOW)));
        ::SetTextColor(context, RGB(quiet.Red, quiet.Green, quiet.Blue));
        ::SetBkMode(context, TRANSPARENT);
        RECT area{};
        ::GetClientRect(window, &area);
        ::InflateRect(&area, -6, -4);
        std::wstring hint = Wide(list->emptyHint_);
        ::DrawTextW(context, hint.c_str(), -1, &area,
                    DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(context, old);
        ::ReleaseDC(window, context);
    }
    // The subclass is removed only after the message has been handled.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, HintProcedure, 1);
    return result;
}

std::string TShellListView::ItemPath(int index) const {
    // `at` throws for an index outside the names.
    return JoinPath(folder_, names_.at(static_cast<std::size_t>(index)));
}

std::vector<std::string> TShellListView::ItemPaths() const {
    std::vector<std::string> paths;
    paths.reserve(names_.size());
    // The paths come in list order, one for every name.
    for (const std::string& name : names_)
        paths.push_back(JoinPath(folder_, name));
    return paths;
}

} // namespace kolbrant
