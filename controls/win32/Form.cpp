/*
 * Runs a top-level form: its window, its font at the window's DPI, the placement of its controls
 * in design pixels, and the messages that reach the form. The constructor creates the window with
 * this as the create parameter; WindowProcedure binds the two at WM_NCCREATE and unbinds them
 * after WM_NCDESTROY. Create then builds the controls, fits the window into its monitor's work
 * area, records a design client size if none was set, and only then turns on anchoring and runs
 * the queued steps and OnCreate. Controls are placed in design pixels and scaled, and ApplyAnchors
 * moves them by the difference between the client area and the design size on every WM_SIZE and
 * DPI change.
 */
#include "Form.h"

#include "Application.h"
#include "StdControls.h"

#include <shellapi.h>

#include <cctype>
#include <string>

namespace kolbrant {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExtendedStyle = WS_EX_CONTROLPARENT;
const wchar_t kFormClass[] = L"KolbrantForm";

// A function of user32 that older Windows lacks, or null there.
template <class TFunction> TFunction User32Function(const char* name) {
    return reinterpret_cast<TFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

// GetDpiForWindow is there from Windows 10 on; before, every window has the
// system's DPI.
int WindowDpi(HWND window) {
    // Looked up once, on the first call; the static keeps the pointer, which stays null on systems
    // without the function.
    static auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow) {
        // A zero from GetDpiForWindow falls through to the screen's DPI, and a screen DPI that is
        // not positive falls back to 96.
        if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The window rectangle around a client rectangle at the window's DPI
// (AdjustWindowRectExForDpi, from Windows 10 on; the system's DPI before).
void AdjustForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi) {
    static auto adjustForDpi =
        User32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjustForDpi) {
        // The menu argument is FALSE in both branches: the form's window is created without a
        // menu.
        adjustForDpi(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi));
        return;
    }
    ::AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
}

RECT WindowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRect(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

} // namespace

TForm::TForm() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    OwnWindowClass(kFormClass, WindowProcedure, true);
    // 640 by 480 holds only until FitInto or SetClientSize change it; passing this lets
    // WindowProcedure bind the form at WM_NCCREATE, so the messages of creation already reach
    // HandleMessage.
    handle_ = ::CreateWindowExW(kFormExtendedStyle, kFormClass, L"", kFormStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, this);
    // Read once the window exists, on whatever monitor it landed; MakeFont's height goes through
    // Scale and needs it.
    dpi_ = WindowDpi(handle_);
    MakeFont();
}

TForm::~TForm() {
    // The window goes first while its controls still exist, then clearing controls_ deletes the
    // controls, whose destructors take them out of the handle table, and the font they draw with
    // is deleted last.
    if (Application) Application->ForgetForm(this);
    if (handle_) ::DestroyWindow(handle_);
    controls_.clear();
    if (font_) ::DeleteObject(font_);
}

void TForm::Create() {
    CreateControls();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor))
        FitInto(monitor.rcWork);
    // The controls stand where the design put them for the design's client
    // size; the window the system gave may be smaller (a small screen), and
    // the anchors take them there.
    if (designClientWidth_ == 0) {
        RECT client = ClientRect(handle_);
        // Without an earlier SetClientSize, the client size the window got, taken back to 96 DPI,
        // becomes the design size: 960 pixels at 144 DPI gives 640.
        designClientWidth_ = ::MulDiv(client.right, 96, dpi_);
        designClientHeight_ = ::MulDiv(client.bottom, 96, dpi_);
    }
    // Set only now, so that the WM_SIZE messages caused by CreateControls and FitInto skip
    // ApplyAnchors and OnResize while the design size may still be unknown.
    created_ = true;
    ApplyAnchors();
    for (const TNotifyEvent& step : afterControlsCreated_)
        Application->CallHandler(step);
    // Emptied so that each queued step runs only once.
    afterControlsCreated_.clear();
    Application->CallHandler(OnCreate);
}

void TForm::SetCaption(const std::string& caption) {
    ::SetWindowTextW(handle_, Wide(caption).c_str());
}

std::string TForm::Caption() const {
    return WindowTextOf(handle_);
}

void TForm::SetColor(TColor) {
    // clBtnFace is the window class's background.
}

void TForm::SetFont(const std::string& name, int height) {
    fontName_ = Wide(name);
    fontHeight_ = height;
    MakeFont();
}

// "MS Sans Serif" stands, as on Windows itself, for its TrueType successor.
void TForm::MakeFont() {
    // The old font is kept until every control has been given the new one, because they still draw
    // with it until FontChanged.
    HFONT old = font_;
    LOGFONTW logFont{};
    // Scaled to the window's DPI, so a DPI change needs a new font, which DpiChanged asks for.
    logFont.lfHeight = Scale(fontHeight_);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    std::wstring face = fontName_ == L"MS Sans Serif" ? L"Microsoft Sans Serif" : fontName_;
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed structure keeps the last one
    // null, so a longer name is cut off but still ended.
    wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    font_ = ::CreateFontIndirectW(&logFont);
    for (const auto& control : controls_)
        control->FontChanged();
    if (old) ::DeleteObject(old);
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    // Each control goes behind the one before it and the first to the top; GetNextDlgTabItem walks
    // this z-order, so the list's order becomes the tab order.
    HWND previous = HWND_TOP;
    for (TControl* control : controls) {
        ::SetWindowPos(control->Handle(), previous, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Handle();
    }
}

void TForm::SetDefaultButton(TButton* button) {
    defaultButton_ = button;
    // BM_SETSTYLE with TRUE redraws the button with the default frame; defaultButton_ is the one
    // Enter presses and DM_GETDEFID reports.
    if (button) ::SendMessageW(button->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void TForm::SetPosition(int left, int top) {
    ::SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
    designClientWidth_ = width;
    designClientHeight_ = height;
    // The design size is kept for the anchors, and the scaled rectangle is grown by the frame at
    // this DPI so that the client area, not the outer window, gets the asked size.
    RECT rect{0, 0, Scale(width), Scale(height)};
    AdjustForFrame(rect);
    Resize(rect.right - rect.left, rect.bottom - rect.top);
}

void TForm::AdjustForFrame(RECT& rect) const {
    AdjustForDpi(rect, kFormStyle, kFormExtendedStyle, dpi_);
}

void TForm::Resize(int width, int height) {
    ::SetWindowPos(handle_, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::Width() const {
    RECT rect = WindowRect(handle_);
    return rect.right - rect.left;
}
int TForm::Height() const {
    RECT rect = WindowRect(handle_);
    return rect.bottom - rect.top;
}
void TForm::SetWidth(int width) {
    Resize(width, Height());
}
void TForm::SetHeight(int height) {
    Resize(Width(), height);
}
int TForm::ClientWidth() const {
    return ClientRect(handle_).right;
}
int TForm::ClientHeight() const {
    return ClientRect(handle_).bottom;
}

void TForm::Repaint() {
    ::RedrawWindow(handle_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm::PlaceControl(TControl* control, int left, int top, int width, int height,
                         TAnchors anchors) {
    // The design bounds are stored unscaled so ApplyAnchors can scale them again after a DPI
    // change.
    placements_.push_back({control, {left, top, width, height}, anchors});
    control->SetBounds({Scale(left), Scale(top), Scale(width), Scale(height)});
}

void TForm::PlaceControl(TControl* control, int left, int top, TAnchors anchors) {
    TBounds own = control->Bounds();
    // The stored size is 0 and the control keeps the size it already has, taken in pixels from the
    // control itself.
    placements_.push_back({control, {left, top, 0, 0}, anchors});
    control->SetBounds({Scale(left), Scale(top), own.Width, own.Height});
}

void TForm::ApplyAnchors() {
    if (!created_) return;
    // dx and dy are how far the client area is larger than the design size at this DPI: at 96 DPI
    // a design width of 640 and a client width of 700 give dx 60, and a smaller window gives
    // negative values.
    int dx = ClientWidth() - Scale(designClientWidth_);
    int dy = ClientHeight() - Scale(designClientHeight_);
    // All moves are collected and applied together; once a DeferWindowPos returns null, positions
    // stays null and the remaining moves and EndDeferWindowPos are skipped.
    HDWP positions = ::BeginDeferWindowPos(static_cast<int>(placements_.size()));
    for (const TPlacement& p : placements_) {
        const TBounds& design = p.DesignBounds;
        TBounds scaled{Scale(design.Left), Scale(design.Top), Scale(design.Width),
                       Scale(design.Height)};
        TBounds bounds = AnchoredBounds(scaled, p.Control->Bounds(), dx, dy, p.Anchors);
        if (positions)
            positions =
                ::DeferWindowPos(positions, p.Control->Handle(), nullptr, bounds.Left, bounds.Top,
                                 bounds.Width, bounds.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (positions) ::EndDeferWindowPos(positions);
}

void TForm::AddShortcut(UINT virtualKey, TNotifyEvent action, bool withControl) {
    shortcuts_.push_back({virtualKey, withControl, std::move(action)});
}

// "F1" to "F24", or "Ctrl+" and a letter or digit.
void TForm::AddShortcut(const char* keys, TNotifyEvent action) {
    std::string text = keys;
    // rfind starting at position 0 only matches the prefix.
    bool withControl = text.rfind("Ctrl+", 0) == 0;
    if (withControl) text = text.substr(5);
    // "F5" gives VK_F1 + 4, which is VK_F5; "Ctrl+s" gives withControl and 'S', since the
    // virtual-key code of a letter is its upper-case character.
    UINT key = text.size() > 1 && text[0] == 'F' ? VK_F1 + std::stoi(text.substr(1)) - 1
                                                 : static_cast<UINT>(std::toupper(text[0]));
    AddShortcut(key, std::move(action), withControl);
}

void TForm::SetOnDropPath(std::function<void(const std::string& path)> onDrop) {
    // Files are accepted only while there is a handler and drops are not refused; RefuseDrops
    // applies the same rule.
    onDropPath_ = std::move(onDrop);
    ::DragAcceptFiles(handle_, onDropPath_ && !dropsRefused_ ? TRUE : FALSE);
}

void TForm::RefuseDrops(bool refuse) {
    dropsRefused_ = refuse;
    if (handle_) ::DragAcceptFiles(handle_, onDropPath_ && !dropsRefused_ ? TRUE : FALSE);
}

bool TForm::RunShortcut(const MSG& message) {
    // Only key presses in this form or one of its children count; the first shortcut that matches
    // runs, and true tells the caller the key was used.
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != handle_ && !::IsChild(handle_, message.hwnd)) return false;
    bool control = ::GetKeyState(VK_CONTROL) < 0;
    for (const TShortcut& shortcut : shortcuts_) {
        // The Control state must match exactly, so a shortcut without Control does not fire while
        // Control is held.
        if (shortcut.VirtualKey != message.wParam || shortcut.WithControl != control) continue;
        Application->CallHandler(shortcut.Action);
        return true;
    }
    return false;
}

void TForm::Show() {
    ::ShowWindow(handle_, SW_SHOWDEFAULT);
    ::UpdateWindow(handle_);
    // The keys go to the first control in the tab order from the start.
    if (HWND first = ::GetNextDlgTabItem(handle_, nullptr, FALSE)) ::SetFocus(first);
}

void TForm::FitInto(const RECT& area) {
    // Kept for WorkArea, which the minimum track size and the work area sizes use.
    workArea_ = area;
    RECT window = WindowRect(handle_);
    TBounds fitted = FittedBounds(
        {window.left, window.top, window.right - window.left, window.bottom - window.top},
        {area.left, area.top, area.right - area.left, area.bottom - area.top});
    ::SetWindowPos(handle_, nullptr, fitted.Left, fitted.Top, fitted.Width, fitted.Height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TForm::WorkArea() const {
    // An empty remembered area, before any FitInto, falls back to the current monitor's work area.
    if (workArea_.right > workArea_.left) return workArea_;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    return RECT{};
}

int TForm::WorkAreaWidth() const {
    RECT area = WorkArea();
    // In design pixels: a work area 1920 pixels wide at 144 DPI gives 1280.
    return ::MulDiv(area.right - area.left, 96, dpi_);
}

int TForm::WorkAreaHeight() const {
    RECT area = WorkArea();
    return ::MulDiv(area.bottom - area.top, 96, dpi_);
}

bool TForm::Close() {
    // A close whose handler fails shows the error once and still takes
    // place: a window that cannot be closed is no choice to leave the user.
    Application->CallHandler(OnClose);
    ::DestroyWindow(handle_);
    return true;
}

void TForm::DpiChanged(int dpi, const RECT& suggested) {
    // dpi_ is set first so MakeFont and ApplyAnchors scale with the new DPI; the anchors run after
    // the move to the suggested rectangle, whose client size they measure.
    dpi_ = dpi;
    MakeFont();
    ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyAnchors();
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
    // The form's own handler also sees WM_NCDESTROY, and the binding is cleared only after it.
    LRESULT result = form->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->handle_ = nullptr;
    }
    return result;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        auto* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
        if (control) {
            // HIWORD of wParam is the notification code, passed to the control that sent it.
            control->Command(HIWORD(wParam));
        } else if (LOWORD(wParam) == IDOK && lParam == 0) {
            // Enter, from the message loop's dialog keys: it presses the
            // focused button, or the default one, as in a dialog.
            auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(::GetFocus()));
            TButton* pressed = focused ? focused : defaultButton_;
            if (pressed && pressed->Enabled()) pressed->Command(BN_CLICKED);
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (auto* control = TControl::FromHandle(header->hwndFrom)) return control->Notify(header);
        break;
    }
    case DM_GETDEFID:
        // Asked by the dialog keys, which mark the default button while no
        // other button has the focus.
        if (defaultButton_)
            return MAKELRESULT(::GetDlgCtrlID(defaultButton_->Handle()), DC_HASDEFID);
        return 0;
    // Static controls are painted on the button face, the class background, instead of their own
    // background.
    case WM_CTLCOLORSTATIC:
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT area = WorkArea();
        // The minimum sizes are design pixels, scaled, and passed through MinimumWithin together
        // with the work area's width or height.
        if (minOuterWidth_ > 0)
            limits->ptMinTrackSize.x = MinimumWithin(Scale(minOuterWidth_), area.right - area.left);
        if (minOuterHeight_ > 0)
            limits->ptMinTrackSize.y =
                MinimumWithin(Scale(minOuterHeight_), area.bottom - area.top);
        return 0;
    }
    case WM_SIZE:
        // A minimised form reports an empty client area, and anchoring to it would squeeze the
        // controls.
        if (wParam == SIZE_MINIMIZED) return 0;
        ApplyAnchors();
        if (created_) Application->CallHandler(OnResize);
        return 0;
    case WM_DPICHANGED:
        // HIWORD of wParam is the new vertical DPI, and lParam points to the window rectangle the
        // system suggests.
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        // The focused control is kept while another window is active, and
        // has the focus again when this one is.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focused = ::GetFocus();
            // Saved only when the focus is inside this form.
            if (focused && ::IsChild(handle_, focused)) focusedControl_ = focused;
        } else if (!HIWORD(wParam)) {
            // On activation while not minimised, the saved control gets the focus back if it still
            // exists inside the form, else the first tab stop gets it.
            HWND focus = focusedControl_ && ::IsWindow(focusedControl_) &&
                                 ::IsChild(handle_, focusedControl_)
                             ? focusedControl_
                             : ::GetNextDlgTabItem(handle_, nullptr, FALSE);
            if (focus) ::SetFocus(focus);
        }
        return 0;
    case WM_CLOSE:
        if (Application->Holding())
            Application->CloseAfterHandler();
        else
            Close();
        return 0;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        // A call with no buffer gives the length of the first file's path, without the null; of
        // several dropped files, only the first is used.
        UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(::DragQueryFileW(drop, 0, path.data(), length + 1));
        ::DragFinish(drop);
        if (onDropPath_ && !dropsRefused_ && !path.empty()) {
            std::string dropped = Utf8(path);
            Application->CallHandler([&] { onDropPath_(dropped); });
        }
        return 0;
    }
    case WM_ENDSESSION:
        // Windows is ending the session: the folder is remembered as at a close.
        if (wParam) Application->CallHandler(OnClose);
        return 0;
    case WM_DESTROY:
        if (Application) Application->FormDestroyed(this);
        return 0;
    default: break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

} // namespace kolbrant
