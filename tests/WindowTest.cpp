#include "Application.h"
#include "Contrast.h"
#include "IoError.h"
#include "ReportText.h"
#include "ScanRun.h"
#include "TestFiles.h"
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
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItem>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kolbrant {
namespace {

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
    }

    void OpenWindow() {
        Application->CreateForm(Form1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    std::string Desktop() const { return home / "Desktop"; }

    TTempDir home, work;
    TWorkingDirectory cwd{work.Path()};
    std::vector<std::string> errors;
};

const std::string kTen(10, ' ');

// Handles window events until the condition holds or two seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(2000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

TEST_F(MainWindow, StartsOnTheDesktopWithTheDesignLayout) {
    WriteFile(Desktop() + "/b.txt", "");
    WriteFile(Desktop() + "/a.txt", "");
    WriteFile(Desktop() + "/.hidden", "");
    OpenWindow();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Form1->Caption(), "Vemarik - Kolbrant v0.3");
    EXPECT_EQ(Form1->ClientWidth(), 862);
    EXPECT_EQ(Form1->ClientHeight(), 606);
    EXPECT_EQ(Form1->ShellTreeView1->Path(), Desktop());
    EXPECT_EQ(Form1->ShellListView1->ItemPaths(),
              (std::vector<std::string>{Desktop() + "/a.txt", Desktop() + "/b.txt"}));
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 2" + kTen);
    EXPECT_EQ(Form1->Gauge1->MaxValue(), 2);
    EXPECT_EQ(Form1->Gauge1->Text(), "0%");
    EXPECT_EQ(Form1->Label5->Caption(), Desktop());
    EXPECT_EQ(Form1->Button1->Caption(), "Go!");
    // The program's own icon, built into it, in its small and large sizes.
    const QList<QSize> iconSizes = Form1->windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(256, 256)));
    EXPECT_EQ(Form1->ShellTreeView1->geometry(), QRect(8, 8, 313, 473));
    EXPECT_EQ(Form1->ShellListView1->geometry(), QRect(328, 32, 521, 449));
    EXPECT_EQ(Form1->Button1->geometry(), QRect(8, 488, 273, 57));
    EXPECT_EQ(Form1->Gauge1->geometry(), QRect(8, 568, 841, 25));
    EXPECT_EQ(Form1->Label2->pos(), QPoint(8, 552));
    EXPECT_EQ(Form1->Label5->pos(), QPoint(328, 8));
}

TEST_F(MainWindow, KeepsItsMinimumSizeAndMovesControlsWithTheEdges) {
    OpenWindow();
    Form1->resize(500, 400);
    EXPECT_TRUE(WaitFor([] { return Form1->Width() == 640 && Form1->Height() == 480; }))
        << Form1->Width() << " x " << Form1->Height();
    Form1->SetWidth(1000);
    Form1->SetHeight(700);
    EXPECT_TRUE(WaitFor([] { return Form1->Width() == 1000 && Form1->Height() == 700; }))
        << Form1->Width() << " x " << Form1->Height();
    // Controls keep their distance to the edges they are tied to.
    const int dx = Form1->ClientWidth() - 862, dy = Form1->ClientHeight() - 606;
    EXPECT_GT(dx, 100);
    EXPECT_EQ(Form1->ShellTreeView1->geometry(), QRect(8, 8, 313 + dx, 473 + dy));
    EXPECT_EQ(Form1->ShellListView1->geometry(), QRect(328 + dx, 32, 521, 449 + dy));
    EXPECT_EQ(Form1->Label5->pos(), QPoint(328 + dx, 8));
    EXPECT_EQ(Form1->Button1->geometry(), QRect(8, 488 + dy, 273, 57));
    EXPECT_EQ(Form1->Label2->pos(), QPoint(8, 552 + dy));
    EXPECT_EQ(Form1->Gauge1->geometry(), QRect(8, 568 + dy, 841 + dx, 25));
}

// A window keeps its design bounds where they fit the screen's available
// area; otherwise it is moved, and where still needed made smaller, never
// below its minimum size.
TEST(Layout, AWindowIsFittedIntoTheScreen) {
    struct TFitCase {
        const char* Name;
        TBounds Window, Area, Fitted;
    };
    const std::vector<TFitCase> cases = {
        {"fits", {191, 114, 870, 640}, {0, 0, 1600, 1000}, {191, 114, 870, 640}},
        {"moved", {191, 114, 870, 640}, {0, 0, 1000, 700}, {130, 60, 870, 640}},
        {"moved and shrunk", {191, 114, 870, 640}, {0, 24, 800, 600}, {0, 24, 800, 600}},
        {"never below the minimum", {191, 114, 870, 640}, {0, 0, 600, 400}, {0, 0, 640, 480}},
        {"onto the screen from the left",
         {-300, -20, 870, 640},
         {0, 0, 1600, 1000},
         {0, 0, 870, 640}},
        {"a second screen's area",
         {191, 114, 870, 640},
         {1600, 0, 1280, 1024},
         {1600, 114, 870, 640}},
    };
    for (const TFitCase& c : cases)
        EXPECT_EQ(FittedBounds(c.Window, c.Area, 640, 480), c.Fitted) << c.Name;
}

// At a scale that makes the screen's area small, the whole window is on it.
TEST_F(MainWindow, FitsAScreenSmallerThanItsDesign) {
    OpenWindow();
    const QRect area(0, 0, 1067, 640); // 1600 x 1000 at 1.5, less a panel
    Form1->FitInto(area);
    EXPECT_TRUE(WaitFor([&] { return area.contains(Form1->frameGeometry()); }))
        << Form1->frameGeometry().x() << ", " << Form1->frameGeometry().y() << ", "
        << Form1->Width() << " x " << Form1->Height();
    EXPECT_GE(Form1->Width(), 640);
    EXPECT_GE(Form1->Height(), 480);
    EXPECT_EQ(Form1->Gauge1->geometry().bottom(), Form1->ClientHeight() - 14) << "anchored";
}

TEST_F(MainWindow, RunShowsProgressAfterEachFileAndWritesTheReports) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/one.c", "{(}\r\n");
    WriteFile(folder + "/two.c", "{[]}");
    WriteFile(folder + "/three.c", "\r\n{]}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 3" + kTen);
    EXPECT_EQ(Form1->Label5->Caption(), folder);

    // Each file's count is set when the file is done: the gauge, which
    // repaints at once on each whole percent, shows it with its own.
    TPaintRecorder recorder;
    Form1->Gauge1->installEventFilter(&recorder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(errors.empty());
    const std::vector<std::pair<std::string, QString>> progress = {
        {"Prohledáno: 1 / 3" + kTen, "33%"},
        {"Prohledáno: 2 / 3" + kTen, "66%"},
        {"Prohledáno: 3 / 3" + kTen, "100%"},
    };
    // The whole window is painted before the run, then the gauge after each file.
    auto& frames = recorder.Frames;
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.front().first, "Prohledáno: 0 / 3" + kTen);
    EXPECT_EQ(std::vector(frames.begin() + 1, frames.end()), progress);
    EXPECT_EQ(Form1->Label2->size(), Form1->Label2->sizeHint()) << "sized to its caption";
    Form1->Gauge1->removeEventFilter(&recorder);

    std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    TTempDir direct;
    TWorkingDirectory directCwd(direct.Path());
    RunBracketScan(folder, {folder + "/one.c", folder + "/three.c", folder + "/two.c"}, nullptr);
    EXPECT_EQ(plain, ReadFile("vystup.txt"));
    EXPECT_EQ(bbcode, ReadFile("vystupBB.txt"));
    EXPECT_NE(plain.find("one.c"), std::string::npos);

    // Another folder resets the display for it.
    Form1->ShellTreeView1->SetPath(Desktop());
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 0" + kTen);
    EXPECT_EQ(Form1->Gauge1->MaxValue(), 0);
    EXPECT_EQ(Form1->Gauge1->Text(), "0%");
}

TEST_F(MainWindow, ErrorsReachTheErrorBoxAndLeaveTheWindowUsable) {
    std::string folder = Desktop() + "/f";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const char* name : {"a", "b", "c"})
        WriteFile(folder + "/" + name, "{(}");
    OpenWindow();

    Application->CallHandler([] { Form1->ShellTreeView1->SetPath("/no/such/folder"); });
    Application->CallHandler([] { Form1->ShellTreeView1->SetPath("relative"); });
    EXPECT_EQ(errors, (std::vector<std::string>{"Error setting path: \"/no/such/folder\"",
                                                "Error setting path: \"relative\""}));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), Desktop());

    errors.clear();
    Form1->ShellTreeView1->SetPath(folder);
    ASSERT_EQ(::unlink((folder + "/b").c_str()), 0);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"File not found.\n" + folder + "/b"});
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 1 / 3" + kTen);
    EXPECT_EQ(Form1->Gauge1->Text(), "33%");

    errors.clear();
    WriteFile(folder + "/b", "");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 3 / 3" + kTen);
}

TEST_F(MainWindow, SetPathOpensHiddenAndRootFolders) {
    std::string hidden = home / ".config/app";
    ASSERT_EQ(std::system(("mkdir -p '" + hidden + "'").c_str()), 0);
    OpenWindow();
    Form1->ShellTreeView1->SetPath(hidden + "/");
    EXPECT_EQ(Form1->ShellTreeView1->Path(), hidden);
    Form1->ShellTreeView1->SetPath("/");
    EXPECT_EQ(Form1->ShellTreeView1->Path(), "/");
    EXPECT_EQ(Form1->Label5->Caption(), "/");
}

TEST_F(MainWindow, FileNamesShowWholeUpToTheListsWidth) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::vector<std::string> names = {
        "analyza_vstupu.cpp",          "hlavni_okno.cpp",    "hlavni_okno.h",
        "nastaveni_programu.h",        "pomocne_funkce.cpp", "zz.c",
        std::string(235, 'w') + ".txt"};
    for (const std::string& name : names)
        WriteFile(folder + "/" + name, "");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    TShellListView& list = *Form1->ShellListView1;
    ASSERT_TRUE(WaitFor([&] { return list.visualRect(list.model()->index(0, 0)).isValid(); }));

    const int listWidth = list.viewport()->width();
    for (int row = 0; row < list.Count(); ++row) {
        QModelIndex index = list.model()->index(row, 0);
        QString name = index.data().toString();
        QRect item = list.visualRect(index);
        int needed = list.fontMetrics().horizontalAdvance(name) + list.iconSize().width();
        SCOPED_TRACE(name.left(40).toStdString());
        EXPECT_LE(item.width(), listWidth);
        if (needed < listWidth - 40) {
            EXPECT_GE(item.width(), needed) << "shown whole";
        }

        // Only a name cut short explains itself in a tooltip.
        QHelpEvent help(QEvent::ToolTip, item.center(),
                        list.viewport()->mapToGlobal(item.center()));
        QCoreApplication::sendEvent(list.viewport(), &help);
        if (needed > listWidth) {
            // Whole, in lines no wider than half the screen.
            EXPECT_TRUE(QToolTip::isVisible());
            QStringList lines = QToolTip::text().split('\n');
            EXPECT_GT(lines.size(), 1);
            EXPECT_EQ(lines.join(QString()), name);
            for (const QString& line : lines)
                EXPECT_LE(list.fontMetrics().horizontalAdvance(line), 800);
        } else {
            EXPECT_NE(QToolTip::text(), name);
        }
    }
    QToolTip::hideText();
}

// A path longer than the room over the file list is elided in the middle and
// shown whole in the label's tooltip; a short one is shown as it is.
TEST_F(MainWindow, ALongPathIsElidedAndWholeInItsTooltip) {
    std::string folder = Desktop();
    for (int depth = 0; depth < 6; ++depth) {
        folder += "/slozka_s_dlouhym_jmenem_" + std::to_string(depth);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    OpenWindow();
    EXPECT_FALSE(Form1->Label5->IsElided());
    EXPECT_EQ(Form1->Label5->toolTip(), "");
    Form1->ShellTreeView1->SetPath(folder);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form1->Label5->Caption(), folder);
    EXPECT_TRUE(Form1->Label5->IsElided());
    EXPECT_LE(Form1->Label5->width(), 521);
    EXPECT_EQ(Form1->Label5->toolTip().toStdString(), folder);
    EXPECT_LE(Form1->Label5->geometry().right(), Form1->ShellListView1->geometry().right());
}

// The hint of an unreadable folder is quiet but readable: at least 4.5:1
// against the list's background, in light and dark colours alike.
TEST(Contrast, QuietTextStaysReadable) {
    struct TColours {
        const char* Name;
        TRgb Text, Background;
    };
    const std::vector<TColours> themes = {
        {"light", {0, 0, 0}, {255, 255, 255}},
        {"dark", {255, 255, 255}, {45, 45, 45}},
        {"dark blue", {220, 220, 230}, {20, 24, 40}},
        {"low contrast already", {90, 90, 90}, {60, 60, 60}},
    };
    EXPECT_NEAR(ContrastRatio({0xBE, 0xBE, 0xBE}, {255, 255, 255}), 1.9, 0.05);
    for (const TColours& theme : themes) {
        TRgb quiet = QuietTextColor(theme.Text, theme.Background);
        double textContrast = ContrastRatio(theme.Text, theme.Background);
        EXPECT_GE(ContrastRatio(quiet, theme.Background), std::min(4.5, textContrast))
            << theme.Name;
        EXPECT_LE(ContrastRatio(quiet, theme.Background), textContrast) << theme.Name;
        if (textContrast > 6) {
            EXPECT_NE(quiet, theme.Text) << theme.Name << ": quieter than text";
        }
    }
}

TEST_F(MainWindow, WindowManagerIsToldTheMinimumSize) {
    OpenWindow();
    QSize frame = Form1->frameGeometry().size() - Form1->size();
    EXPECT_EQ(Form1->minimumSize(), QSize(640, 480) - frame);
}

TEST_F(MainWindow, EnterOnTheFocusedButtonPressesIt) {
    WriteFile(Desktop() + "/a.c", "{(}");
    OpenWindow();
    for (auto [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                  std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        ::unlink("vystup.txt");
        Form1->Button1->setFocus();
        QTest::keyClick(Form1->Button1, key, modifiers);
        EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 1 / 1" + kTen);
        EXPECT_NE(ReadFile("vystup.txt").find("a.c"), std::string::npos);
    }
}

// Posts a click as the window system delivers it: to the target's window, at
// the position in it.
void PostClick(QWidget* target, QPoint at) {
    QWindow* window = target->window()->windowHandle();
    QPointF position = target->mapTo(target->window(), at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            window,
            new QMouseEvent(type, position, window->mapToGlobal(position), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

void PostKey(Qt::Key key) {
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

TEST_F(MainWindow, InputMadeDuringARunIsDroppedButACloseStillCloses) {
    std::string folder = Desktop() + "/src", other = Desktop() + "/jiny";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    for (const char* name : {"a.c", "b.c", "c.c"})
        WriteFile(folder + "/" + name, "{(}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTreeWidgetItem* otherItem = Form1->ShellTreeView1->currentItem()->parent()->child(0);
    ASSERT_EQ(otherItem->text(0), "jiny");
    QRect otherRect = Form1->ShellTreeView1->visualItemRect(otherItem);
    Form1->Button1->setFocus();

    // During the first file: a click on "Go!", one on another folder, Return.
    TInputDuringRun input("Prohledáno: 1 / 3" + kTen, [&] {
        PostClick(Form1->Button1, Form1->Button1->rect().center());
        PostClick(Form1->ShellTreeView1->viewport(), otherRect.center());
        PostKey(Qt::Key_Return);
    });
    Form1->Gauge1->installEventFilter(&input);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(input.Paints, 1) << "one run only";
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 3 / 3" + kTen);

    // Input after the run is handled as usual.
    PostClick(Form1->ShellTreeView1->viewport(), otherRect.center());
    EXPECT_TRUE(WaitFor([&] { return Form1->ShellTreeView1->Path() == other; }));
    Form1->ShellTreeView1->SetPath(folder);

    // A close asked for during a run closes the window after it.
    TInputDuringRun close("Prohledáno: 2 / 3" + kTen, [] {
        QCoreApplication::postEvent(Form1->windowHandle(), new QCloseEvent);
    });
    Form1->Gauge1->installEventFilter(&close);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return !Form1->isVisible(); }));
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 3 / 3" + kTen) << "the run went to its end";
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
    Form1->Gauge1->removeEventFilter(&input);
    Form1->Gauge1->removeEventFilter(&close);
}

// During a run the window keeps pace with the display: the progress text is
// painted at most once a frame, and a count that stands while a large file is
// scanned is on the screen meanwhile. The window's events but input are
// handled (a timer fires, as the window manager's pings are answered), and
// input made meanwhile is still dropped.
TEST_F(MainWindow, ARunPaintsOnceAFrameAndKeepsTheWindowAlive) {
    std::string folder = Desktop() + "/src", other = Desktop() + "/jiny";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    for (int i = 0; i < 300; ++i)
        WriteFile(folder + "/a" + std::to_string(1000 + i) + ".c", "{(}");
    // Last in the list: zeros that take a while to scan.
    int large = ::open((folder + "/zz.bin").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(large, 0);
    ASSERT_EQ(::ftruncate(large, 256 << 20), 0);
    ::close(large);
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTreeWidgetItem* otherItem = Form1->ShellTreeView1->currentItem()->parent()->child(0);
    ASSERT_EQ(otherItem->text(0), "jiny");
    QRect otherRect = Form1->ShellTreeView1->visualItemRect(otherItem);

    const std::string standing = "Prohledáno: 300 / 301" + kTen;
    TPaintRecorder label;
    Form1->Label2->installEventFilter(&label);
    std::vector<std::string> seenByTimer;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        seenByTimer.push_back(Form1->Label2->Caption());
        if (seenByTimer.back() == standing && seenByTimer.size() < 1000)
            PostClick(Form1->ShellTreeView1->viewport(), otherRect.center());
    });
    timer.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    const qint64 ran = elapsed.elapsed();
    timer.stop();
    Form1->Label2->removeEventFilter(&label);
    QTest::qWait(20);

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 301 / 301" + kTen);
    EXPECT_NE(std::find(seenByTimer.begin(), seenByTimer.end(), standing), seenByTimer.end())
        << "the window's events were handled while the large file was scanned";
    auto painted = [&](const std::string& caption) {
        return std::any_of(label.Frames.begin(), label.Frames.end(),
                           [&](const auto& frame) { return frame.first == caption; });
    };
    EXPECT_TRUE(painted(standing)) << "the count stood for the large file unseen";
    EXPECT_TRUE(painted("Prohledáno: 301 / 301" + kTen));
    EXPECT_LE(static_cast<qint64>(label.Frames.size()), ran / 16 + 4)
        << label.Frames.size() << " paints in " << ran << " ms";
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder) << "a click during the run was dropped";
}

// After a run the window tells its result and where the reports are, and
// offers to open the plain report and to copy the BBCode one; a failed run
// says so, and a folder change clears it all.
TEST_F(MainWindow, TheResultOfARunAndWhatCanBeDoneWithIt) {
    std::string folder = Desktop() + "/src", clean = Desktop() + "/cisty";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(clean.c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "{(}\r\n{]}");
    WriteFile(clean + "/b.c", "{()}");
    std::vector<std::string> opened;
    bool opens = true;
    Application->SetDesktopHooks({[&](const std::string& path) {
                                      opened.push_back(path);
                                      return opens;
                                  },
                                  nullptr, nullptr});
    OpenWindow();
    EXPECT_EQ(Form1->ResultLabel->Caption(), "");
    EXPECT_FALSE(Form1->OpenReportButton->Enabled());
    EXPECT_FALSE(Form1->CopyBBCodeButton->Enabled());
    // After "Go!" in the tab order.
    auto nextTab = [](QWidget* widget) {
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    EXPECT_EQ(nextTab(Form1->Button1), Form1->OpenReportButton);
    EXPECT_EQ(nextTab(Form1->OpenReportButton), Form1->CopyBBCodeButton);
    // Mnemonics work in the active window.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

    const std::string where = " — vystup.txt a vystupBB.txt v " + work.Path();
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Nalezeno: 2" + where);
    EXPECT_EQ(Form1->ResultLabel->accessibleName().toStdString(), "Nalezeno: 2" + where);
    EXPECT_TRUE(Form1->OpenReportButton->Enabled());
    EXPECT_TRUE(Form1->CopyBBCodeButton->Enabled());

    // Alt+O opens the plain report with the desktop's program.
    // (A mnemonic presses its button as a short animated click.)
    QTest::keyClick(Form1, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{work / "vystup.txt"});
    opens = false;
    QTest::mouseClick(Form1->OpenReportButton, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"Soubor nelze otevřít.\n" + work / "vystup.txt"});
    errors.clear();

    // Alt+K copies the BBCode report as text: its Windows-1250 phrases decoded.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Form1, Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "[color=#008040][b][u]*** Výstup pro adresář: " + folder +
                  "[/u][/b][/color]\r\n"
                  " - V souboru \"[color=#FF8000]" +
                  folder +
                  "/a.c[/color]\" v NODu, který "
                  "začíná na řádce [b]1[/b] chybí [b]1x[/b] pravá kulatá závorka - "
                  "[color=#FF0000][b])[/b][/color] .\r\n"
                  " - V souboru \"[color=#FF8000]" +
                  folder +
                  "/a.c[/color]\" v NODu, který "
                  "začíná na řádce [b]2[/b] chybí [b]1x[/b] levá hranatá závorka - "
                  "[color=#FF0000][b][[/b][/color] .\r\n");

    Form1->ShellTreeView1->SetPath(clean);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "") << "a folder change clears the result";
    EXPECT_FALSE(Form1->OpenReportButton->Enabled());
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Bez nálezů" + where);

    ASSERT_EQ(::unlink((clean + "/b.c").c_str()), 0);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Prohledávání selhalo, zprávy jsou neúplné");
    Application->SetDesktopHooks({});
}

// The BBCode report decoded whole also where a name holds the words the
// decoding looks for, or bytes of its own: the path is taken as the window
// shows paths, the phrases from Windows-1250.
TEST(ReportText, PathsHoldingThePhrasesStayWhole) {
    const std::string name = "/x/\" v NODu, kter\xFD/[/color]\xC5\xBE.c";
    std::string line = " - V souboru \"[color=#FF8000]" + name +
                       "[/color]\" v NODu, kter\xFD za\xE8\xEDn\xE1 na \xF8\xE1"
                       "dce [b]0[/b] chyb\xED [b]1x[/b] prav\xE1 kulat\xE1 z\xE1vorka - "
                       "[color=#FF0000][b])[/b][/color] .\r\n";
    EXPECT_EQ(ReportTextForPeople(line),
              " - V souboru \"[color=#FF8000]" + DisplayPath(name) +
                  "[/color]\" v NODu, který začíná na řádce [b]0[/b] chybí [b]1x[/b] pravá "
                  "kulatá závorka - [color=#FF0000][b])[/b][/color] .\r\n");
}

// A folder is reached by dropping it (a file: its folder) or by typing its
// path after Ctrl+L; F1 tells what the program is and its keys.
TEST_F(MainWindow, FoldersReachedByDropOrTypedPathAndTheAboutBox) {
    std::string folder = Desktop() + "/hluboko", file = folder + "/soubor.c";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(file, "{(}");
    std::vector<std::string> asked, told;
    std::optional<std::string> answer;
    Application->SetDesktopHooks({nullptr,
                                  [&](const std::string& title, const std::string& text) {
                                      told = {title, text};
                                  },
                                  [&](const std::string& title, const std::string& initial) {
                                      asked = {title, initial};
                                      return answer;
                                  }});
    OpenWindow();
    auto drop = [](const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QPoint at = Form1->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &dropped);
        return true;
    };
    EXPECT_TRUE(drop(file));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder) << "a dropped file selects its folder";
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 1" + kTen) << "a folder change";
    EXPECT_TRUE(drop(Desktop()));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), Desktop());

    answer = folder;
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(asked, (std::vector<std::string>{"Přejít do složky", Desktop()}));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    answer = folder + "/soubor.c";
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + file + "\""});
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    answer.reset();
    errors.clear();
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(errors.empty()) << "a cancelled box changes nothing";

    QTest::keyClick(Form1, Qt::Key_F1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "O programu");
    for (const std::string& part :
         {std::string("Kolbrant 0.3"), work.Path(), std::string("vystup.txt"),
          std::string("conf.ini"), std::string("MIT"), std::string("F5"), std::string("Ctrl+L"),
          std::string("F1"), std::string("Go!")})
        EXPECT_NE(told[1].find(part), std::string::npos) << part;
    Application->SetDesktopHooks({});
}

// A close asked for during a run takes place after it; one that fails shows
// its error box once, which must get its own input, and the window closes.
TEST_F(MainWindow, ErrorBoxOfACloseDuringARunGetsItsInput) {
    WriteFile(Desktop() + "/a.c", "{(}");
    OpenWindow();
    ASSERT_EQ(::unlink("conf.ini"), 0);
    ASSERT_EQ(::mkdir("conf.ini", 0755), 0);
    QPushButton ok("OK");
    ok.show();
    bool pressed = false;
    QObject::connect(&ok, &QPushButton::clicked, [&] { pressed = true; });
    // Stands in for the modal box: a message loop of its own until OK is pressed.
    Application->SetErrorBoxHook([&](const std::string& message) {
        errors.push_back(message);
        QEventLoop box;
        QObject::connect(&ok, &QPushButton::clicked, &box, &QEventLoop::quit);
        QTimer::singleShot(2000, &box, &QEventLoop::quit);
        PostClick(&ok, ok.rect().center());
        box.exec();
    });
    TInputDuringRun close("Prohledáno: 1 / 1" + kTen, [] {
        QCoreApplication::postEvent(Form1->windowHandle(), new QCloseEvent);
    });
    Form1->Gauge1->installEventFilter(&close);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"File access denied.\n" + work / "conf.ini"});
    EXPECT_TRUE(pressed) << "the box's OK was pressed";
    EXPECT_FALSE(Form1->isVisible()) << "a close that failed still closes the window";
    Form1->Gauge1->removeEventFilter(&close);
    ::rmdir("conf.ini");
}

TEST_F(MainWindow, F5AndAClickOnTheSelectedFolderReadTheFoldersAgain) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/gone").c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    TShellTreeView& tree = *Form1->ShellTreeView1;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    auto rootChildren = [&] {
        std::vector<QString> texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts.push_back(root->child(i)->text(0));
        return texts;
    };
    ASSERT_EQ(rootChildren(),
              (std::vector<QString>{"gone", "src", "Domovská složka", "Systém souborů (/)"}));

    WriteFile(folder + "/b.c", "");
    ASSERT_EQ(::rmdir((Desktop() + "/gone").c_str()), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/nova").c_str(), 0755), 0);
    Form1->Gauge1->SetProgress(1);
    QTest::keyClick(Form1, Qt::Key_F5);
    EXPECT_EQ(tree.Path(), folder);
    EXPECT_EQ(Form1->ShellListView1->Count(), 2);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 2" + kTen);
    EXPECT_EQ(Form1->Gauge1->MaxValue(), 2);
    EXPECT_EQ(Form1->Gauge1->Progress(), 0);
    EXPECT_EQ(rootChildren(),
              (std::vector<QString>{"nova", "src", "Domovská složka", "Systém souborů (/)"}));

    // The run's own reports show up when the folder is read again.
    TWorkingDirectory inFolder(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QRect selected = tree.visualItemRect(tree.currentItem());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, selected.center());
    EXPECT_EQ(Form1->ShellListView1->Count(), 4);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 4" + kTen);

    // A selected folder that is gone gives way to its parent.
    for (const char* name : {"a.c", "b.c", "vystup.txt", "vystupBB.txt"})
        ::unlink((folder + "/" + name).c_str());
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    QTest::keyClick(Form1, Qt::Key_F5);
    EXPECT_EQ(tree.Path(), Desktop());
    EXPECT_EQ(rootChildren(),
              (std::vector<QString>{"nova", "Domovská složka", "Systém souborů (/)"}));
    EXPECT_TRUE(errors.empty());
}

// A folder without subfolders shows no expand arrow, before it is opened
// too, and F5 tells again; F5 keeps the selection in view when folders come
// above it, and a folder set by its path stands towards the tree's middle.
TEST_F(MainWindow, TheTreeShowsArrowsOnlyForFoldersWithSubfoldersAndKeepsItsPlace) {
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(::mkdir((Desktop() + "/m" + std::to_string(100 + i)).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/m100/inner").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/m101/.hidden").c_str(), 0755), 0);
    OpenWindow();
    auto indicator = [](int row) {
        QTreeWidgetItem* item = Form1->ShellTreeView1->topLevelItem(0)->child(row);
        return item->childIndicatorPolicy();
    };
    EXPECT_EQ(indicator(0), QTreeWidgetItem::ShowIndicator) << "m100 holds a folder";
    EXPECT_EQ(indicator(1), QTreeWidgetItem::DontShowIndicatorWhenChildless) << "m101, hidden";
    EXPECT_EQ(indicator(2), QTreeWidgetItem::DontShowIndicatorWhenChildless) << "m102, none";
    ASSERT_EQ(::mkdir((Desktop() + "/m102/new").c_str(), 0755), 0);
    Form1->ShellTreeView1->Refresh();
    EXPECT_EQ(indicator(2), QTreeWidgetItem::ShowIndicator) << "F5 sees the new subfolder";

    QTreeWidget& tree = *Form1->ShellTreeView1;
    auto viewRect = [&] { return tree.viewport()->rect(); };
    auto shownAt = [&] { return tree.visualItemRect(tree.currentItem()); };
    Form1->ShellTreeView1->SetPath(Desktop() + "/m140");
    QRect middle = viewRect().adjusted(0, viewRect().height() / 4, 0, -viewRect().height() / 4);
    EXPECT_TRUE(middle.intersects(shownAt())) << shownAt().y() << " of " << viewRect().height();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(::mkdir((Desktop() + "/a" + std::to_string(100 + i)).c_str(), 0755), 0);
    Form1->ShellTreeView1->Refresh();
    EXPECT_EQ(Form1->ShellTreeView1->Path(), Desktop() + "/m140");
    EXPECT_TRUE(viewRect().contains(shownAt())) << "F5 pushed the selection out of view";
}

TEST_F(MainWindow, RefreshAddsAndRemovesSubfoldersAnywhereInTheTree) {
    for (const char* name : {"p", "p/m", "q", "q/old"})
        ASSERT_EQ(::mkdir((Desktop() + "/" + name).c_str(), 0755), 0);
    OpenWindow();
    TShellTreeView& tree = *Form1->ShellTreeView1;
    tree.SetPath(Desktop() + "/p/m");
    tree.SetPath(Desktop() + "/q/old");
    tree.SetPath(Desktop());
    for (const char* name : {"p/a", "p/z", "q/new"})
        ASSERT_EQ(::mkdir((Desktop() + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(::rmdir((Desktop() + "/q/old").c_str()), 0);
    tree.Refresh();

    auto children = [](QTreeWidgetItem* item) {
        std::vector<QString> texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts.push_back(item->child(i)->text(0));
        return texts;
    };
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_GE(root->childCount(), 2);
    EXPECT_EQ(children(root->child(0)), (std::vector<QString>{"a", "m", "z"}));
    EXPECT_EQ(children(root->child(1)), std::vector<QString>{"new"});
    EXPECT_EQ(root->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(tree.Path(), Desktop());
}

TEST_F(MainWindow, HomeFolderAsTheRootIsShownOnce) {
    ASSERT_EQ(::rmdir(Desktop().c_str()), 0);
    ASSERT_EQ(::mkdir((home / "projekty").c_str(), 0755), 0);
    OpenWindow();
    QTreeWidgetItem* root = Form1->ShellTreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Domovská složka");
    std::vector<QString> children;
    for (int i = 0; i < root->childCount(); ++i)
        children.push_back(root->child(i)->text(0));
    EXPECT_EQ(children, (std::vector<QString>{"projekty", "Systém souborů (/)"}));
}

// A list that cannot read its folder says why in its empty area.
std::string unreadableFolder;
int UnreadableFolderHintIsShown() {
    TShellListView list(nullptr);
    list.ShowFolder(unreadableFolder);
    return list.Count() == 0 && list.EmptyHint() == "Složku nelze číst: přístup odepřen" ? 0 : 1;
}

TEST_F(MainWindow, UnreadableFolderShowsAHint) {
    std::string folder = Desktop() + "/zamceno";
    ASSERT_EQ(::mkdir(folder.c_str(), 0), 0);
    unreadableFolder = folder;
    EXPECT_EQ(test::RunUnprivileged("/", UnreadableFolderHintIsShown), 0);

    OpenWindow();
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "");
    Form1->ShellListView1->ShowFolder(Desktop() + "/missing");
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "Složku nelze číst: složka neexistuje");
    QImage withHint = Form1->ShellListView1->viewport()->grab().toImage();
    Form1->ShellListView1->ShowFolder(Desktop());
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "");
    EXPECT_NE(Form1->ShellListView1->viewport()->grab().toImage(), withHint) << "hint painted";
}

// "Go!" on a folder the list could not read is no clean run: its error is
// shown, and the reports of the last run stay as they were.
TEST_F(MainWindow, GoOnAFolderThatCouldNotBeReadShowsItsError) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "{(}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    const std::string reports = ReadFile("vystup.txt");
    ASSERT_NE(reports.find("a.c"), std::string::npos);

    ASSERT_EQ(::unlink((folder + "/a.c").c_str()), 0);
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    Form1->ShellTreeView1->Refresh();
    Form1->ShellListView1->ShowFolder(folder); // the list as it was before the folder went
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + folder + "\""});
    EXPECT_EQ(ReadFile("vystup.txt"), reports);
}

// The leftmost and rightmost columns of an image that differ from its first
// pixel, the background.
std::pair<int, int> InkColumns(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The label draws its text from pieces; it must look like the text drawn
// whole, and be as wide as it whatever the letters.
TEST(Label, TextDrawnInPiecesLooksLikeTheWholeTextAndFits) {
    QWidget form;
    form.resize(600, 40);
    TLabel label(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const QString& caption :
         {QString::fromStdString("Prohledáno: 7 / 7" + kTen), QString("iiiiiiiiiiii"),
          QString("WWWWWWWWWWWW"), QString("/a1r2t3y4e5f6r7r8i9f0r1l2r3m4r5o6r7e8r9w"),
          QString("tab\there")}) {
        SCOPED_TRACE(caption.toStdString());
        label.SetCaption(caption);
        label.Repaint();
        QImage drawn = label.grab().toImage();
        QImage whole(drawn.size(), drawn.format());
        whole.fill(label.palette().color(label.backgroundRole()));
        QPainter painter(&whole);
        painter.setFont(label.font());
        painter.setPen(label.palette().color(QPalette::WindowText));
        painter.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         caption);
        painter.end();
        auto [left, right] = InkColumns(drawn);
        auto [wholeLeft, wholeRight] = InkColumns(whole);
        EXPECT_EQ(left, wholeLeft);
        EXPECT_NEAR(right, wholeRight, 1);
        EXPECT_GE(label.width(), QFontMetrics(label.font()).horizontalAdvance(caption) - 1);
    }
}

// The gauge paints itself at once whenever its whole percentage changes, and
// at no other step.
TEST(Gauge, RepaintsAtOnceOnEachWholePercent) {
    TGauge gauge(nullptr);
    gauge.resize(400, 25);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    TPaintCounter counter;
    gauge.installEventFilter(&counter);
    gauge.SetMaxValue(1000);
    for (int progress = 1; progress <= 1000; ++progress)
        gauge.SetProgress(progress);
    EXPECT_EQ(counter.Paints, 100);
    EXPECT_EQ(gauge.Text(), "100%");
    gauge.SetMaxValue(3);
    counter.Paints = 0;
    gauge.SetProgress(0);
    for (int progress = 1; progress <= 3; ++progress)
        gauge.SetProgress(progress);
    EXPECT_EQ(counter.Paints, 4) << "0%, then 33%, 66% and 100%";
}

// The folder current at the last close is reopened from "conf.ini" in the
// working directory.
class RememberedFolder : public MainWindow {
protected:
    std::string Folder(const std::string& name, int files) {
        std::string path = Desktop() + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
        for (int i = 0; i < files; ++i)
            WriteFile(path + "/f" + std::to_string(i), "");
        return path;
    }

    // Closes the window; whether it went.
    bool CloseWindow() { return Form1->close(); }

    void ExpectShows(const std::string& path, int files) {
        EXPECT_EQ(Form1->ShellTreeView1->Path(), path);
        EXPECT_EQ(Form1->Label5->Caption(), DisplayPath(path));
        EXPECT_EQ(Form1->ShellListView1->Count(), files);
        EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / " + std::to_string(files) + kTen);
        EXPECT_EQ(Form1->Gauge1->MaxValue(), files);
    }
};

TEST_F(RememberedFolder, FirstStartRecordsTheDesktopAtOnce) {
    OpenWindow();
    EXPECT_EQ(ReadFile("conf.ini"), Desktop() + "\r\n");
    ExpectShows(Desktop(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RememberedFolder, ReopensTheFirstLineAndRewritesOneLineAtClose) {
    std::string folder = Folder("projekt", 2);
    std::string other = Folder("jiny", 1);
    const std::vector<std::string> confs = {
        folder + "\r\n",
        folder + "\r\nsecond line\r\n",
        folder + "\nrest",
        folder + "\x1A"
                 "rest",
        folder,
    };
    for (const std::string& conf : confs) {
        WriteFile("conf.ini", conf);
        OpenWindow();
        ExpectShows(folder, 2);
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
        delete Form1;
        Form1 = nullptr;
    }
    OpenWindow();
    Form1->ShellTreeView1->SetPath(other);
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile("conf.ini"), other + "\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RememberedFolder, UnresolvablePathOpensTheDesktopAndIsReplacedAtClose) {
    WriteFile(Desktop() + "/a.txt", "");
    // A NUL byte would cut the path short for the file system: it names nothing.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"/gone/away", "/gone/away"},
        {"not absolute", "not absolute"},
        {Desktop() + "/a.txt", Desktop() + "/a.txt"},
        {"\xFF\xFE\x01garbage", "\xFF\xFE\x01garbage"},
        {Desktop() + std::string("\0zzz", 4), Desktop() + "\\0zzz"},
    };
    for (const auto& [path, shown] : bad) {
        WriteFile("conf.ini", path + "\r\n");
        errors.clear();
        OpenWindow();
        EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + shown + "\""});
        ExpectShows(Desktop(), 1);
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(ReadFile("conf.ini"), Desktop() + "\r\n");
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(RememberedFolder, EmptyPathKeepsTheDesktop) {
    for (const std::string& conf : {std::string(), std::string("\r\n/ignored\r\n")}) {
        WriteFile("conf.ini", conf);
        OpenWindow();
        EXPECT_TRUE(errors.empty());
        ExpectShows(Desktop(), 0);
        delete Form1;
        Form1 = nullptr;
    }
}

// A conf.ini that cannot be written shows its error, naming it, at start and
// once at the close, and the window still closes: a window that cannot be
// closed leaves the user nothing to do.
TEST_F(RememberedFolder, UnwritableConfIsToldAndTheWindowStillCloses) {
    ASSERT_EQ(::mkdir("conf.ini", 0755), 0);
    const std::string denied = "File access denied.\n" + work / "conf.ini";
    OpenWindow();
    EXPECT_EQ(errors, std::vector<std::string>{denied}) << "created at start";
    errors.clear();
    EXPECT_TRUE(CloseWindow());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(errors, std::vector<std::string>{denied});
    ASSERT_EQ(::rmdir("conf.ini"), 0);
}

TEST_F(RememberedFolder, PathBytesThatAreNotUtf8SurviveTheRoundTrip) {
    std::string folder = Folder("slo\xBEka\xFF", 3);
    WriteFile("conf.ini", folder + "\r\n");
    OpenWindow();
    EXPECT_TRUE(errors.empty());
    ExpectShows(folder, 3);
    EXPECT_EQ(Form1->ShellListView1->ItemPath(0), folder + "/f0");
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
}

} // namespace
} // namespace kolbrant

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", KOLBRANT_TEST_PLATFORM, 1);
    ::testing::InitGoogleTest(&argc, argv);
    kolbrant::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
