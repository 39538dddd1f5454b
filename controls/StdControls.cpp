#include "StdControls.h"

#include "Application.h"

namespace kolbrant {

TLabel::TLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    resize(sizeHint());
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) Application->CallHandler(OnClick);
    });
}

} // namespace kolbrant
