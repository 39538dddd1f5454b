/*
 * Gives each child control its window and lets window procedures find the TControl behind a window
 * handle through one table for the whole process. The constructor creates the child under the form
 * with the form's next control id, enters it in the table, hands it to the form through Adopt and
 * gives it the form's font. The destructor removes the entry, so FromHandle returns null once a
 * control is gone. OwnWindowClass registers a class on first use, and the text helpers convert
 * between the windows' UTF-16 and the UTF-8 the program keeps.
 */
#include "Control.h"

#include "Form.h"
#include "WideText.h"

#include <unordered_map>

namespace kolbrant {

namespace {

// The controls by their windows: the window procedures of the form and of our
// own classes find the control behind a window here.
std::unordered_map<HWND, TControl*>& Controls() {
    // A function-local static is built on first use, so the table exists before any control is
    // constructed, whatever order the statics of other files start in.
    static std::unordered_map<HWND, TControl*> controls;
    return controls;
}

} // namespace

TControl::TControl(TForm* form, const wchar_t* className, DWORD style, DWORD extendedStyle)
    : form_(form) {
    // The window starts at zero size; its place and size come later from SetBounds.
    handle_ = ::CreateWindowExW(
        extendedStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, form->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(form->NextControlId())),
        ::GetModuleHandleW(nullptr), nullptr);
    Controls()[handle_] = this;
    form->Adopt(this);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(form->Font()), FALSE);
}

TControl::~TControl() {
    Controls().erase(handle_);
}

TControl* TControl::FromHandle(HWND handle) {
    auto found = Controls().find(handle);
    return found == Controls().end() ? nullptr : found->second;
}

TBounds TControl::Bounds() const {
    // Both corners are mapped as two points: a window at screen 110,220 to 210,250, with the
    // form's client area at screen 100,200, gives left 10, top 20, width 100, height 30.
    RECT rect{};
    ::GetWindowRect(handle_, &rect);
    ::MapWindowPoints(HWND_DESKTOP, form_->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void TControl::SetBounds(const TBounds& bounds) {
    ::SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::FontChanged() {
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(form_->Font()), TRUE);
}

const wchar_t* OwnWindowClass(const wchar_t* name, WNDPROC procedure, bool topLevel) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // A class that is already registered is not registered again, so a second window of the same
    // class simply gets its name back.
    if (::GetClassInfoExW(instance, name, &windowClass)) return name;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | (topLevel ? CS_DBLCLKS : 0);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    if (topLevel) {
        // The program's icon (resource 1), else the system's.
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                         ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        if (!windowClass.hIcon) windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    }
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system colour index plus one is the form Windows accepts in place of a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
    return name;
}

std::string WindowTextOf(HWND window) {
    // One more than the length leaves room for the terminating null that GetWindowTextW counts in
    // its buffer size; the resize then keeps only the characters the call says it copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

std::wstring Wide(const std::string& text) {
    return WideFromUtf8(text);
}

std::string Utf8(const std::wstring& text) {
    return Utf8FromWide(text);
}

} // namespace kolbrant
