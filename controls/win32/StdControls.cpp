#include "StdControls.h"

#include "Application.h"
#include "Form.h"

namespace kolbrant {

TLabel::TLabel(TForm* form)
    : TControl(form, OwnWindowClass(L"KolbrantLabel", WindowProcedure), 0) {}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    text_ = Wide(caption);
    // Kept as the window's text too, for whatever reads windows (a screen reader).
    ::SetWindowTextW(Handle(), text_.c_str());
    FitToCaption();
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TLabel::FitToCaption() {
    HDC context = ::GetDC(Handle());
    HGDIOBJ old = ::SelectObject(context, Form()->Font());
    SIZE size{};
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(context, &metrics);
    ::GetTextExtentPoint32W(context, text_.c_str(), static_cast<int>(text_.size()), &size);
    ::SelectObject(context, old);
    ::ReleaseDC(Handle(), context);
    TBounds bounds = Bounds();
    if (bounds.Width != size.cx || bounds.Height != metrics.tmHeight)
        ::SetWindowPos(Handle(), nullptr, 0, 0, size.cx, metrics.tmHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The whole area is painted at once, background and text, so that nothing
// of an earlier text shows through and nothing flickers.
void TLabel::Paint() {
    PAINTSTRUCT paint;
    HDC context = ::BeginPaint(Handle(), &paint);
    RECT area{};
    ::GetClientRect(Handle(), &area);
    HGDIOBJ old = ::SelectObject(context, Form()->Font());
    ::SetTextColor(context, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(context, ::GetSysColor(COLOR_BTNFACE));
    ::ExtTextOutW(context, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &area, text_.c_str(),
                  static_cast<UINT>(text_.size()), nullptr);
    ::SelectObject(context, old);
    ::EndPaint(Handle(), &paint);
}

LRESULT CALLBACK TLabel::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = static_cast<TLabel*>(TControl::FromHandle(window));
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (label) {
            label->Paint();
            return 0;
        }
        break;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TButton::TButton(TForm* form) : TControl(form, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP) {}

void TButton::SetCaption(const std::string& caption) {
    ::SetWindowTextW(Handle(), Wide(caption).c_str());
}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED) Application->CallHandlerDroppingInput(OnClick);
}

} // namespace kolbrant
