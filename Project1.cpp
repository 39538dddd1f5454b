// Kolbrant, the window program.

#include "Application.h"
#include "Unit1.h"

// Starts the window program: sets up the application, creates the main window, then runs it and
// returns Run's result.
int main(int argc, char** argv) {
    kolbrant::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(kolbrant::Form1);
    return application.Run();
}
