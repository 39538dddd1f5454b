#pragma once

// What the window's tests share: a fixture that opens the window with a HOME
// and working directory of its own, and the means to watch its paints and to
// post input as the window system delivers it.

#include "Application.h"
#include "Contrast.h"
#include "FindingsWindow.h"
#include "IoError.h"
#include "ScanRun.h"
#include "TestFiles.h"
#include "TextFile.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItem>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kolbrant {

using test::ReadFile;
using test::TTempDir;
using test::TWorkingDirectory;
using test::WriteFile;

// Records the progress display each time Label2 is painted.
class TPaintRecorder : public QObject {
public:
    std::vector<std::pair<std::string, QString>> Frames; // Label2's caption, the gauge's text

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Frames.emplace_back(Form1->Label2->Caption(), Form1->Gauge1->Text());
        return false;
    }
};

// Counts the paint events of a widget; an immediate repaint is one at once.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// Each test opens the window with its own HOME (whose Desktop is the tree's
// root) and working directory; error boxes are recorded, never shown.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((home / "Desktop").c_str(), 0755), 0);
        ::setenv("HOME", home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        Application->SetErrorBoxHook([this](const std::string& m) { errors.push_back(m); });
    }

    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        Application->SetErrorBoxHook(nullptr);
        Application->SetDesktopHooks({});
    }

    void OpenWindow() {
        Application->CreateForm(Form1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    // The documents the window opens are recorded in opened, not opened; the
    // desktop's program is found while opens holds.
    void RecordOpenedDocuments() {
        Application->SetDesktopHooks({[this](const std::string& path) {
                                          opened.push_back(path);
                                          return opens;
                                      },
                                      nullptr, nullptr});
    }

    std::string Desktop() const { return home / "Desktop"; }

    TTempDir home, work;
    TWorkingDirectory cwd{work.Path()};
    std::vector<std::string> errors;
    std::vector<std::string> opened;
    bool opens = true;
};

inline const std::string kTen(10, ' ');

// Handles window events until the condition holds or two seconds have passed.
inline bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(2000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

// Posts a click as the window system delivers it: to the target's window, at
// the position in it.
inline void PostClick(QWidget* target, QPoint at) {
    QWindow* window = target->window()->windowHandle();
    QPointF position = target->mapTo(target->window(), at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            window,
            new QMouseEvent(type, position, window->mapToGlobal(position), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

inline void PostKey(Qt::Key key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(Form1->windowHandle(),
                                    new QKeyEvent(type, key, Qt::NoModifier));
}

// Posts input the first time the control it watches (the gauge, which
// repaints at once on each whole percent) is painted while Label2 holds this
// caption.
class TInputDuringRun : public QObject {
public:
    TInputDuringRun(std::string caption, std::function<void()> post)
        : caption_(std::move(caption)), post_(std::move(post)) {}
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && Form1->Label2->Caption() == caption_) {
            if (Paints++ == 0) post_();
        }
        return false;
    }

private:
    std::string caption_;
    std::function<void()> post_;
};

} // namespace kolbrant
