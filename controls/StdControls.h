#pragma once

#include "Form.h"

#include <QPixmap>
#include <QPushButton>

#include <vector>

namespace kolbrant {

// A label of one line of plain text that sizes itself to its caption,
// keeping its left and top.
class TLabel : public QWidget {
public:
    explicit TLabel(QWidget* parent);

    // Sets the text. The label fits its size to the new text when it is next
    // painted at once (Repaint) or when the message loop runs again.
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    // Paints the label now, without the message loop: its own area only,
    // and the text is measured again only when its length has changed (a run
    // repaints the progress text after every file, where the digits change
    // but rarely the length; the trailing spaces leave room for a wider one).
    void Repaint();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    void changeEvent(QEvent* event) override;

private:
    void FitToCaption();
    struct TTextPiece {
        QString Text;
        QPixmap Picture; // null for blanks
        int Advance = 0;
    };
    const TTextPiece& Piece(QStringView text);

    QString caption_;
    qsizetype fittedLength_ = 0;
    std::vector<TTextPiece> pieces_;
    bool fitted_ = true;
    bool fitPosted_ = false;
};

// A push button whose OnClick runs through the application. Space and, as
// on the classic platform, Enter press it when it has the focus. Mouse and
// key input made while OnClick holds the window is dropped afterwards, not
// replayed.
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kolbrant
