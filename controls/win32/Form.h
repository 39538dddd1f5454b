#pragma once

#include "Control.h"
#include "Layout.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kolbrant {

class TButton;

// A top-level window. Width and height are the outer size, frame included;
// controls are placed in client pixels at 96 dots per inch, and scaled to the
// monitor's (the program is aware of each monitor's DPI). Its events are run
// through the application, so an exception in a handler reaches the error box.
class TForm {
public:
    TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    HWND Handle() const { return handle_; }

    // The form's creation code: CreateControls, then whatever the controls do
    // once all of them exist (the folder tree's first selection), then OnCreate.
    void Create();

    // Texts of the window and its controls are UTF-8.
    void SetCaption(const std::string& caption);
    std::string Caption() const;

    void SetColor(TColor color);
    // The font of the form and its controls: a face name and, as the classic
    // platform gives it, a negative height in pixels at 96 dots per inch.
    void SetFont(const std::string& name, int height);
    HFONT Font() const { return font_; }
    // The order in which Tab moves the focus through these controls.
    void SetTabOrder(std::initializer_list<TControl*> controls);

    // The button Enter presses where the focused control is no button (the
    // tree, the list), as in a dialog; it also takes the focus when the
    // focused button is disabled, so that the keys never go nowhere.
    void SetDefaultButton(TButton* button);
    TButton* DefaultButton() const { return defaultButton_; }

    // Position in screen pixels; client size (inside the frame) at design time.
    void SetPosition(int left, int top);
    void SetClientSize(int width, int height);

    // Outer size, frame included.
    int Width() const;
    int Height() const;
    void SetWidth(int width);
    void SetHeight(int height);
    // The smallest outer size the user can drag the window to; on a monitor
    // whose work area is smaller, the area's size (MinimumWithin).
    void SetMinOuterSize(int width, int height) {
        minOuterWidth_ = width;
        minOuterHeight_ = height;
    }

    // The outer size of the work area of the window's monitor (the screen
    // less the task bar), in design pixels as Width and Height are asked
    // against; the area given to FitInto once it was given one.
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;

    int ClientWidth() const;
    int ClientHeight() const;

    // Paints the form and all its controls now, without the message loop.
    void Repaint();

    // Places a control at design time and ties it to these edges.
    void PlaceControl(TControl* control, int left, int top, int width, int height,
                      TAnchors anchors);
    // The same for a control that sizes itself (a label): at its own size.
    void PlaceControl(TControl* control, int left, int top, TAnchors anchors);

    // Runs once, after CreateControls, when every control exists.
    void AfterControlsCreated(TNotifyEvent step) {
        afterControlsCreated_.push_back(std::move(step));
    }

    // A key that acts wherever the focus is in the window (F5).
    void AddShortcut(UINT virtualKey, TNotifyEvent action, bool withControl = false);

    // Runs the action, through the application, when these keys ("F1",
    // "Ctrl+L") are pressed anywhere in the window.
    void AddShortcut(const char* keys, TNotifyEvent action);

    // Called with the path (UTF-8) of a file or folder dropped onto the window
    // from a file manager, the first one of several; set, the window takes
    // dropped files.
    void SetOnDropPath(std::function<void(const std::string& path)> onDrop);
    // While refused (a run holds the window), the window takes no drops, so
    // that the shell shows a drag's source at once that nothing is taken.
    void RefuseDrops(bool refuse);
    // Runs the shortcut of a key pressed in this window; whether there was one.
    bool RunShortcut(const MSG& message);

    // Shows the window as the program starts it.
    void Show();

    // Keeps the window inside this area of the screen (FittedBounds), frame
    // included, also as it is resized later. Create does this for the work
    // area of the window's monitor, so that a design larger than the screen
    // still fits it, even below the minimum size.
    void FitInto(const RECT& area);
    // Asks the window to close, as its close button does: OnClose runs, and
    // when it raises, the window stays open. Returns whether it closed.
    bool Close();

    // A length in design pixels (96 dots per inch) in the window's pixels.
    int Scale(int designPixels) const { return ::MulDiv(designPixels, dpi_, 96); }

    // Called by each control as it is created: the form owns it.
    void Adopt(TControl* control) { controls_.emplace_back(control); }
    int NextControlId() { return nextControlId_++; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TNotifyEvent OnClose;

protected:
    // Builds the controls of the form, in creation order.
    virtual void CreateControls() {}

private:
    struct TPlacement {
        TControl* Control;
        TBounds DesignBounds;
        TAnchors Anchors;
    };
    struct TShortcut {
        UINT VirtualKey;
        bool WithControl;
        TNotifyEvent Action;
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyAnchors();
    void MakeFont();
    void DpiChanged(int dpi, const RECT& suggested);
    void Resize(int width, int height);
    void AdjustForFrame(RECT& rect) const;

    HWND handle_ = nullptr;
    int dpi_ = 96;
    std::wstring fontName_ = L"MS Shell Dlg";
    int fontHeight_ = -11;
    HFONT font_ = nullptr;
    int minOuterWidth_ = 0, minOuterHeight_ = 0;
    RECT workArea_{};
    RECT WorkArea() const;
    int designClientWidth_ = 0, designClientHeight_ = 0;
    bool created_ = false;
    HWND focusedControl_ = nullptr;
    std::vector<TPlacement> placements_;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<TNotifyEvent> afterControlsCreated_;
    std::vector<TShortcut> shortcuts_;
    std::function<void(const std::string& path)> onDropPath_;
    bool dropsRefused_ = false;
    TButton* defaultButton_ = nullptr;
    int nextControlId_ = 100;
};

} // namespace kolbrant
