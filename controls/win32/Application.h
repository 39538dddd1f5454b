#pragma once

#include <windows.h>

#include "Desktop.h"
#include <exception>

#include <functional>
#include <optional>
#include <string>

namespace kolbrant {

class TButton;
class TForm;

// The application object: initialises the common controls and the shell,
// creates the main window, runs the message loop, and shows every exception
// that ends an event handler in the standard error box.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // The entry's first step: the common controls' classes and COM, for the
    // shell's names and icons.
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

    // Runs the message loop until the main window is closed; returns 0.
    int Run();

    // Handles the messages waiting now, as the message loop does, and returns.
    void ProcessMessages();

    // Runs an event handler, if one is set; an exception it raises goes to the
    // error box and never crosses the window procedure. Returns whether the
    // handler ran to its end (true for none).
    bool CallHandler(const std::function<void()>& handler);

    // CallHandler for a handler that may hold the window for long (a run):
    // afterwards, before any error box, the mouse and key input that reached
    // the program meanwhile is dropped, so that the clicks and keys of a user
    // waiting for it are not replayed. Everything else that came meanwhile
    // (paints, a click on the close button) is handled as usual.
    bool CallHandlerDroppingInput(const std::function<void()>& handler);

    // Whether a handler run by CallHandlerDroppingInput holds the window.
    bool Holding() const { return holding_; }

    // While a handler holds the window: paints what needs painting, so that
    // the window never looks hung; input is dropped, but for the stop
    // button's (TakeWhileHolding) and a close, which asks the handler to stop
    // and takes place when it has ended.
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

    // Opens a document (a path, UTF-8) with the desktop's default program for
    // it (the shell's "open"), or with Notepad where the system knows no
    // program for it. Raises EDocumentNotOpened when neither can.
    void OpenDocument(const std::string& path);

    // Puts a text (UTF-8) on the clipboard, as Unicode text.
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
    std::wstring Title() const;

    // Called by a form being destroyed; a later CreateForm makes a new main window.
    void ForgetForm(TForm* form) {
        if (mainForm_ == form) mainForm_ = nullptr;
    }
    // Called when a form's window is gone; the main window's ends the loop.
    void FormDestroyed(TForm* form);

private:
    void AdoptForm(TForm* form);
    void Dispatch(MSG& message);
    void DropInputMadeMeanwhile();
    // The window's look and ways while a handler holds it (the drops it
    // refuses, the busy cursor), and back.
    void ShowHolding(bool holding);
    bool TakesStopInput(const MSG& message) const;
    bool ClosesTheWindow(const MSG& message) const;
    void ShowHoldingCursor(HWND under);
    void CloseMainForm();

    TForm* mainForm_ = nullptr;
    TErrorBoxHook errorBoxHook_;
    TDesktopHooks desktopHooks_;
    bool comInitialised_ = false;
    bool holding_ = false;
    bool closeAsked_ = false;
    TButton* stopButton_ = nullptr;
};

// The one application object, set while it exists.
extern TApplication* Application;

} // namespace kolbrant
