#pragma once

#include "Control.h"

#include <string>

namespace kolbrant {

// A label of one line of plain text, painted by itself on the button face,
// that sizes itself to its caption, keeping its left and top.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* form);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return caption_; }

    // Paints the label now, without the message loop: its own area only.
    void Repaint() { ::UpdateWindow(Handle()); }

    // The widest the label grows, in design pixels; a longer caption is shown
    // elided in the middle, and whole in the label's tooltip. 0: no limit.
    void SetMaxWidth(int width);

    // Whether the caption is shown elided.
    bool IsElided() const { return elided_; }

    void FontChanged() override { FitToCaption(); }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    void FitToCaption();
    void Paint();
    void ShowWholeInTooltip();

    std::string caption_;
    std::wstring text_;
    int maxWidth_ = 0;
    bool elided_ = false;
    HWND tooltip_ = nullptr;
};

// A push button whose OnClick runs through the application. Space and, as
// on the classic platform, Enter press it when it has the focus. Mouse and
// key input made while OnClick holds the window is dropped afterwards, not
// replayed.
class TButton : public TControl {
public:
    explicit TButton(TForm* form);

    // "&" marks the letter that Alt with it presses the button by.
    void SetCaption(const std::string& caption);
    std::string Caption() const { return WindowTextOf(Handle()); }

    // A focused button that is disabled gives the focus to its form's
    // default button: Windows would leave it on nothing.
    void SetEnabled(bool enabled);
    bool Enabled() const { return ::IsWindowEnabled(Handle()); }

    void Command(WORD code) override;

    TNotifyEvent OnClick;
};

// The name a screen reader gives a control (UTF-8): what it is, where its
// own text does not say. Kept as the window's text, which is what the
// system's accessible objects name a window by.
inline void SetAccessibleName(TControl* control, const std::string& name) {
    ::SetWindowTextW(control->Handle(), Wide(name).c_str());
}

// A path as the window shows it, in UTF-8: on Windows paths are UTF-8 already.
inline std::string DisplayPath(const std::string& path) {
    return path;
}

// The path (UTF-8) of a text the user typed: the same.
inline std::string PathFromDisplay(const std::string& text) {
    return text;
}

} // namespace kolbrant
