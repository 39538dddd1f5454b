#include "ShellControls.h"

#include "Application.h"
#include "Contrast.h"
#include "FolderListing.h"
#include "Form.h"
#include "ShellFolders.h"
#include "WideText.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kolbrant {

namespace {

// Windows compares names without regard to case.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A path in one case, as SameName compares names: upper case, whatever the
// user's language.
std::wstring FoldedCase(const std::string& path) {
    std::wstring wide = Wide(path);
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                    static_cast<int>(wide.size()), wide.data(), static_cast<int>(wide.size()),
                    nullptr, nullptr, 0);
    return wide;
}

// Whether folder is path itself or a folder above it.
bool Holds(const std::string& folder, const std::string& path) {
    std::wstring wideFolder = Wide(folder), widePath = Wide(path);
    if (widePath.size() < wideFolder.size()) return false;
    if (!SameName(wideFolder, std::wstring_view(widePath).substr(0, wideFolder.size())))
        return false;
    return widePath.size() == wideFolder.size() || wideFolder.back() == L'\\' ||
           widePath[wideFolder.size()] == L'\\';
}

bool IsFolder(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) result = Utf8(path);
    ::CoTaskMemFree(path);
    return result;
}

struct TShellName {
    std::wstring Text;
    int Icon = -1;
};

// The shell's name and small icon of a folder: "Místní disk (C:)" for a drive.
TShellName ShellName(const std::string& path) {
    SHFILEINFOW info{};
    std::wstring wide = Wide(path);
    if (::SHGetFileInfoW(wide.c_str(), 0, &info, sizeof info,
                         SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON) &&
        info.szDisplayName[0])
        return {info.szDisplayName, info.iIcon};
    std::size_t slash = wide.find_last_of(L'\\', wide.size() > 1 ? wide.size() - 2 : 0);
    return {slash == std::wstring::npos ? wide : wide.substr(slash + 1), -1};
}

// The path with every short (8.3) name in it in its long form, as the tree
// shows folders.
std::string LongPath(const std::string& path) {
    std::wstring wide = Wide(path);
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
    DWORD_PTR list = ::SHGetFileInfoW(name.c_str(), attributes, &info, sizeof info,
                                      (attributes ? SHGFI_USEFILEATTRIBUTES : 0) |
                                          SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    if (images) *images = reinterpret_cast<HIMAGELIST>(list);
    return info.iIcon;
}

// A drive's name and icon from its letter and kind alone, without a look at it.
TShellName GenericDriveName(const std::string& path) {
    std::wstring wide = Wide(path);
    return {L"(" + wide.substr(0, 2) + L")", SmallIcon(wide, FILE_ATTRIBUTE_DIRECTORY)};
}

} // namespace

struct TShellTreeView::TFolder {
    std::string Path;
    bool Loaded = false;
};

void TShellTreeView::FontChanged() {
    TControl::FontChanged();
    TreeView_SetIndent(Handle(), Form()->Scale(19));
}

TShellTreeView::TShellTreeView(TForm* form)
    : TControl(form, WC_TREEVIEWW,
               WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
               WS_EX_CLIENTEDGE) {
    HIMAGELIST images = nullptr;
    folderIcon_ = SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, 0, &images);
    openFolderIcon_ = SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_OPENICON);
    // The system's image list is shared: the tree never destroys it.
    TreeView_SetImageList(Handle(), images, TVSIL_NORMAL);
    FontChanged();
    ::SetWindowSubclass(Handle(), ClickProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    // F5 reads the folders again, as in Explorer; nothing is watched.
    form->AddShortcut(VK_F5, [this] { Refresh(); });
    form->AfterControlsCreated([this] { Fill(); });
}

HTREEITEM TShellTreeView::AddFolder(HTREEITEM parent, const std::wstring& text,
                                    const std::string& path, int icon, HTREEITEM after) {
    std::wstring shown = text;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = shown.data();
    insert.item.iImage = icon >= 0 ? icon : folderIcon_;
    insert.item.iSelectedImage = icon >= 0 ? icon : openFolderIcon_;
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(new TFolder{path});
    return TreeView_InsertItem(Handle(), &insert);
}

TShellTreeView::TFolder* TShellTreeView::FolderOf(HTREEITEM item) const {
    TVITEMW data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    if (!item || !TreeView_GetItem(Handle(), &data)) return nullptr;
    return reinterpret_cast<TFolder*>(data.lParam);
}

void TShellTreeView::SetHasChildren(HTREEITEM item, bool hasChildren) {
    TVITEMW data{};
    data.mask = TVIF_CHILDREN;
    data.hItem = item;
    data.cChildren = hasChildren ? 1 : 0;
    TreeView_SetItem(Handle(), &data);
}

void TShellTreeView::Fill() {
    std::string desktop = KnownFolder(FOLDERID_Desktop);
    std::string profile = KnownFolder(FOLDERID_Profile);
    if (desktop.empty()) desktop = !profile.empty() ? profile : "C:\\";

    // The root is the shell's desktop: its name is the namespace's own.
    TShellName rootName = ShellName(desktop);
    PIDLIST_ABSOLUTE namespaceRoot = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &namespaceRoot))) {
        SHFILEINFOW info{};
        if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(namespaceRoot), 0, &info, sizeof info,
                             SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX |
                                 SHGFI_SMALLICON) &&
            info.szDisplayName[0])
            rootName = {info.szDisplayName, info.iIcon};
        ::CoTaskMemFree(namespaceRoot);
    }
    HTREEITEM root = AddFolder(TVI_ROOT, rootName.Text, desktop, rootName.Icon);
    rootEntries_ = {{root, desktop}};
    LoadChildren(root);
    // Where the user's folder is the desktop itself, it is not shown again under it.
    if (!profile.empty() && !SameName(Wide(profile), Wide(desktop))) {
        TShellName name = ShellName(profile);
        rootEntries_.emplace_back(AddFolder(root, name.Text, profile, name.Icon), profile);
    }
    std::wstring drives(::GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
    drives.resize(::GetLogicalDriveStringsW(static_cast<DWORD>(drives.size()), drives.data()));
    for (const wchar_t* drive = drives.c_str(); *drive; drive += wcslen(drive) + 1) {
        std::string path = Utf8(drive);
        // A removable or network drive is not asked for its name: an empty
        // card reader or a share out of reach would hold the start.
        UINT type = ::GetDriveTypeW(drive);
        bool slow = type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM;
        TShellName name = slow ? GenericDriveName(path) : ShellName(path);
        rootEntries_.emplace_back(AddFolder(root, name.Text, path, name.Icon), path);
    }
    TreeView_Expand(Handle(), root, TVE_EXPAND);
    Select(root);
}

void TShellTreeView::LoadChildren(HTREEITEM item) {
    TFolder* folder = FolderOf(item);
    if (!folder || folder->Loaded) return;
    folder->Loaded = true;
    std::string path = folder->Path;
    std::vector<std::string> names = SubfolderNames(path);
    // No expand button for a folder without subfolders, as Explorer shows it.
    for (const std::string& name : names) {
        std::string childPath = JoinPath(path, name);
        HTREEITEM child = AddFolder(item, Wide(name), childPath);
        if (!HasVisibleSubfolder(childPath)) SetHasChildren(child, false);
    }
    if (names.empty() && !TreeView_GetChild(Handle(), item)) SetHasChildren(item, false);
}

bool TShellTreeView::IsRootEntry(HTREEITEM item) const {
    return std::any_of(rootEntries_.begin(), rootEntries_.end(),
                       [item](const auto& entry) { return entry.first == item; });
}

// Brings a loaded folder's children up to date in place, so that the folders
// that stay keep their items, their loaded subtrees and whether they are open.
// Besides the listed folders a folder holds the root's entries and hidden
// folders opened by their path; those stay while they exist.
void TShellTreeView::ReloadChildren(HTREEITEM item, bool deep) {
    TFolder* folder = FolderOf(item);
    if (!folder) return;
    if (!folder->Loaded) {
        if (!IsRootEntry(item)) SetHasChildren(item, HasVisibleSubfolder(folder->Path));
        return;
    }
    std::string path = folder->Path;
    std::vector<std::string> names = SubfolderNames(path);
    // Windows names folders without regard to case: a folder renamed only in
    // case is the same folder, shown under its new name.
    std::unordered_set<std::wstring> wanted;
    for (const std::string& name : names)
        wanted.insert(FoldedCase(JoinPath(path, name)));
    std::unordered_map<std::wstring, HTREEITEM> kept;
    for (HTREEITEM child = TreeView_GetChild(Handle(), item); child;) {
        HTREEITEM next = TreeView_GetNextSibling(Handle(), child);
        const std::string& childPath = FolderOf(child)->Path;
        std::wstring key = FoldedCase(childPath);
        if (wanted.count(key) || IsRootEntry(child) || IsFolder(childPath))
            kept.emplace(key, child);
        else
            TreeView_DeleteItem(Handle(), child);
        child = next;
    }
    // A new folder goes in after the listed folder before it; then all stand
    // in the listing's order, the others (the root's entries, hidden folders
    // opened by their path) after them as they were.
    std::unordered_map<HTREEITEM, LPARAM> rank;
    HTREEITEM previous = TVI_FIRST;
    for (const std::string& name : names) {
        std::string childPath = JoinPath(path, name);
        auto found = kept.find(FoldedCase(childPath));
        if (found == kept.end()) {
            previous = AddFolder(item, Wide(name), childPath, -1, previous);
            if (!HasVisibleSubfolder(childPath)) SetHasChildren(previous, false);
            rank[previous] = static_cast<LPARAM>(rank.size());
            continue;
        }
        previous = found->second;
        rank[previous] = static_cast<LPARAM>(rank.size());
        TFolder* child = FolderOf(previous);
        if (child->Path != childPath && !IsRootEntry(previous)) {
            child->Path = childPath;
            std::wstring text = Wide(name);
            TVITEMW data{};
            data.mask = TVIF_TEXT;
            data.hItem = previous;
            data.pszText = text.data();
            TreeView_SetItem(Handle(), &data);
        }
    }
    SortChildren(item, rank);
    HTREEITEM first = TreeView_GetChild(Handle(), item);
    SetHasChildren(item, first != nullptr);
    if (!deep) return;
    for (HTREEITEM child = first; child; child = TreeView_GetNextSibling(Handle(), child))
        ReloadChildren(child);
}

// Puts a folder's children in the order of their ranks; those without one
// after them, in the order they stand.
void TShellTreeView::SortChildren(HTREEITEM item, std::unordered_map<HTREEITEM, LPARAM>& rank) {
    // The sort hands over each item's data, its folder: ranked by folder.
    std::unordered_map<LPARAM, LPARAM> byFolder;
    for (HTREEITEM child = TreeView_GetChild(Handle(), item); child;
         child = TreeView_GetNextSibling(Handle(), child)) {
        auto ranked = rank.emplace(child, static_cast<LPARAM>(rank.size())).first;
        byFolder[reinterpret_cast<LPARAM>(FolderOf(child))] = ranked->second;
    }
    TVSORTCB sort{};
    sort.hParent = item;
    sort.lParam = reinterpret_cast<LPARAM>(&byFolder);
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM data) -> int {
        const auto& ranks = *reinterpret_cast<const std::unordered_map<LPARAM, LPARAM>*>(data);
        LPARAM rankA = ranks.at(a), rankB = ranks.at(b);
        return rankA < rankB ? -1 : rankA > rankB;
    };
    TreeView_SortChildrenCB(Handle(), &sort, FALSE);
}

void TShellTreeView::Refresh() {
    {
        // One folder change at the end, not one for every step on the way.
        struct TQuiet {
            bool& Flag;
            ~TQuiet() { Flag = false; }
        } quiet{quiet_ = true};
        HTREEITEM current = Selected();
        while (current && TreeView_GetParent(Handle(), current) &&
               !IsFolder(FolderOf(current)->Path))
            current = TreeView_GetParent(Handle(), current);
        if (current) Select(current);
        for (HTREEITEM top = TreeView_GetRoot(Handle()); top;
             top = TreeView_GetNextSibling(Handle(), top))
            ReloadChildren(top);
        if (HTREEITEM selected = Selected()) TreeView_EnsureVisible(Handle(), selected);
    }
    CurrentFolderChanged();
}

HTREEITEM TShellTreeView::ChildNamed(HTREEITEM item, const std::string& name) {
    LoadChildren(item);
    std::string path = JoinPath(FolderOf(item)->Path, name);
    std::wstring key = Wide(path);
    auto find = [&]() -> HTREEITEM {
        for (HTREEITEM child = TreeView_GetChild(Handle(), item); child;
             child = TreeView_GetNextSibling(Handle(), child))
            if (SameName(Wide(FolderOf(child)->Path), key)) return child;
        return nullptr;
    };
    if (HTREEITEM child = find()) return child;
    // Made since the folder was read: read again, it stands in the listing's order.
    ReloadChildren(item, false);
    if (HTREEITEM child = find()) return child;
    // A hidden folder is not listed, but it can still be opened by its path.
    SetHasChildren(item, true);
    return AddFolder(item, Wide(name), path);
}

std::string TShellTreeView::Path() const {
    TFolder* folder = FolderOf(Selected());
    return folder ? folder->Path : std::string();
}

void TShellTreeView::SetPath(const std::string& text) {
    if (text.empty()) return;
    std::optional<std::string> path = IsAbsolutePath(text) ? NormalFolderPath(text) : std::nullopt;
    if (!path || rootEntries_.empty()) throw ESettingPath(text);
    path = LongPath(*path);
    // The deepest root entry that holds the folder; the root itself wins a tie.
    const std::pair<HTREEITEM, std::string>* entry = nullptr;
    for (const auto& candidate : rootEntries_)
        if (Holds(candidate.second, *path) &&
            (!entry || candidate.second.size() > entry->second.size()))
            entry = &candidate;
    if (!entry) {
        // A network share, or a drive that came after the tree was filled.
        std::wstring top = Wide(*path);
        top.resize(top.size() + 1);
        ::PathStripToRootW(top.data());
        std::string topPath = Utf8(top.c_str());
        TShellName name = ShellName(topPath);
        HTREEITEM item = AddFolder(rootEntries_.front().first, name.Text, topPath, name.Icon);
        rootEntries_.emplace_back(item, topPath);
        entry = &rootEntries_.back();
    }
    HTREEITEM item = entry->first;
    std::size_t start = entry->second.size() + (entry->second.back() == '\\' ? 0 : 1);
    while (start < path->size()) {
        std::size_t end = path->find('\\', start);
        if (end == std::string::npos) end = path->size();
        HTREEITEM child = ChildNamed(item, path->substr(start, end - start));
        TreeView_Expand(Handle(), item, TVE_EXPAND);
        item = child;
        start = end + 1;
    }
    Select(item);
    TreeView_EnsureVisible(Handle(), item);
    // Towards the middle, so that the folders around it show too.
    HTREEITEM first = item;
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
    if (fileList_) fileList_->ShowFolder(Path());
    Application->CallHandler(OnChange);
}

LRESULT TShellTreeView::Notify(const NMHDR* header) {
    switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        if (change->action & TVE_EXPAND) LoadChildren(change->itemNew.hItem);
        return FALSE;
    }
    case TVN_SELCHANGEDW:
        if (!quiet_) CurrentFolderChanged();
        return 0;
    case TVN_DELETEITEMW:
        delete reinterpret_cast<TFolder*>(
            reinterpret_cast<const NMTREEVIEWW*>(header)->itemOld.lParam);
        return 0;
    case NM_CUSTOMDRAW: {
        // The selected folder stays plain to see without the focus: the
        // system's colour for that can be all but the tree's background.
        auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(header));
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || ::GetFocus() == Handle() ||
            reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec) != Selected())
            return CDRF_DODEFAULT;
        auto rgb = [](COLORREF colour) {
            return TRgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        };
        COLORREF back = TreeView_GetBkColor(Handle());
        TRgb background =
            rgb(back == static_cast<COLORREF>(-1) ? ::GetSysColor(COLOR_WINDOW) : back);
        TRgb selection = rgb(::GetSysColor(COLOR_HIGHLIGHT));
        TRgb seen = SeenSelectionColor(selection, rgb(::GetSysColor(COLOR_WINDOWTEXT)), background);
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
        return TRUE;
    }
    default: return 0;
    }
}

// A click on the folder already selected reads it again.
LRESULT CALLBACK TShellTreeView::ClickProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, ClickProcedure, 1);
    if (message != WM_LBUTTONDOWN) return ::DefSubclassProc(window, message, wParam, lParam);
    auto* tree = reinterpret_cast<TShellTreeView*>(data);
    HTREEITEM before = tree->Selected();
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TreeView_HitTest(window, &hit);
    LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (before && hit.hItem == before && (hit.flags & TVHT_ONITEM) && tree->Selected() == before)
        tree->CurrentFolderChanged();
    return result;
}

TShellListView::TShellListView(TForm* form)
    : TControl(form, WC_LISTVIEWW,
               WS_TABSTOP | LVS_LIST | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
               WS_EX_CLIENTEDGE) {
    HIMAGELIST images = nullptr;
    SmallIcon(L"file", FILE_ATTRIBUTE_NORMAL, 0, &images);
    ListView_SetImageList(Handle(), images, LVSIL_SMALL);
    // A name cut short shows whole in a tooltip over it.
    ListView_SetExtendedListViewStyle(Handle(), LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
    ::SetWindowSubclass(Handle(), HintProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TShellListView::ShowFolder(const std::string& folderPath) {
    names_ = FolderFileNames(folderPath, emptyHint_, listingError_);
    folder_ = folderPath;
    shownNames_.clear();
    shownNames_.reserve(names_.size());
    for (const std::string& name : names_)
        shownNames_.push_back(Wide(name));
    icons_.assign(names_.size(), -1);
    ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(Handle(), static_cast<int>(names_.size()), 0);
    if (!names_.empty()) ListView_EnsureVisible(Handle(), 0, FALSE);
    MeasureNames();
    FitColumns();
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TShellListView::MeasureNames() {
    HDC context = ::GetDC(Handle());
    HGDIOBJ old = ::SelectObject(context, Form()->Font());
    constexpr int kCachedLetters = 0x800;
    std::vector<int> letterWidth(kCachedLetters, 0);
    if (!::GetCharWidth32W(context, 0, kCachedLetters - 1, letterWidth.data()))
        letterWidth.assign(kCachedLetters, 0);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(context, &metrics);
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
    if (widest_.Row < 0) return;
    RECT client{};
    ::GetClientRect(Handle(), &client);
    int width = widest_.Width + ::GetSystemMetrics(SM_CXSMICON) + Form()->Scale(16);
    width = std::min(width, std::max(static_cast<int>(client.right) - 2, 1));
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
    static std::unordered_map<std::wstring, int> iconOfType;
    int& icon = icons_[static_cast<std::size_t>(index)];
    if (icon >= 0) return icon;
    const std::wstring& name = shownNames_[static_cast<std::size_t>(index)];
    std::size_t dot = name.rfind(L'.');
    std::wstring type = dot == std::wstring::npos ? L"" : name.substr(dot);
    ::CharLowerBuffW(type.data(), static_cast<DWORD>(type.size()));
    if (type == L".exe" || type == L".ico" || type == L".lnk" || type == L".cur")
        return icon = SmallIcon(Wide(ItemPath(index)), 0);
    auto known = iconOfType.find(type);
    if (known != iconOfType.end()) return icon = known->second;
    return icon = iconOfType[type] = SmallIcon(name, FILE_ATTRIBUTE_NORMAL);
}

LRESULT TShellListView::Notify(const NMHDR* header) {
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        auto* display = const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(header));
        LVITEMW& item = display->item;
        if (item.iItem < 0 || item.iItem >= Count()) return 0;
        if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0) {
            const std::wstring& name = shownNames_[static_cast<std::size_t>(item.iItem)];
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
        if (!(flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz) return -1;
        std::wstring_view wanted = find->lvfi.psz;
        bool prefix = flags & LVFI_PARTIAL;
        int count = Count();
        int start = find->iStart >= 0 && find->iStart < count ? find->iStart : 0;
        int steps = (flags & LVFI_WRAP) ? count : count - start;
        for (int step = 0; step < steps; ++step) {
            int index = (start + step) % count;
            std::wstring_view name = shownNames_[static_cast<std::size_t>(index)];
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
    LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SIZE) list->FitColumns();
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
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, HintProcedure, 1);
    return result;
}

std::string TShellListView::ItemPath(int index) const {
    return JoinPath(folder_, names_.at(static_cast<std::size_t>(index)));
}

std::vector<std::string> TShellListView::ItemPaths() const {
    std::vector<std::string> paths;
    paths.reserve(names_.size());
    for (const std::string& name : names_)
        paths.push_back(JoinPath(folder_, name));
    return paths;
}

} // namespace kolbrant
