#pragma once

#include "Form.h"

#include <QPixmap>
#include <QPushButton>

#include <string>
#include <vector>

namespace kolbrant {

// A label of one line of plain text that sizes itself to its caption,
// keeping its left and top.
class TLabel : public QWidget {
public:
    explicit TLabel(QWidget* parent);

    // Sets the text. The label fits its size to the new text when it is next
    // painted at once (Repaint) or when the message loop runs again.
    void SetCaption(const std::string& caption) { SetCaption(QString::fromStdString(caption)); }
    void SetCaption(const char* caption) { SetCaption(QString::fromUtf8(caption)); }
    void SetCaption(const QString& caption);
    std::string Caption() const { return caption_.toStdString(); }

    // Paints the label now, without the message loop: its own area only.
    void Repaint();

    // The widest the label grows; a longer caption is shown elided in the
    // middle, and whole in the label's tooltip. 0: no limit.
    void SetMaxWidth(int width);

    // Whether the caption is shown elided.
    bool IsElided() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TTextPiece {
        QString Text;
        QPixmap Picture; // null for blanks
        qreal Advance = 0;
    };

    void FitToCaption();
    bool IsDrawnInPieces() const;
    const TTextPiece& Piece(QStringView text) const;
    // Calls draw(piece, x) for each piece of the caption in turn; returns the
    // width of them all.
    template <class TDraw> qreal ForEachPiece(TDraw draw) const;

    QString caption_;
    int maxWidth_ = 0;
    bool fitted_ = true;
    bool fitPosted_ = false;
    mutable std::vector<TTextPiece> pieces_;
    mutable qreal piecesRatio_ = 0;
};

// A push button whose OnClick runs through the application. Space and, as
// on the classic platform, Enter press it when it has the focus. Mouse and
// key input made while OnClick holds the window is dropped afterwards, not
// replayed.
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    // "&" marks the letter that Alt with it presses the button by.
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    std::string Caption() const { return text().toStdString(); }

    // A focused button that is disabled gives the focus to its form's
    // default button.
    void SetEnabled(bool enabled);
    bool Enabled() const { return isEnabled(); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The name a screen reader gives a control (UTF-8): what it is, where its
// own text does not say.
inline void SetAccessibleName(QWidget* control, const std::string& name) {
    control->setAccessibleName(QString::fromStdString(name));
}

// A path (raw bytes) as the window shows it: in UTF-8, decoded as the file
// system's names are.
std::string DisplayPath(const std::string& path);

// The path (raw bytes) of a text the user typed (UTF-8), encoded as the file
// system's names are.
std::string PathFromDisplay(const std::string& text);

} // namespace kolbrant
