// window-screenshot OUTPUT.png FOLDER: opens the main window on FOLDER, presses
// "Go!" and saves a picture of the window. Run on the offscreen platform by
// scripts/screenshot.sh for the README.

#include "Application.h"
#include "Unit1.h"

#include <QPixmap>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: window-screenshot OUTPUT.png FOLDER\n", stderr);
        return 2;
    }
    using namespace kolbrant;
    TApplication application(argc, argv);
    application.SetErrorBoxHook([](const std::string& message) {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    });
    application.CreateForm(Form1);
    Form1->ShellTreeView1->SetPath(argv[2]);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCoreApplication::processEvents();
    return Form1->grab().save(argv[1]) ? 0 : 1;
}
