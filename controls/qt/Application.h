#pragma once

#include "Desktop.h"

#include <QApplication>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

namespace kolbrant {

class TButton;
class TForm;

// The application object: initialises Qt, creates the main window, runs the
// message loop, and shows every exception that ends an event handler in the
// standard error box.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // The entry's first step; Qt itself is initialised by the constructor.
    // SIGTERM, SIGINT and SIGHUP from now on end the program as closing the
    // main window does: a run in progress stops at its next finding boundary,
    // then the window is closed (its OnClose runs, and a close it refuses does
    // not take place), and a box open then (the start-up's error box too) is
    // ended. SIGPIPE and SIGXFSZ are ignored, so that such writes fail
    // with their I/O error.
    void Initialize();

    // Creates a form the way the classic class library does: the reference is
    // set before the form's creation code (its controls, its OnCreate) runs,
    // so handlers can reach the controls through it meanwhile. The first form
    // created is the main window; it is shown, and closing it ends Run.
    template <class TFormClass> void CreateForm(TFormClass*& reference) {
        auto* form = new TFormClass();
        reference = form;
        AdoptForm(form);
    }

    // Runs the message loop until the main window is closed. Returns 0, or
    // 128 + the signal's number when a signal closed it, as shells expect.
    int Run();

    // Runs an event handler, if one is set; an exception it raises goes to the
    // error box and never crosses Qt's event loop. Returns whether the handler
    // ran to its end (true for none).
    bool CallHandler(const std::function<void()>& handler);

    // CallHandler for a handler that may hold the window for long (a run):
    // afterwards, before any error box, the mouse and key input that reached
    // the program meanwhile is dropped, so that the clicks and keys of a user
    // waiting for it are not replayed. Everything else that came meanwhile
    // (paints, a request to close the window) is handled as usual.
    bool CallHandlerDroppingInput(const std::function<void()>& handler);

    // Whether a handler run by CallHandlerDroppingInput holds the window.
    bool Holding() const { return holding_; }

    // While a handler holds the window: handles the window system's events
    // (paints, the window manager's pings and closes), so that the window
    // never looks hung; user input is dropped, but for the stop button's
    // (TakeWhileHolding). A signal is taken up at the end.
    void HandleEventsButInput();

    // A close asked for while a handler holds the window: the handler is asked
    // to stop (OnStop of TakeWhileHolding), and the close takes place when it
    // has ended.
    void CloseAfterHandler();

    // While a handler holds the window, this button (a Stop) still takes its
    // clicks and its mnemonic, and Esc presses it too: its OnClick runs then,
    // not held; every other input is dropped. A busy cursor shows over the
    // window meanwhile, but over the button.
    void TakeWhileHolding(TButton* stop) { stopButton_ = stop; }

    // Shows the error of the exception being handled (ErrorBoxText), titled
    // with the program's name, OK button, error icon.
    void ShowException(const std::exception& error);

    // Replaces the modal error box, so that tests never wait on a window. The
    // hook gets the message as the box would show it; empty restores the box.
    using TErrorBoxHook = std::function<void(const std::string& message)>;
    void SetErrorBoxHook(TErrorBoxHook hook) { errorBoxHook_ = std::move(hook); }

    // Opens a document (a path, raw bytes) with the desktop's default program
    // for it, through xdg-open where there is one. Raises EDocumentNotOpened
    // when the desktop cannot; xdg-open's failure (no program for the file)
    // is learnt when it ends, and shown then in the error box.
    void OpenDocument(const std::string& path);

    // Puts a text (UTF-8) on the clipboard.
    void CopyText(const std::string& text);

    // A small modal box with a titled information (UTF-8), and an OK button.
    void ShowInformation(const std::string& title, const std::string& text);

    // A small modal box that asks for one line of text (UTF-8), shown with
    // this prompt and filled in with initial; the text, or nothing when the
    // box was cancelled.
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial);

    // Stand-ins for the desktop and the boxes above, for tests (TDesktopHooks).
    void SetDesktopHooks(TDesktopHooks hooks) { desktopHooks_ = std::move(hooks); }

    // The title of error boxes: the program file's name without extension.
    QString Title() const;

    // Called by a form being destroyed; a later CreateForm makes a new main window.
    void ForgetForm(TForm* form) {
        if (mainForm_ == form) mainForm_ = nullptr;
    }

private:
    class TInputDropper;

    void AdoptForm(TForm* form);
    void DropInputMadeMeanwhile();
    // The window's look and ways while a handler holds it (the drops it
    // refuses, the busy cursor), and back.
    void ShowHolding(bool holding);
    void CloseMainForm();
    void CloseOnSignal();

    QApplication qt_;
    // Qt's own texts (the boxes' standard buttons) in Czech, as the program's.
    QTranslator qtTexts_;
    TForm* mainForm_ = nullptr;
    TErrorBoxHook errorBoxHook_;
    TDesktopHooks desktopHooks_;
    // The signal handler writes each signal's number into this pipe; the
    // notifier wakes the message loop to close the window.
    int signalPipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    int closingSignal_ = 0;
    bool holding_ = false;
    bool closeAsked_ = false;
    TButton* stopButton_ = nullptr;
};

// The one application object, set while it exists.
extern TApplication* Application;

} // namespace kolbrant
