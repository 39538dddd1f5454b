#include "StdControls.h"

#include "Application.h"

#include <QPainter>

namespace kolbrant {

TLabel::TLabel(QWidget* parent) : QWidget(parent) {}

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
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPosted_ = false;
            FitToCaption();
        },
        Qt::QueuedConnection);
}

void TLabel::FitToCaption() {
    if (fitted_) return;
    fitted_ = true;
    resize(sizeHint());
    update();
}

void TLabel::Repaint() {
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < repaintInterval_) return;
    FitToCaption();
    repaint();
    sinceRepaint_.start();
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] { Application->CallHandler(OnClick); });
}

} // namespace kolbrant
