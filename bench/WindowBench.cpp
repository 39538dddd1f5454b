// window-bench BIG_FOLDER RUN_FOLDER [FINDINGS_FOLDER], on the platform
// QT_QPA_PLATFORM names:
//  - the time from setting the folder tree's path to BIG_FOLDER until the
//    file list has painted its files;
//  - the time of a "Go!" run over RUN_FOLDER through the window, against the
//    same run without a window (RunBracketScan on the same list);
//  - with FINDINGS_FOLDER, a folder of many findings: its "Go!" run, the
//    opening of the findings window until it has painted, a sort by the file
//    column, and what the window's list holds in memory.
// Each figure is the median of five runs, in milliseconds.

#include "Application.h"
#include "FindingsWindow.h"
#include "ScanRun.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace {

double MedianMilliseconds(const std::function<void()>& prepare, const std::function<void()>& body) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The resident memory of the process, in KiB.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        status.ignore(1 << 20, '\n');
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: window-bench BIG_FOLDER RUN_FOLDER [FINDINGS_FOLDER]\n", stderr);
        return 2;
    }
    using namespace kolbrant;
    std::string bigFolder = argv[1], runFolder = argv[2];
    TApplication application(argc, argv);
    application.SetErrorBoxHook([](const std::string& message) {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    });
    application.CreateForm(Form1);
    if (!QTest::qWaitForWindowExposed(Form1)) return 1;
    TForm1& form = *Form1;

    double show = MedianMilliseconds(
        [&] {
            form.ShellTreeView1->SetPath("/");
            QCoreApplication::processEvents();
        },
        [&] {
            form.ShellTreeView1->SetPath(bigFolder);
            form.repaint();
        });
    std::printf("show %d files: %.1f ms\n", form.ShellListView1->Count(), show);

    form.ShellTreeView1->SetPath(runFolder);
    QCoreApplication::processEvents();
    double window =
        MedianMilliseconds([] {}, [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    std::vector<std::string> files = form.ShellListView1->ItemPaths();
    double headless = MedianMilliseconds([] {}, [&] { RunBracketScan(runFolder, files, nullptr); });
    std::printf("run over %zu files: window %.1f ms, without window %.1f ms, ratio %.2f\n",
                files.size(), window, headless, window / headless);
    if (argc < 4) return 0;

    form.ShellTreeView1->SetPath(argv[3]);
    QCoreApplication::processEvents();
    double run =
        MedianMilliseconds([] {}, [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    long before = ResidentKiB();
    double open = MedianMilliseconds(
        [&] {
            if (form.FindingsWindow) form.FindingsWindow->hide();
        },
        [&] {
            QTest::mouseClick(form.FindingsButton, Qt::LeftButton);
            form.FindingsWindow->repaint();
        });
    QTableView& view = *form.FindingsWindow->View();
    std::printf("%d findings: run %.1f ms, findings window open %.1f ms", view.model()->rowCount(),
                run, open);
    double sort = MedianMilliseconds([] {},
                                     [&] {
                                         view.sortByColumn(0, Qt::DescendingOrder);
                                         view.repaint();
                                     });
    std::printf(", sort by file %.1f ms, list in memory %.1f MiB\n", sort,
                static_cast<double>(ResidentKiB() - before) / 1024);
    return 0;
}
