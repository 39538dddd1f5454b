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

} // namespace

// A piece of text drawn once into a picture on the label's background, at its
// font, colours and pixel ratio; the pieces are forgotten when any of those
// change. An opaque picture is copied, not blended, when it is drawn. A label
// holds few distinct pieces, so they are kept in a short list.
const TLabel::TTextPiece& TLabel::Piece(QStringView text) {
    for (const TTextPiece& piece : pieces_)
        if (piece.Text == text) return piece;
    constexpr std::size_t kMostPieces = 64;
    if (pieces_.size() >= kMostPieces) pieces_.clear();
    TTextPiece& piece = pieces_.emplace_back();
    piece.Text = text.toString();
    QFontMetrics metrics(font());
    piece.Advance = metrics.horizontalAdvance(piece.Text);
    if (piece.Text.trimmed().isEmpty()) return piece;
    qreal ratio = devicePixelRatioF();
    QSize size(piece.Advance, metrics.height());
    piece.Picture = QPixmap(size * ratio);
    piece.Picture.setDevicePixelRatio(ratio);
    piece.Picture.fill(palette().color(backgroundRole()));
    QPainter painter(&piece.Picture);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, piece.Text);
    return piece;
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
        const TTextPiece& piece = Piece(QStringView(caption_).mid(start, end - start));
        if (!piece.Picture.isNull()) painter.drawPixmap(x, y, piece.Picture);
        x += piece.Advance;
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
