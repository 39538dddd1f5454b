#pragma once

#include "Form.h"

#include <QLabel>
#include <QPushButton>

namespace kolbrant {

// A label that sizes itself to its caption, keeping its left and top.
class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent);

    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }

    // Paints the label now, without the message loop.
    void Repaint() { repaint(); }
};

// A push button whose OnClick runs through the application.
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    TNotifyEvent OnClick;
};

} // namespace kolbrant
