#pragma once

#include "Layout.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace kolbrant {

class TForm;

// A child window of a form: one of the system's controls, or a window class
// of our own. The form owns its controls and deletes them with itself.
class TControl {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl();

    HWND Handle() const { return handle_; }
    TForm* Form() const { return form_; }

    // Bounds in the form's client pixels.
    TBounds Bounds() const;
    int Width() const { return Bounds().Width; }
    int Height() const { return Bounds().Height; }
    void SetBounds(const TBounds& bounds);

    // The control behind a window handle; null for a window that is none.
    static TControl* FromHandle(HWND handle);

    // The control's notifications, as its form receives them: WM_COMMAND's
    // code, WM_NOTIFY's header.
    virtual void Command(WORD) {}
    virtual LRESULT Notify(const NMHDR*) { return 0; }

    // The form's font or its dots per inch changed; the control is given the
    // font and measures itself again.
    virtual void FontChanged();

protected:
    // Creates the window, a child of the form, visible.
    TControl(TForm* form, const wchar_t* className, DWORD style, DWORD extendedStyle = 0);

private:
    TForm* form_;
    HWND handle_;
};

// Registers a window class of our own once, on the button face; its window
// procedure gets the control through FromHandle. A top-level window's class
// also carries the program's icon and takes double clicks.
const wchar_t* OwnWindowClass(const wchar_t* name, WNDPROC procedure, bool topLevel = false);

// A window's text, as UTF-8.
std::string WindowTextOf(HWND window);

// UTF-16 of a UTF-8 text, and back.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

} // namespace kolbrant
