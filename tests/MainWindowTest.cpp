// The main window: its layout and size, a run and its progress, its result
// and what can be done with it, input and closes during a run, its keys.

#include "WindowFixture.h"

namespace kolbrant {
namespace {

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
    EXPECT_EQ(Form1->Button1->Caption(), "&Go!") << "shown as Go!, Alt+G pressing it";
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

// At a scale that makes the screen's area small, the whole window is on it;
// on a screen smaller than the window's minimum (1366 x 768 at a scale of 2),
// below the minimum, and it stays there as it is resized.
TEST_F(MainWindow, FitsAScreenSmallerThanItsDesign) {
    OpenWindow();
    for (const QRect& area : {QRect(0, 0, 1067, 640), QRect(0, 0, 683, 360)}) {
        SCOPED_TRACE(area.width());
        Form1->FitInto(area);
        EXPECT_TRUE(WaitFor([&] { return area.contains(Form1->frameGeometry()); }))
            << Form1->frameGeometry().x() << ", " << Form1->frameGeometry().y() << ", "
            << Form1->Width() << " x " << Form1->Height();
        EXPECT_GE(Form1->Width(), std::min(640, area.width()));
        EXPECT_GE(Form1->Height(), std::min(480, area.height()));
        EXPECT_EQ(Form1->Gauge1->geometry().bottom(), Form1->ClientHeight() - 14) << "anchored";
        Form1->SetHeight(area.height());
        QTest::qWait(20);
        EXPECT_LE(Form1->Height(), area.height()) << "the minimum keeps to the screen";
        EXPECT_LE(Form1->minimumSize().height() + (Form1->Height() - Form1->ClientHeight()),
                  area.height());
    }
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

// The window manager learns the minimum as a client size: the frame's share
// (a stand-in where no window manager tells it) taken off.
TEST_F(MainWindow, WindowManagerIsToldTheMinimumSize) {
    OpenWindow();
    QSize frame(Form1->Width() - Form1->ClientWidth(), Form1->Height() - Form1->ClientHeight());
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

// Enter in the tree or the list, and Alt+G, start a run; a focused button
// that a folder change disables hands the focus to "Go!".
TEST_F(MainWindow, TheKeyboardNeverDeadEnds) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "{(}");
    OpenWindow();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->ShellTreeView1->SetPath(folder);
    const std::string done = "Prohledáno: 1 / 1" + kTen;
    for (QWidget* focused : {static_cast<QWidget*>(Form1->ShellTreeView1),
                             static_cast<QWidget*>(Form1->ShellListView1)}) {
        Form1->ShellTreeView1->SetPath(folder);
        Form1->Label2->SetCaption("");
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(Form1->Label2->Caption(), done) << focused->metaObject()->className();
    }
    Form1->Label2->SetCaption("");
    QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return Form1->Label2->Caption() == done; })) << "Alt+G";

    // The report gone, a folder change disables the button that opens it.
    Form1->OpenReportButton->setFocus();
    ASSERT_TRUE(Form1->OpenReportButton->hasFocus());
    ASSERT_EQ(::unlink("vystup.txt"), 0);
    Form1->ShellTreeView1->SetPath(Desktop());
    EXPECT_FALSE(Form1->OpenReportButton->Enabled());
    EXPECT_TRUE(Form1->Button1->hasFocus());
}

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

// A drag over the window during a run is turned down as it enters, and a
// drop of a folder, or of a path that is gone, changes nothing then or after.
TEST_F(MainWindow, ADropDuringARunIsTurnedDown) {
    std::string folder = Desktop() + "/src", other = Desktop() + "/jiny";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    for (const char* name : {"a.c", "b.c", "c.c"})
        WriteFile(folder + "/" + name, "{(}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QWindow* window = Form1->windowHandle();
    const QPoint at = Form1->rect().center();
    for (const std::string& dropped : {other, Desktop() + "/nic"}) {
        SCOPED_TRACE(dropped);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
        bool enterTaken = true;
        TInputDuringRun input("Prohledáno: 1 / 3" + kTen, [&] {
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            enterTaken = enter.isAccepted();
            // As the window system hands a drag and its drop on, for later.
            QCoreApplication::postEvent(
                window,
                new QDragEnterEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                window, new QDropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier));
        });
        Form1->Gauge1->installEventFilter(&input);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTest::qWait(50);
        Form1->Gauge1->removeEventFilter(&input);
        EXPECT_EQ(input.Paints, 1);
        EXPECT_FALSE(enterTaken) << "the drag was turned down as it entered";
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
        EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 3 / 3" + kTen);
    }
    // After the run drops are taken again.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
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
    // The captions painted while the run still holds the window.
    class TPaintedWhileHolding : public QObject {
    public:
        std::vector<std::string> Captions;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && Application->Holding())
                Captions.push_back(Form1->Label2->Caption());
            return false;
        }
    } whileHolding;
    Form1->Label2->installEventFilter(&whileHolding);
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
    Form1->Label2->removeEventFilter(&whileHolding);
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
    EXPECT_EQ(std::count(whileHolding.Captions.begin(), whileHolding.Captions.end(),
                         "Prohledáno: 301 / 301" + kTen),
              1)
        << "the last count is painted at once, before the run lets the window go";
    EXPECT_LE(static_cast<qint64>(label.Frames.size()), ran / 16 + 4)
        << label.Frames.size() << " paints in " << ran << " ms";
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder) << "a click during the run was dropped";
}

// A folder of small files and, last, zeros that take a while to scan.
std::string FolderWithALargeFileLast(const std::string& desktop, int smallFiles) {
    std::string folder = desktop + "/src";
    EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (int i = 0; i < smallFiles; ++i)
        WriteFile(folder + "/a" + std::to_string(1000 + i) + ".c", "{(}");
    int large = ::open((folder + "/zz.bin").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    EXPECT_GE(large, 0);
    EXPECT_EQ(::ftruncate(large, 512 << 20), 0);
    ::close(large);
    return folder;
}

// A run is stopped by "Zastavit", its Alt key or Esc, within the large file
// it is in: the result line says what was done, the reports hold whole lines
// of it, and the window is at rest again. Meanwhile a busy cursor shows, but
// over Stop, and a file scanned for long tells how far in it the run is.
TEST_F(MainWindow, StopEscAndAltZStopARun) {
    std::string folder = FolderWithALargeFileLast(Desktop(), 3);
    OpenWindow();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->ShellTreeView1->SetPath(folder);
    Form1->SlowFile = std::chrono::milliseconds(0);
    EXPECT_FALSE(Form1->StopButton->Enabled()) << "at rest";
    const std::string inLarge = "Prohledáno: 3 / 4" + kTen;
    struct TStop {
        const char* What;
        std::function<void()> Post;
    };
    const std::vector<TStop> stops = {
        {"Zastavit", [] { PostClick(Form1->StopButton, Form1->StopButton->rect().center()); }},
        {"Esc", [] { PostKey(Qt::Key_Escape); }},
        {"Alt+Z",
         [] {
             for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                 QCoreApplication::postEvent(Form1->windowHandle(),
                                             new QKeyEvent(type, Qt::Key_Z, Qt::AltModifier));
         }},
    };
    for (const TStop& stop : stops) {
        SCOPED_TRACE(stop.What);
        bool posted = false, stopEnabled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor, stopCursor = Qt::BusyCursor;
        std::string fileLine;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (posted || Form1->Label2->Caption() != inLarge ||
                Form1->ResultLabel->Caption().rfind("Prohledávám", 0) != 0)
                return;
            posted = true;
            stopEnabled = Form1->StopButton->Enabled();
            cursor = Form1->cursor().shape();
            stopCursor = Form1->StopButton->cursor().shape();
            fileLine = Form1->ResultLabel->Caption();
            stop.Post();
        });
        timer.start(5);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        timer.stop();
        EXPECT_TRUE(posted) << "the large file was never seen";
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(stopEnabled);
        EXPECT_EQ(cursor, Qt::BusyCursor);
        EXPECT_EQ(stopCursor, Qt::ArrowCursor);
        EXPECT_EQ(fileLine.rfind("Prohledávám zz.bin — ", 0), 0u) << fileLine;
        EXPECT_EQ(fileLine.back(), '%');
        EXPECT_EQ(Form1->ResultLabel->Caption(), "Přerušeno — Prohledáno 3 z 4 souborů");
        EXPECT_EQ(Form1->Label2->Caption(), inLarge) << "the large file was not done";
        EXPECT_FALSE(Form1->StopButton->Enabled());
        EXPECT_EQ(Form1->cursor().shape(), Qt::ArrowCursor);
        std::string plain = ReadFile("vystup.txt");
        EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 4) << "the header, three findings";
        EXPECT_TRUE(Form1->OpenReportButton->Enabled());
    }
    // The stop does not linger: the next run goes to its end.
    Form1->SlowFile = std::chrono::hours(1);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 4 / 4" + kTen);
}

// A close asked for during a run stops it, and the window closes as any
// close does, conf.ini written.
TEST_F(MainWindow, ACloseDuringARunStopsItAndCloses) {
    std::string folder = FolderWithALargeFileLast(Desktop(), 2);
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    bool posted = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (posted || Form1->Label2->Caption() != "Prohledáno: 2 / 3" + kTen) return;
        posted = true;
        QCoreApplication::postEvent(Form1->windowHandle(), new QCloseEvent);
    });
    timer.start(5);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    timer.stop();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(WaitFor([] { return !Form1->isVisible(); }));
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 2 / 3" + kTen) << "the run was stopped";
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// After a run with findings, "Nálezy" (Alt+N) lists them in a window of their
// own: one row a finding, its file, the line an editor shows, what is
// missing; a click on a column's head sorts; Enter opens the row's file;
// Ctrl+C copies the rows as kolbrant-scan --format=gnu lines.
TEST_F(MainWindow, TheFindingsInAWindowOfTheirOwn) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/b.c", "int x;\n\n  {(\n}\n");
    WriteFile(folder + "/a.c", "{]}\r\n{[}");
    RecordOpenedDocuments();
    OpenWindow();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_FALSE(Form1->FindingsButton->Enabled()) << "no run yet";
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(Form1->FindingsButton->Enabled());
    QTest::keyClick(Form1, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        WaitFor([] { return Form1->FindingsWindow && Form1->FindingsWindow->isVisible(); }));
    TFindingsWindow& window = *Form1->FindingsWindow;
    EXPECT_EQ(window.windowTitle(), "Nálezy — 3");
    QAbstractItemModel& model = *window.View()->model();
    auto row = [&](int r) {
        return (model.index(r, 0).data().toString() + " " + model.index(r, 1).data().toString() +
                " " + model.index(r, 2).data().toString())
            .toStdString();
    };
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(row(0), "a.c 1 1x levá hranatá závorka - [");
    EXPECT_EQ(row(1), "a.c 2 1x pravá hranatá závorka - ]");
    EXPECT_EQ(row(2), "b.c 3 1x pravá kulatá závorka - )") << "the line an editor shows";
    window.View()->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(row(0), "b.c 3 1x pravá kulatá závorka - )");

    QTest::keyClick(window.View(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/b.c"});
    window.View()->selectAll();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              folder + "/b.c:3:3: warning: blok chybí 1x pravá kulatá závorka - )\n" + folder +
                  "/a.c:1:1: warning: blok chybí 1x levá hranatá závorka - [\n" + folder +
                  "/a.c:2:1: warning: blok chybí 1x pravá hranatá závorka - ]\n");
    EXPECT_EQ(window.View()->accessibleName(), "Nálezy");
    QTest::keyClick(window.View(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible()) << "Esc hides it";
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
    RecordOpenedDocuments();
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
    EXPECT_TRUE(Form1->OpenReportButton->Enabled()) << "the reports are still there";
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Bez nálezů" + where);

    ASSERT_EQ(::unlink((clean + "/b.c").c_str()), 0);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Prohledávání selhalo, zprávy jsou neúplné");
}

// A run that cannot start, over a folder deleted since it was shown or with
// a report another program holds, names what failed, says that the last
// reports stay, and leaves them byte for byte; one that fails after the
// reports were emptied says that they are incomplete.
TEST_F(MainWindow, ARunThatCannotStartLeavesTheLastReports) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "{(}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(errors.empty());
    const std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    ASSERT_NE(plain.find("a.c"), std::string::npos);
    const std::string notStarted = "Prohledávání se nespustilo, zprávy zůstaly beze změny";

    struct TCase {
        const char* What;
        std::function<std::string()> Break; // makes the fault; the error expected
        std::function<void()> Mend;
    };
    std::string empty = Desktop() + "/prazdna", full = Desktop() + "/plna";
    std::unique_ptr<test::TWriteLock> held;
    const std::vector<TCase> cases = {
        {"an empty folder deleted",
         [&] {
             EXPECT_EQ(::mkdir(empty.c_str(), 0755), 0);
             Form1->ShellTreeView1->SetPath(empty);
             EXPECT_EQ(::rmdir(empty.c_str()), 0);
             return "Error setting path: \"" + empty + "\"";
         },
         [] {}},
        {"a folder of files deleted",
         [&] {
             EXPECT_EQ(::mkdir(full.c_str(), 0755), 0);
             WriteFile(full + "/b.c", "{[}");
             Form1->ShellTreeView1->SetPath(full);
             EXPECT_EQ(::unlink((full + "/b.c").c_str()), 0);
             EXPECT_EQ(::rmdir(full.c_str()), 0);
             return "Error setting path: \"" + full + "\"";
         },
         [] {}},
        {"a report held by another program",
         [&] {
             Form1->ShellTreeView1->SetPath(folder);
             held = std::make_unique<test::TWriteLock>("vystup.txt");
             return "I/O error 32.\n" + work / "vystup.txt" + "\nZprávu má otevřenou jiný program.";
         },
         [&] { held.reset(); }},
        {"a listed file that is a report",
         [&] {
             EXPECT_EQ(::symlink((work / "vystupBB.txt").c_str(), (folder + "/odkaz").c_str()), 0);
             Form1->ShellTreeView1->SetPath(folder);
             Form1->ShellTreeView1->Refresh();
             return "I/O error 32.\n" + folder + "/odkaz";
         },
         [&] { ::unlink((folder + "/odkaz").c_str()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        errors.clear();
        std::string expected = c.Break();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        c.Mend();
        EXPECT_EQ(errors, std::vector<std::string>{expected});
        EXPECT_EQ(Form1->ResultLabel->Caption(), notStarted);
        EXPECT_EQ(ReadFile("vystup.txt"), plain);
        EXPECT_EQ(ReadFile("vystupBB.txt"), bbcode);
    }

    // A file gone since it was listed fails the run after the reports were emptied.
    errors.clear();
    WriteFile(folder + "/b.c", "");
    Form1->ShellTreeView1->Refresh();
    ASSERT_EQ(::unlink((folder + "/b.c").c_str()), 0);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"File not found.\n" + folder + "/b.c"});
    EXPECT_EQ(Form1->ResultLabel->Caption(), "Prohledávání selhalo, zprávy jsou neúplné");
}

// The working directory scanned twice: the second run lists the reports of
// the first, and leaves them out, counting them as done.
TEST_F(MainWindow, ItsOwnWorkingDirectoryCanBeScannedAgain) {
    WriteFile("a.c", "{(}");
    WriteFile("z.c", "{]}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(work.Path());
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(errors.empty());
    const std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    Form1->ShellTreeView1->Refresh();             // F5: the reports are listed now
    ASSERT_EQ(Form1->ShellListView1->Count(), 5); // a.c conf.ini vystup.txt vystupBB.txt z.c
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ReadFile("vystup.txt"), plain);
    EXPECT_EQ(ReadFile("vystupBB.txt"), bbcode);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 5 / 5" + kTen);
    EXPECT_EQ(Form1->Gauge1->Text(), "100%");
    EXPECT_EQ(Form1->ResultLabel->Caption(),
              "Nalezeno: 2 — vystup.txt a vystupBB.txt v " + work.Path());
}

// "Otevřít zprávu" waits for xdg-open's answer: a desktop with no program for
// text files is told in the error box, with the report's path.
TEST_F(MainWindow, OpeningTheReportTellsWhenTheDesktopCannot) {
    TTempDir bin;
    WriteFile(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened\"\n"
                                "exit \"$(cat \"$(dirname \"$0\")/code\")\"\n");
    ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.Path() + ":" + path).c_str(), 1);
    WriteFile(Desktop() + "/a.c", "{(}");
    OpenWindow();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(Form1->OpenReportButton->Enabled());
    for (const char* code : {"0", "3"}) {
        SCOPED_TRACE(code);
        WriteFile(bin / "code", code);
        ::unlink((bin / "opened").c_str());
        errors.clear();
        QTest::mouseClick(Form1->OpenReportButton, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return ::access((bin / "opened").c_str(), F_OK) == 0; }));
        QTest::qWait(200); // the opener's end
        EXPECT_EQ(ReadFile(bin / "opened"), work / "vystup.txt\n");
        if (std::string(code) == "0")
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
            EXPECT_TRUE(WaitFor([&] { return !errors.empty(); }));
    }
    EXPECT_EQ(errors, std::vector<std::string>{"Soubor nelze otevřít.\n" + work / "vystup.txt"});
    ::setenv("PATH", path.c_str(), 1);
}

// The BBCode copy names each file as the window shows it, whatever its name
// holds (a line end, letters beyond Latin), and the folder's letters stay.
TEST_F(MainWindow, TheBBCodeCopyKeepsNamesWhole) {
    std::string folder = Desktop() + "/složka", name = "a\nViệt 茶.c";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/" + name, "{(}");
    WriteFile(folder + "/b.c", "{]}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(Form1->CopyBBCodeButton, Qt::LeftButton);
    std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find("adresář: " + folder + "[/u]"), std::string::npos) << copied;
    EXPECT_NE(copied.find("[color=#FF8000]" + folder + "/" + name + "[/color]"), std::string::npos)
        << copied;
    EXPECT_NE(copied.find("[color=#FF8000]" + folder + "/b.c[/color]"), std::string::npos)
        << copied;
    EXPECT_EQ(copied.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD";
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
    // As users paste it: quoted, with a line end; a file, for its folder;
    // a path relative to the folder shown.
    Form1->ShellTreeView1->SetPath(Desktop());
    answer = " \"" + folder + "\"\n";
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    Form1->ShellTreeView1->SetPath(Desktop());
    answer = "hluboko/soubor.c";
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // A mistake is shown again the next time, to be mended.
    answer = "hluboko/nic";
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(errors,
              std::vector<std::string>{"Error setting path: \"" + folder + "/hluboko/nic\""});
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    answer.reset();
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(asked, (std::vector<std::string>{"Přejít do složky", "hluboko/nic"}));
    errors.clear();
    QTest::keyClick(Form1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(errors.empty()) << "a cancelled box changes nothing";

    // The box's standard buttons speak Czech, as the program does.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Zrušit");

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

} // namespace
} // namespace kolbrant
