#include "StdControls.h"

#include "Application.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace kolbrant {

TLabel::TLabel(QWidget* parent) : QWidget(parent) {
    // The label fills its own background, so that an immediate repaint
    // paints the label alone and not the form beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TLabel::sizeHint() const {
    QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(caption_), metrics.height());
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    fitted_ = false;
    if (fitPosted_) return;
    fitPosted_ = true;
    // Not marked for painting here: a repaint of another control meanwhile
    // would paint this one too, and Repaint paints it anyway.
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPosted_ = false;
            if (fitted_) return;
            FitToCaption();
            update();
        },
        Qt::QueuedConnection);
}

void TLabel::FitToCaption() {
    if (fitted_) return;
    fitted_ = true;
    if (caption_.size() == fittedLength_ && !size().isEmpty()) return;
    fittedLength_ = caption_.size();
    resize(sizeHint());
}

void TLabel::Repaint() {
    FitToCaption();
    repaint();
}

namespace {

// Whether text shapes as the sum of its pieces: Latin letters, digits and
// signs without combining marks, which need no reordering or joining.
bool IsSimpleText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

// Margin around a piece's pixmap, for the parts of glyphs that reach past
// their advance.
constexpr int kPieceMargin = 2;

} // namespace

// A piece of text drawn once into a transparent pixmap, at the label's font,
// colour and pixel ratio; the cache is emptied when any of those change.
const QPixmap& TLabel::PiecePixmap(QStringView piece) {
    QString key = piece.toString();
    auto found = pieces_.find(key);
    if (found != pieces_.end()) return *found;
    if (pieces_.size() > 256) pieces_.clear();
    QFontMetrics metrics(font());
    qreal ratio = devicePixelRatioF();
    QSize size(metrics.horizontalAdvance(key) + 2 * kPieceMargin, metrics.height());
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(QPoint(kPieceMargin, 0), size), Qt::AlignLeft | Qt::AlignVCenter, key);
    painter.end();
    return *pieces_.insert(key, pixmap);
}

void TLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        pieces_.clear();
    QWidget::changeEvent(event);
}

// Shaping and drawing a text costs more than scanning a small file, and a run
// repaints the progress text after every file. Simple text is drawn from
// pieces drawn once: each digit alone, and the runs between the digits.
void TLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(backgroundRole()));
    if (!IsSimpleText(caption_)) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
        return;
    }
    QFontMetrics metrics(font());
    int x = 0, y = (height() - metrics.height()) / 2;
    for (qsizetype start = 0; start < caption_.size();) {
        qsizetype end = start + 1;
        if (!caption_[start].isDigit())
            while (end < caption_.size() && !caption_[end].isDigit())
                ++end;
        const QPixmap& piece = PiecePixmap(QStringView(caption_).mid(start, end - start));
        painter.drawPixmap(x - kPieceMargin, y, piece);
        x += qRound(piece.width() / piece.devicePixelRatio()) - 2 * kPieceMargin;
        start = end;
    }
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this,
            [this] { Application->CallHandlerDroppingInput(OnClick); });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace kolbrant
