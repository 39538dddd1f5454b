#pragma once

#include "Layout.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kolbrant {

class TButton;

// A top-level window. Width and height are the outer size, frame included
// where the window system draws one; controls are placed in client pixels.
// Its events are run through the application, so an exception in a handler
// reaches the error box.
class TForm : public QWidget {
public:
    TForm();
    ~TForm() override;

    // The form's creation code: CreateControls, then whatever the controls do
    // once all of them exist (the folder tree's first selection), then OnCreate.
    void Create();

    // Texts of the window and its controls are UTF-8.
    void SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
    std::string Caption() const { return windowTitle().toStdString(); }

    void SetColor(TColor color);
    // The font of the form and its controls: a face name and, as the classic
    // platform gives it, a negative height in pixels at 96 dots per inch.
    void SetFont(const std::string& name, int height);
    // The order in which Tab moves the focus through these controls.
    void SetTabOrder(std::initializer_list<QWidget*> controls);

    // The button Enter presses where the focused control takes no Enter of
    // its own (the tree, the list), as in a dialog; it also takes the focus
    // when the focused button is disabled, so that the keys never go nowhere.
    void SetDefaultButton(TButton* button);
    TButton* DefaultButton() const { return defaultButton_; }

    // Position in screen pixels; client size (inside the frame) at design time.
    void SetPosition(int left, int top) { move(left, top); }
    void SetClientSize(int width, int height) { resize(width, height); }

    // Outer size, frame included.
    int Width() const;
    int Height() const;
    void SetWidth(int width);
    void SetHeight(int height);
    // The smallest outer size the window manager lets the user drag the
    // window to; the frame's share is taken off once the frame is known. On
    // a screen whose free area is smaller, the area's size (MinimumWithin).
    void SetMinOuterSize(int width, int height);

    // The outer size of the free area the window keeps to: its screen's,
    // less the panels, or the area given to FitInto.
    int WorkAreaWidth() const { return workArea_.width(); }
    int WorkAreaHeight() const { return workArea_.height(); }

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // Paints the form and all its controls now, without the message loop.
    void Repaint();

    // Places a control at design time and ties it to these edges.
    void PlaceControl(QWidget* control, int left, int top, int width, int height, TAnchors anchors);
    // The same for a control that sizes itself (a label): at its own size.
    void PlaceControl(QWidget* control, int left, int top, TAnchors anchors) {
        PlaceControl(control, left, top, control->sizeHint().width(), control->sizeHint().height(),
                     anchors);
    }

    // Keeps the window inside this area of the screen (FittedBounds), frame
    // included, also as it is resized later. Create does this for the
    // available area of the window's screen, so that a design larger than
    // the screen still fits it, even below the minimum size.
    void FitInto(const QRect& area);

    // Runs the action, through the application, when these keys ("F1",
    // "Ctrl+L") are pressed anywhere in the window.
    void AddShortcut(const char* keys, TNotifyEvent action);

    // Called with the path (raw bytes) of a file or folder dropped onto the
    // window from a file manager, the first one of several; set, the window
    // takes drops of local files.
    void SetOnDropPath(std::function<void(const std::string& path)> onDrop);

    // While refused (a run holds the window), a drop is turned down as the
    // drag enters, so that its source knows at once.
    void RefuseDrops(bool refuse);

    // Runs once, after CreateControls, when every control exists.
    void AfterControlsCreated(TNotifyEvent step) {
        afterControlsCreated_.push_back(std::move(step));
    }

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TNotifyEvent OnClose;

protected:
    // Builds the controls of the form, in creation order.
    virtual void CreateControls() {}

    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct TPlacement {
        QWidget* Control;
        QRect DesignBounds;
        TAnchors Anchors;
    };

    QSize FrameExtra() const;
    void ApplyAnchors();
    void ApplyMinOuterSize();
    void FitOnceFramed();

    std::vector<TPlacement> placements_;
    QSize designClientSize_;
    QSize minOuterSize_;
    QRect workArea_;
    // Fitted again once the window manager's frame is known: until then its
    // size was a guess.
    bool fitWhenFramed_ = false;
    std::vector<TNotifyEvent> afterControlsCreated_;
    std::function<void(const std::string& path)> onDropPath_;
    bool dropsRefused_ = false;
    TButton* defaultButton_ = nullptr;
};

} // namespace kolbrant
