#include "StdControls.h"

#include "Accessible.h"
#include "Application.h"
#include "Form.h"

#include <commctrl.h>
#include <oleacc.h>

namespace kolbrant {

TLabel::TLabel(TForm* form)
    : TControl(form, OwnWindowClass(L"KolbrantLabel", WindowProcedure), 0) {}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    text_ = Wide(caption);
    // Kept as the window's text too, for whatever reads windows (a screen reader).
    ::SetWindowTextW(Handle(), text_.c_str());
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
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
    int width = size.cx;
    elided_ = maxWidth_ > 0 && width > Form()->Scale(maxWidth_);
    if (elided_) width = Form()->Scale(maxWidth_);
    TBounds bounds = Bounds();
    if (bounds.Width != width || bounds.Height != metrics.tmHeight)
        ::SetWindowPos(Handle(), nullptr, 0, 0, width, metrics.tmHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (tooltip_ || elided_) ShowWholeInTooltip();
}

void TLabel::SetMaxWidth(int width) {
    maxWidth_ = width;
    FitToCaption();
}

// A tooltip over the label while its caption is elided; its text is the
// whole caption then, and empty (no tooltip) otherwise.
void TLabel::ShowWholeInTooltip() {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(Handle());
    std::wstring text = elided_ ? text_ : std::wstring();
    tool.lpszText = text.data();
    if (!tooltip_) {
        tooltip_ =
            ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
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
    if (elided_) {
        ::ExtTextOutW(context, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
        ::DrawTextW(context, text_.c_str(), -1, &area,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    } else {
        ::ExtTextOutW(context, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &area, text_.c_str(),
                      static_cast<UINT>(text_.size()), nullptr);
    }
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
    // The mouse goes through the label, but to its tooltip while it has one.
    case WM_NCHITTEST: return label && label->elided_ ? HTCLIENT : HTTRANSPARENT;
    case WM_GETOBJECT:
        if (LRESULT answer = AccessibleObjectAnswer(window, wParam, lParam, ROLE_SYSTEM_STATICTEXT))
            return answer;
        break;
    default: break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TButton::TButton(TForm* form) : TControl(form, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP) {}

void TButton::SetCaption(const std::string& caption) {
    ::SetWindowTextW(Handle(), Wide(caption).c_str());
}

void TButton::SetEnabled(bool enabled) {
    if (!enabled && ::GetFocus() == Handle()) {
        TButton* fallback = Form()->DefaultButton();
        if (fallback && fallback != this && fallback->Enabled()) ::SetFocus(fallback->Handle());
    }
    ::EnableWindow(Handle(), enabled);
}

// A button pressed while a handler holds the window (the Stop) runs its own
// handler at once, beside it.
void TButton::Command(WORD code) {
    if (code != BN_CLICKED) return;
    if (Application->Holding())
        Application->CallHandler(OnClick);
    else
        Application->CallHandlerDroppingInput(OnClick);
}

} // namespace kolbrant
