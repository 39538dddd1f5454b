#include "StdControls.h"

#include "Application.h"

#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace kolbrant {

TLabel::TLabel(QWidget* parent) : QWidget(parent) {
    // The label fills its own background, so that an immediate repaint
    // paints the label alone and not the form beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TLabel::sizeHint() const {
    QFontMetrics metrics(font());
    // Drawn in pieces, the text is as wide as its pieces, which are measured once.
    int width = IsDrawnInPieces() ? qCeil(ForEachPiece([](const TTextPiece&, qreal) {}))
                                  : metrics.horizontalAdvance(caption_);
    if (maxWidth_ > 0) width = std::min(width, maxWidth_);
    return QSize(width, metrics.height());
}

void TLabel::SetMaxWidth(int width) {
    maxWidth_ = width;
    fitted_ = false;
    FitToCaption();
}

bool TLabel::IsElided() const {
    return maxWidth_ > 0 && QFontMetrics(font()).horizontalAdvance(caption_) > maxWidth_;
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    setAccessibleName(caption);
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
    QSize size = sizeHint();
    if (size != this->size()) resize(size);
    setToolTip(IsElided() ? caption_ : QString());
}

void TLabel::Repaint() {
    FitToCaption();
    repaint();
}

// Shaping and drawing a text with the font costs more than scanning a small
// file, and a run repaints the progress text after every file. Text that
// shapes as the sum of its pieces is drawn from pieces drawn once: each digit
// alone, and the runs between the digits. That is text of Latin letters,
// digits and signs without combining marks, which need no reordering or
// joining, and no control characters, which the font does not draw alike.
bool TLabel::IsDrawnInPieces() const {
    return std::all_of(caption_.begin(), caption_.end(), [](QChar c) {
        char16_t code = c.unicode();
        return code >= 0x20 && code < 0x300 && !(code >= 0x7F && code < 0xA0) && code != 0xAD;
    });
}

template <class TDraw> qreal TLabel::ForEachPiece(TDraw draw) const {
    qreal x = 0;
    for (qsizetype start = 0; start < caption_.size();) {
        qsizetype end = start + 1;
        if (!caption_[start].isDigit())
            while (end < caption_.size() && !caption_[end].isDigit())
                ++end;
        const TTextPiece& piece = Piece(QStringView(caption_).mid(start, end - start));
        draw(piece, x);
        x += piece.Advance;
        start = end;
    }
    return x;
}

// A piece of text drawn once into a picture on the label's background, at its
// font, colours and pixel ratio; the pieces are forgotten when any of those
// change. An opaque picture is copied, not blended, when it is drawn. A label
// holds few distinct pieces, so they are kept in a short list.
const TLabel::TTextPiece& TLabel::Piece(QStringView text) const {
    qreal ratio = devicePixelRatioF();
    if (ratio != piecesRatio_) {
        pieces_.clear();
        piecesRatio_ = ratio;
    }
    for (const TTextPiece& piece : pieces_)
        if (piece.Text == text) return piece;
    constexpr std::size_t kMostPieces = 64;
    if (pieces_.size() >= kMostPieces) pieces_.clear();
    TTextPiece& piece = pieces_.emplace_back();
    piece.Text = text.toString();
    QFontMetricsF metrics(font());
    piece.Advance = metrics.horizontalAdvance(piece.Text);
    if (piece.Text.trimmed().isEmpty()) return piece;
    QSize size(qCeil(piece.Advance), qCeil(metrics.height()));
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

void TLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(backgroundRole()));
    if (!IsDrawnInPieces() || IsElided()) {
        painter.setPen(palette().color(QPalette::WindowText));
        QString shown =
            IsElided() ? fontMetrics().elidedText(caption_, Qt::ElideMiddle, width()) : caption_;
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        return;
    }
    int y = (height() - QFontMetrics(font()).height()) / 2;
    ForEachPiece([&](const TTextPiece& piece, qreal x) {
        if (!piece.Picture.isNull()) painter.drawPixmap(qRound(x), y, piece.Picture);
    });
}

// A button pressed while a handler holds the window (the Stop) runs its own
// handler at once, beside it.
TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (Application->Holding())
            Application->CallHandler(OnClick);
        else
            Application->CallHandlerDroppingInput(OnClick);
    });
}

void TButton::SetEnabled(bool enabled) {
    if (!enabled && hasFocus()) {
        auto* form = dynamic_cast<TForm*>(window());
        TButton* fallback = form ? form->DefaultButton() : nullptr;
        if (fallback && fallback != this && fallback->isEnabled())
            fallback->setFocus(Qt::OtherFocusReason);
    }
    setEnabled(enabled);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

std::string DisplayPath(const std::string& path) {
    return QFile::decodeName(path.c_str()).toStdString();
}

std::string PathFromDisplay(const std::string& text) {
    return QFile::encodeName(QString::fromStdString(text)).toStdString();
}

} // namespace kolbrant
