// The window's run and close against other programs: another run or window
// writing the same files, and SIGTERM or SIGINT, which end the program as
// closing its window does.

#include "Application.h"
#include "TestFiles.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolbrant {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TProcessOptions;
using test::TTempDir;
using test::TWorkingDirectory;
using test::WriteFile;

const std::string kWindowProgram = KOLBRANT_WINDOW_PROGRAM;

// Opens the window with its own HOME (whose Desktop is the tree's root) in a
// fresh working directory, error boxes recorded, never shown.
class TWindowFixture {
public:
    TWindowFixture() : cwd_(work.Path()) {
        ::mkdir((home / "Desktop").c_str(), 0755);
        ::setenv("HOME", home.Path().c_str(), 1);
        Application->SetErrorBoxHook([this](const std::string& m) { Errors.push_back(m); });
        Application->CreateForm(Form1);
        Exposed = QTest::qWaitForWindowExposed(Form1);
    }
    ~TWindowFixture() {
        delete Form1;
        Form1 = nullptr;
        Application->SetErrorBoxHook(nullptr);
    }

    // A folder on the desktop holding these files, each with one finding.
    std::string Folder(std::initializer_list<const char*> names) {
        std::string folder = home / "Desktop/src";
        ::mkdir(folder.c_str(), 0755);
        for (const char* name : names)
            WriteFile(folder + "/" + name, "{(}\r\n");
        return folder;
    }

    TTempDir home, work;
    bool Exposed = false;
    std::vector<std::string> Errors;

private:
    TWorkingDirectory cwd_;
};

// Another program writing the reports, or conf.ini, makes "Go!", or the
// close, fail with the sharing violation and change nothing; the box names the
// file and says why. After "Go!" the window stays usable; the close goes on.
TEST(WindowRun, FilesAnotherProgramWritesAreLeftAlone) {
    TWindowFixture window;
    ASSERT_TRUE(window.Exposed);
    Form1->ShellTreeView1->SetPath(window.Folder({"a.c"}));
    {
        WriteFile("vystup.txt", "another run\r\n");
        test::TWriteLock anotherRun("vystup.txt");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        EXPECT_EQ(window.Errors,
                  std::vector<std::string>{"I/O error 32.\n" +
                                           window.work / "vystup.txt\n"
                                                         "Zprávu má otevřenou jiný program."});
        EXPECT_EQ(ReadFile("vystup.txt"), "another run\r\n");
    }
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_NE(ReadFile("vystup.txt").find("a.c"), std::string::npos);

    window.Errors.clear();
    WriteFile("conf.ini", "another window\r\n");
    test::TWriteLock anotherWindow("conf.ini");
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(window.Errors,
              std::vector<std::string>{"I/O error 32.\n" + window.work / "conf.ini"});
    EXPECT_EQ(ReadFile("conf.ini"), "another window\r\n");
}

// Raises a signal the first time the gauge, which repaints at once on each
// whole percent, paints while Label2 holds this caption.
class TSignalAtCaption : public QObject {
public:
    TSignalAtCaption(std::string caption, int signalNumber)
        : caption_(std::move(caption)), signal_(signalNumber) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !raised_ && Form1->Label2->Caption() == caption_) {
            raised_ = true;
            std::raise(signal_);
        }
        return false;
    }

private:
    std::string caption_;
    int signal_;
    bool raised_ = false;
};

// A signal during a run stops it after the file in progress, with no error
// box, and the window then closes as a close does: conf.ini is written.
TEST(WindowSignal, StopsTheRunAndClosesTheWindow) {
    TWindowFixture window;
    ASSERT_TRUE(window.Exposed);
    std::string folder = window.Folder({"a.c", "b.c", "c.c"});
    Form1->ShellTreeView1->SetPath(folder);

    TSignalAtCaption signalAfterFirstFile("Prohledáno: 1 / 3" + std::string(10, ' '), SIGTERM);
    Form1->Gauge1->installEventFilter(&signalAfterFirstFile);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QDeadlineTimer deadline(5000);
    while (Form1->isVisible() && !deadline.hasExpired())
        QTest::qWait(10);

    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(window.Errors, std::vector<std::string>{});
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
    std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 2) << plain;
    EXPECT_EQ(std::count(bbcode.begin(), bbcode.end(), '\n'), 2) << bbcode;
    EXPECT_NE(plain.find("/a.c\""), std::string::npos);
}

// The program itself, sent a signal while it waits in its message loop, closes
// its window (rewriting conf.ini) and exits with 128 + the signal's number.
TEST(WindowSignal, TheProgramEndsWithTheShellsStatus) {
    for (int signalNumber : {SIGTERM, SIGINT}) {
        TTempDir home, work;
        ASSERT_EQ(::mkdir((home / "Desktop").c_str(), 0755), 0);
        TProcessOptions options;
        options.Environment = {"HOME=" + home.Path(), "QT_QPA_PLATFORM=" KOLBRANT_TEST_PLATFORM};
        options.WhileRunning = [&](pid_t window) {
            // The first start writes conf.ini while the window is created.
            QDeadlineTimer deadline(20000);
            while (::access((work / "conf.ini").c_str(), F_OK) != 0 && !deadline.hasExpired())
                ::usleep(10000);
            WriteFile(work / "conf.ini", "replaced at close\r\n");
            ::kill(window, signalNumber);
        };
        test::TProcessResult result = RunProcess({kWindowProgram}, work.Path(), options);
        EXPECT_EQ(result.ExitCode, 128 + signalNumber) << result.Stderr;
        EXPECT_EQ(ReadFile(work / "conf.ini"), home / "Desktop\r\n");
    }
}

// A signal while the start-up's error box is open (conf.ini names a file)
// ends the program too: the close writes conf.ini, the box goes, and the
// program exits with 128 + the signal's number.
TEST(WindowSignal, EndsTheProgramDuringTheStartUpBox) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TTempDir home, work;
        ASSERT_EQ(::mkdir((home / "Desktop").c_str(), 0755), 0);
        WriteFile(work / "a-file", "");
        WriteFile(work / "conf.ini", work / "a-file\r\n");
        int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, (work / "conf.ini").c_str(), IN_CLOSE_NOWRITE), 0);
        TProcessOptions options;
        options.Environment = {"HOME=" + home.Path(), "QT_QPA_PLATFORM=" KOLBRANT_TEST_PLATFORM};
        options.WhileRunning = [&](pid_t window) {
            // conf.ini read: the box is about to open, or open.
            pollfd read{watch, POLLIN, 0};
            EXPECT_EQ(::poll(&read, 1, 20000), 1) << "conf.ini was never read";
            ::usleep(300000);
            ::kill(window, signalNumber);
            // A program that does not end is ended, and fails the test.
            for (int wait = 0; wait < 100 && !test::HasEnded(window); ++wait)
                ::usleep(100000);
            if (!test::HasEnded(window)) ::kill(window, SIGKILL);
        };
        test::TProcessResult result = RunProcess({kWindowProgram}, work.Path(), options);
        ::close(watch);
        EXPECT_EQ(result.ExitCode, 128 + signalNumber) << result.Stderr;
        EXPECT_EQ(ReadFile(work / "conf.ini"), home / "Desktop\r\n") << "the close ran";
    }
}

} // namespace
} // namespace kolbrant

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", KOLBRANT_TEST_PLATFORM, 1);
    ::testing::InitGoogleTest(&argc, argv);
    kolbrant::TApplication application(argc, argv);
    application.Initialize();
    return RUN_ALL_TESTS();
}
