#include "Gauge.h"

#include "Accessible.h"
#include "Form.h"

#include <algorithm>
#include <oleacc.h>
#include <string>

namespace kolbrant {

namespace {

const COLORREF kMoneyGreen = RGB(192, 220, 192);
const COLORREF kGreen = RGB(0, 128, 0);

} // namespace

TGauge::TGauge(TForm* form)
    : TControl(form, OwnWindowClass(L"KolbrantGauge", WindowProcedure), 0) {}

void TGauge::SetMaxValue(std::int64_t value) {
    Change([&] { range_.SetMaxValue(value); });
}

void TGauge::SetProgress(std::int64_t value) {
    Change([&] { range_.SetProgress(value); });
}

RECT TGauge::InnerRect() const {
    RECT inside{};
    ::GetClientRect(Handle(), &inside);
    ::InflateRect(&inside, -1, -1);
    return inside;
}

int TGauge::BarWidth() const {
    RECT inside = InnerRect();
    return range_.BarWidth(std::max(0, static_cast<int>(inside.right - inside.left)));
}

// Only what is drawn counts: a step that moves neither the text nor the bar
// paints nothing, so that a run over many files does not repaint the gauge
// with every file.
template <class TChange> void TGauge::Change(TChange change) {
    int percentBefore = PercentDone(), barBefore = BarWidth();
    change();
    if (PercentDone() == percentBefore && BarWidth() == barBefore) return;
    ::InvalidateRect(Handle(), nullptr, FALSE);
    if (PercentDone() == percentBefore) return;
    ::UpdateWindow(Handle());
    // Screen readers hear of each whole percent, as the eye sees it.
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

// Drawn off screen, then copied at once, so that the bar never flickers.
void TGauge::Paint() {
    PAINTSTRUCT paint;
    HDC screen = ::BeginPaint(Handle(), &paint);
    RECT area{};
    ::GetClientRect(Handle(), &area);
    HDC context = ::CreateCompatibleDC(screen);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ oldPicture = ::SelectObject(context, picture);

    auto fill = [&](const RECT& rect, COLORREF colour) {
        ::SetBkColor(context, colour);
        ::ExtTextOutW(context, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
    };
    fill(area, ::GetSysColor(COLOR_WINDOWTEXT)); // the single border
    RECT inside = InnerRect();
    fill(inside, kMoneyGreen);
    RECT bar{inside.left, inside.top, inside.left + BarWidth(), inside.bottom};
    fill(bar, kGreen);

    // The text is dark over the background and light over the bar.
    HGDIOBJ oldFont = ::SelectObject(context, Form()->Font());
    ::SetBkMode(context, TRANSPARENT);
    std::wstring text = std::to_wstring(PercentDone()) + L"%";
    ::SetTextColor(context, RGB(0, 0, 0));
    ::DrawTextW(context, text.c_str(), -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    HRGN barRegion = ::CreateRectRgnIndirect(&bar);
    ::SelectClipRgn(context, barRegion);
    ::SetTextColor(context, RGB(255, 255, 255));
    ::DrawTextW(context, text.c_str(), -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectClipRgn(context, nullptr);
    ::DeleteObject(barRegion);
    ::SelectObject(context, oldFont);

    ::BitBlt(screen, 0, 0, area.right, area.bottom, context, 0, 0, SRCCOPY);
    ::SelectObject(context, oldPicture);
    ::DeleteObject(picture);
    ::DeleteDC(context);
    ::EndPaint(Handle(), &paint);
}

LRESULT CALLBACK TGauge::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* gauge = static_cast<TGauge*>(TControl::FromHandle(window));
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (gauge) {
            gauge->Paint();
            return 0;
        }
        break;
    case WM_GETOBJECT:
        // A progress bar whose value is the progress: the files done.
        if (gauge)
            if (LRESULT answer =
                    AccessibleObjectAnswer(window, wParam, lParam, ROLE_SYSTEM_PROGRESSBAR,
                                           [gauge] { return std::to_wstring(gauge->Progress()); }))
                return answer;
        break;
    default: break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace kolbrant
