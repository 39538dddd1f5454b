#pragma once

#include "Form.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace kolbrant {

// A label of one line of plain text that sizes itself to its caption,
// keeping its left and top.
class TLabel : public QWidget {
public:
    explicit TLabel(QWidget* parent);

    // Sets the text. Measuring text costs more than a run spends on a small
    // file, so the label fits its size to the new text when it is next
    // painted at once (Repaint) or when the message loop runs again.
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    // Paints the label now, without the message loop. A screen shows no more
    // than about a hundred frames a second, so a label repainted more often
    // than every RepaintInterval milliseconds is painted at the next chance
    // instead: the next immediate repaint or the message loop.
    void Repaint();
    void SetRepaintInterval(int milliseconds) { repaintInterval_ = milliseconds; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FitToCaption();

    QString caption_;
    bool fitted_ = true;
    bool fitPosted_ = false;
    int repaintInterval_ = 10;
    QElapsedTimer sinceRepaint_;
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
