#include "Application.h"

#include "Control.h"
#include "Form.h"
#include "IoError.h"

#include <commctrl.h>
#include <objbase.h>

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
}

void TApplication::CloseMainForm() {
    if (mainForm_ && mainForm_->Handle()) ::PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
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
    ::MessageBoxW(owner, Wide(message).c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}

} // namespace kolbrant
