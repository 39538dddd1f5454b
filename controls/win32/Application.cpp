#include "Application.h"

#include "Control.h"
#include "ControlErrors.h"
#include "Form.h"
#include "IoError.h"
#include "StdControls.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace kolbrant {

TApplication* Application = nullptr;

TApplication::TApplication(int&, char**) {
    Application = this;
}

TApplication::~TApplication() {
    delete mainForm_;
    Application = nullptr;
    if (comInitialised_) ::CoUninitialize();
}

void TApplication::Initialize() {
    // Held while the program runs, so that the setup and the uninstaller know
    // that its file is in use; the system lets it go with the process.
    ::CreateMutexW(nullptr, FALSE, L"Local\\Kolbrant.Running");
    // A drive without a disk (a card reader) makes a file call fail, not the
    // system ask for a disk.
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    // A run holds the window by design; the system is not to put a ghost
    // window in its place, whose close button would end the program without
    // its close (and conf.ini unwritten).
    ::DisableProcessWindowsGhosting();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES |
                                                       ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    comInitialised_ =
        SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

void TApplication::AdoptForm(TForm* form) {
    if (!mainForm_) mainForm_ = form;
    form->Create();
    if (form == mainForm_) form->Show();
}

void TApplication::FormDestroyed(TForm* form) {
    if (form == mainForm_) ::PostQuitMessage(0);
}

// The window's shortcuts first, then the dialog keys (Tab between the
// controls, Enter on a button), then the window procedures.
void TApplication::Dispatch(MSG& message) {
    if (mainForm_) {
        if (mainForm_->RunShortcut(message)) return;
        if (mainForm_->Handle() && ::IsDialogMessageW(mainForm_->Handle(), &message)) return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int TApplication::Run() {
    if (!mainForm_) return 0;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        Dispatch(message);
    return 0;
}

void TApplication::ProcessMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

// Input waits in the thread's queue while a handler holds the window; the
// keys and the mouse on the controls are taken out unhandled. A click on the
// window's own frame (the close button) stays and is handled afterwards.
void TApplication::DropInputMadeMeanwhile() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    // A drop that came before the window refused drops is no input of now.
    while (::PeekMessageW(&message, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE))
        ::DragFinish(reinterpret_cast<HDROP>(message.wParam));
    // A control's scroll bars are its frame: clicks on them are dropped too.
    if (!mainForm_ || !mainForm_->Handle()) return;
    ::EnumChildWindows(
        mainForm_->Handle(),
        [](HWND control, LPARAM) -> BOOL {
            MSG frameInput;
            while (::PeekMessageW(&frameInput, control, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK,
                                  PM_REMOVE)) {
            }
            return TRUE;
        },
        0);
}

void TApplication::HandleEventsButInput() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::DispatchMessageW(&message);
    }
    // Input is dropped at once, as it would be at the end, but for what stops
    // the handler: the stop button's click and keys, and a close (the frame's
    // close button, Alt+F4, a posted WM_CLOSE), which asks it to stop.
    auto takeInput = [&](UINT first, UINT last) {
        while (::PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
            if (TakesStopInput(message)) {
                CallHandler(stopButton_->OnClick);
                continue;
            }
            if (ClosesTheWindow(message)) Dispatch(message);
            if (message.message == WM_MOUSEMOVE) ShowHoldingCursor(message.hwnd);
        }
    };
    takeInput(WM_KEYFIRST, WM_KEYLAST);
    takeInput(WM_MOUSEFIRST, WM_MOUSELAST);
    takeInput(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
    HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
    while (form && ::PeekMessageW(&message, form, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        Dispatch(message);
}

bool TApplication::TakesStopInput(const MSG& message) const {
    if (!stopButton_ || !stopButton_->Enabled()) return false;
    if (message.message == WM_LBUTTONUP) return message.hwnd == stopButton_->Handle();
    if (message.message == WM_KEYDOWN) return message.wParam == VK_ESCAPE;
    if (message.message != WM_SYSKEYDOWN) return false;
    // The button's own Alt key: the letter after "&" in its caption.
    std::string caption = stopButton_->Caption();
    std::size_t mark = caption.find('&');
    return mark + 1 < caption.size() &&
           static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(caption[mark + 1]))) ==
               message.wParam;
}

bool TApplication::ClosesTheWindow(const MSG& message) const {
    HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
    if (message.message == WM_NCLBUTTONDOWN)
        return message.hwnd == form && message.wParam == HTCLOSE;
    return message.message == WM_SYSKEYDOWN && message.wParam == VK_F4;
}

// Over the window but the stop button, the busy cursor.
void TApplication::ShowHoldingCursor(HWND under) {
    bool overStop = stopButton_ && under == stopButton_->Handle();
    ::SetCursor(::LoadCursorW(nullptr, overStop ? IDC_ARROW : IDC_APPSTARTING));
}

void TApplication::ShowHolding(bool holding) {
    if (!mainForm_) return;
    mainForm_->RefuseDrops(holding);
    if (holding) {
        POINT at{};
        ::GetCursorPos(&at);
        ShowHoldingCursor(::WindowFromPoint(at));
    } else {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

void TApplication::CloseMainForm() {
    if (mainForm_ && mainForm_->Handle()) ::PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
}

void TApplication::OpenDocument(const std::string& path) {
    bool opened = false;
    if (desktopHooks_.OpenDocument) {
        opened = desktopHooks_.OpenDocument(path);
    } else {
        HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
        std::wstring file = Wide(path);
        auto result = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // A system that knows no program for the file (a fresh one, for
        // .txt) still has Notepad.
        if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE)
            result = reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, L"open", L"notepad.exe",
                                                               (L"\"" + file + L"\"").c_str(),
                                                               nullptr, SW_SHOWNORMAL));
        opened = result > 32; // smaller values are the shell's errors
    }
    if (!opened) throw EDocumentNotOpened(path);
}

void TApplication::CopyText(const std::string& text) {
    std::wstring wide = Wide(text);
    std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
    if (!::OpenClipboard(owner)) throw IoErrorFromWin32(::GetLastError());
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool copied = false;
    if (memory) {
        if (void* target = ::GlobalLock(memory)) {
            std::memcpy(target, wide.c_str(), bytes);
            ::GlobalUnlock(memory);
            copied = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory);
        }
    }
    DWORD error = ::GetLastError();
    // The clipboard owns the memory once it took it.
    if (!copied && memory) ::GlobalFree(memory);
    ::CloseClipboard();
    if (!copied) throw IoErrorFromWin32(error);
}

void TApplication::ShowInformation(const std::string& title, const std::string& text) {
    if (desktopHooks_.ShowInformation) {
        desktopHooks_.ShowInformation(title, text);
        return;
    }
    HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
    ::MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

namespace {

// A dialog template in memory: the box of AskText, a prompt, a line to type
// in, OK and Cancel, in dialog units. Items start on DWORD boundaries.
class TDialogTemplate {
public:
    TDialogTemplate(const std::wstring& title, short width, short height) {
        Align();
        Add32(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Add32(0);
        count_ = words_.size();
        Add16(0); // items, counted as they are added
        Add16(0), Add16(0), Add16(static_cast<WORD>(width)), Add16(static_cast<WORD>(height));
        Add16(0), Add16(0); // no menu, the standard class
        AddText(title);
        Add16(8);
        AddText(L"MS Shell Dlg");
    }

    void AddItem(WORD atom, DWORD style, short x, short y, short width, short height, WORD id,
                 const std::wstring& text) {
        Align();
        Add32(style | WS_CHILD | WS_VISIBLE), Add32(0);
        Add16(static_cast<WORD>(x)), Add16(static_cast<WORD>(y));
        Add16(static_cast<WORD>(width)), Add16(static_cast<WORD>(height)), Add16(id);
        Add16(0xFFFF), Add16(atom);
        AddText(text);
        Add16(0); // no creation data
        ++words_[count_];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Add16(WORD word) { words_.push_back(word); }
    void Add32(DWORD value) {
        Add16(LOWORD(value));
        Add16(HIWORD(value));
    }
    void AddText(const std::wstring& text) {
        for (wchar_t c : text)
            Add16(static_cast<WORD>(c));
        Add16(0);
    }
    void Align() {
        if (words_.size() % 2) Add16(0);
    }

    std::vector<WORD> words_;
    std::size_t count_ = 0;
};

constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082;
constexpr WORD kTextId = 100;

struct TAskedText {
    std::wstring Text;
};

INT_PTR CALLBACK AskTextProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* asked = reinterpret_cast<TAskedText*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        asked = reinterpret_cast<TAskedText*>(lParam);
        ::SetDlgItemTextW(dialog, kTextId, asked->Text.c_str());
        ::SendDlgItemMessageW(dialog, kTextId, EM_SETSEL, 0, -1);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            HWND edit = ::GetDlgItem(dialog, kTextId);
            std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            asked->Text = text;
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

} // namespace

std::optional<std::string> TApplication::AskText(const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& initial) {
    if (desktopHooks_.AskText) return desktopHooks_.AskText(title, initial);
    // Wide enough for its title beside the frame's buttons and for a long
    // path: a dialog unit is a quarter of the font's average letter.
    std::size_t letters = std::max(Wide(title).size() + 16, Wide(initial).size() + 4);
    auto width = static_cast<short>(std::clamp<std::size_t>(letters * 4 + 14, 300, 560));
    TDialogTemplate box(Wide(title), width, 62);
    auto inner = static_cast<short>(width - 14);
    box.AddItem(kStaticAtom, SS_LEFT, 7, 7, inner, 10, 0xFFFF, Wide(prompt));
    box.AddItem(kEditAtom, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 19, inner, 14, kTextId, L"");
    box.AddItem(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP, static_cast<short>(width - 111), 41, 50,
                14, IDOK, L"OK");
    box.AddItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, static_cast<short>(width - 57), 41, 50, 14,
                IDCANCEL, L"Zrušit");
    TAskedText asked{Wide(initial)};
    HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
    INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), box.Get(), owner,
                                               AskTextProcedure, reinterpret_cast<LPARAM>(&asked));
    if (result != IDOK) return std::nullopt;
    return Utf8(asked.Text);
}

std::wstring TApplication::Title() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t start = path.find_last_of(L"\\/");
    std::wstring name = start == std::wstring::npos ? path : path.substr(start + 1);
    std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

void TApplication::ShowException(const std::exception& error) {
    std::string message = ErrorBoxText(error);
    if (errorBoxHook_) {
        errorBoxHook_(message);
        return;
    }
    HWND owner = mainForm_ && mainForm_->Handle() && ::IsWindowVisible(mainForm_->Handle())
                     ? mainForm_->Handle()
                     : nullptr;
    std::wstring shown = Wide(ShownInBox(message)), whole = Wide(message), title = Title();
    // An elided text keeps the whole in the task dialog's details, where the
    // common controls have one (version 6).
    using TTaskDialogIndirect = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    auto taskDialog = reinterpret_cast<TTaskDialogIndirect>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"comctl32.dll"), "TaskDialogIndirect")));
    if (shown != whole && taskDialog) {
        TASKDIALOGCONFIG box{};
        box.cbSize = sizeof box;
        box.hwndParent = owner;
        box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        box.dwCommonButtons = TDCBF_OK_BUTTON;
        box.pszWindowTitle = title.c_str();
        box.pszMainIcon = TD_ERROR_ICON;
        box.pszContent = shown.c_str();
        box.pszExpandedInformation = whole.c_str();
        if (SUCCEEDED(taskDialog(&box, nullptr, nullptr, nullptr))) return;
    }
    ::MessageBoxW(owner, shown.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace kolbrant
