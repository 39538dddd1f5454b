#include "Form.h"

#include "Application.h"
#include "StdControls.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QWindow>

namespace kolbrant {

TForm::TForm() : QWidget(nullptr) {}

TForm::~TForm() {
    if (Application) Application->ForgetForm(this);
}

void TForm::Create() {
    CreateControls();
    designClientSize_ = size();
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        FitInto(screen->availableGeometry());
        fitWhenFramed_ = true;
    }
    for (const TNotifyEvent& step : afterControlsCreated_)
        Application->CallHandler(step);
    afterControlsCreated_.clear();
    Application->CallHandler(OnCreate);
}

void TForm::FitInto(const QRect& area) {
    workArea_ = area;
    ApplyMinOuterSize();
    QSize extra = FrameExtra();
    TBounds fitted =
        FittedBounds({pos().x(), pos().y(), width() + extra.width(), height() + extra.height()},
                     {area.x(), area.y(), area.width(), area.height()});
    resize(fitted.Width - extra.width(), fitted.Height - extra.height());
    move(fitted.Left, fitted.Top);
}

// Until the window manager has framed the window its frame is not known (nor
// on a platform without one): a title bar and thin borders, as window
// managers draw them, stand in for it, so that the window is rather fitted
// too small than too large.
QSize TForm::FrameExtra() const {
    QSize extra = frameGeometry().size() - size();
    bool known = !extra.isNull() || (windowHandle() && !windowHandle()->frameMargins().isNull());
    return known ? extra : QSize(4 + 4, 30 + 4);
}

int TForm::Width() const {
    return width() + FrameExtra().width();
}
int TForm::Height() const {
    return height() + FrameExtra().height();
}
void TForm::SetWidth(int width) {
    resize(width - FrameExtra().width(), size().height());
}
void TForm::SetHeight(int height) {
    resize(size().width(), height - FrameExtra().height());
}

void TForm::Repaint() {
    // Controls that paint their whole area themselves are left out of their
    // parent's paint unless they are marked for painting too.
    for (QWidget* control : findChildren<QWidget*>())
        control->update();
    repaint();
}

void TForm::SetColor(TColor) {
    // clBtnFace is the palette's window colour.
    setAutoFillBackground(true);
}

void TForm::SetFont(const std::string& name, int height) {
    QFont font(QString::fromStdString(name));
    font.setPixelSize(height < 0 ? -height : height);
    setFont(font);
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
}

void TForm::SetDefaultButton(TButton* button) {
    if (defaultButton_) defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (defaultButton_) defaultButton_->setDefault(true);
}

// An Enter that no control took: the tree and the list pass it on.
void TForm::keyPressEvent(QKeyEvent* event) {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && defaultButton_ &&
        defaultButton_->isEnabled() && defaultButton_->isVisible()) {
        if (!event->isAutoRepeat()) defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::SetMinOuterSize(int width, int height) {
    minOuterSize_ = QSize(width, height);
    ApplyMinOuterSize();
}

// The window manager learns the minimum as a client size; the frame it draws
// is known only once the window is shown, and may change after.
void TForm::ApplyMinOuterSize() {
    if (minOuterSize_.isEmpty()) return;
    QSize outer(MinimumWithin(minOuterSize_.width(), workArea_.width()),
                MinimumWithin(minOuterSize_.height(), workArea_.height()));
    QSize minimum = (outer - FrameExtra()).expandedTo(QSize(1, 1));
    if (minimumSize() != minimum) setMinimumSize(minimum);
}

void TForm::PlaceControl(QWidget* control, int left, int top, int width, int height,
                         TAnchors anchors) {
    control->setGeometry(left, top, width, height);
    placements_.push_back({control, QRect(left, top, width, height), anchors});
}

void TForm::ApplyAnchors() {
    if (designClientSize_.isEmpty()) return;
    QSize delta = size() - designClientSize_;
    for (const TPlacement& p : placements_) {
        QRect now = p.Control->geometry();
        TBounds bounds = AnchoredBounds({p.DesignBounds.left(), p.DesignBounds.top(),
                                         p.DesignBounds.width(), p.DesignBounds.height()},
                                        {now.left(), now.top(), now.width(), now.height()},
                                        delta.width(), delta.height(), p.Anchors);
        p.Control->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    }
}

void TForm::FitOnceFramed() {
    if (!fitWhenFramed_ || !windowHandle() || windowHandle()->frameMargins().isNull()) return;
    fitWhenFramed_ = false;
    if (!workArea_.contains(frameGeometry())) FitInto(workArea_);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitOnceFramed();
    ApplyMinOuterSize();
    ApplyAnchors();
    Application->CallHandler(OnResize);
}

void TForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitOnceFramed();
    ApplyMinOuterSize();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyMinOuterSize();
}

void TForm::AddShortcut(const char* keys, TNotifyEvent action) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [action = std::move(action)] { Application->CallHandler(action); });
}

void TForm::SetOnDropPath(std::function<void(const std::string& path)> onDrop) {
    onDropPath_ = std::move(onDrop);
    setAcceptDrops(onDropPath_ && !dropsRefused_);
}

void TForm::RefuseDrops(bool refuse) {
    dropsRefused_ = refuse;
    setAcceptDrops(onDropPath_ && !dropsRefused_);
}

namespace {

// The first local file of a drop, as raw bytes; empty when it holds none.
std::string FirstLocalPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
    return {};
}

} // namespace

void TForm::dragEnterEvent(QDragEnterEvent* event) {
    if (onDropPath_ && !dropsRefused_ && !FirstLocalPath(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm::dragMoveEvent(QDragMoveEvent* event) {
    if (dropsRefused_) event->ignore();
}

void TForm::dropEvent(QDropEvent* event) {
    std::string path = FirstLocalPath(event->mimeData());
    if (!onDropPath_ || dropsRefused_ || path.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Application->CallHandler([&] { onDropPath_(path); });
}

void TForm::closeEvent(QCloseEvent* event) {
    if (Application->Holding()) {
        Application->CloseAfterHandler();
        event->ignore();
        return;
    }
    // A close whose handler fails shows the error once and still takes
    // place: a window that cannot be closed is no choice to leave the user.
    Application->CallHandler(OnClose);
    event->accept();
}

} // namespace kolbrant
