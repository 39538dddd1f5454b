// The application object's handler calls and the error box's text, one
// source for both sets of controls: each backend's TApplication gives
// ShowException, DropInputMadeMeanwhile and CloseMainForm.

#include "Application.h"
#include "ControlErrors.h"
#include "Form.h"
#include "IoError.h"
#include "Path.h"
#include "ScanStop.h"
#include "StdControls.h"

#include <exception>

namespace kolbrant {

bool TApplication::CallHandler(const std::function<void()>& handler) {
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (const EScanInterrupted&) {
        // A run stopped by a signal shows no box: the window is closed next.
        return false;
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

// An exception of the handler is kept until the input made meanwhile is
// dropped, and shown only then, so that the error box gets no stale clicks.
// A close asked for meanwhile takes place after that.
bool TApplication::CallHandlerDroppingInput(const std::function<void()>& handler) {
    std::exception_ptr failure;
    holding_ = true;
    ShowHolding(true);
    try {
        if (handler) handler();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    holding_ = false;
    DropInputMadeMeanwhile();
    ShowHolding(false);
    bool done = !failure || CallHandler([&] { std::rethrow_exception(failure); });
    if (closeAsked_) {
        closeAsked_ = false;
        CloseMainForm();
    }
    return done;
}

void TApplication::CloseAfterHandler() {
    closeAsked_ = true;
    if (stopButton_ && stopButton_->Enabled()) CallHandler(stopButton_->OnClick);
}

std::string ErrorBoxText(const std::exception& error) {
    std::string text = WithFullStop(ErrorMessage(error));
    if (const auto* open = dynamic_cast<const EDocumentNotOpened*>(&error))
        return text + "\n" + open->Path();
    const auto* io = dynamic_cast<const EInOutError*>(&error);
    if (!io || io->Path().empty()) return text;
    const std::string& path = io->Path();
    text += '\n';
    text += DisplayPath(IsAbsolutePath(path) ? path
                                             : JoinPath(NormalFolderPath(".").value_or("."), path));
    if (!io->Detail().empty()) text += "\n" + io->Detail();
    return text;
}

std::string ShownInBox(const std::string& text) {
    constexpr std::size_t kHead = 240, kTail = 120;
    if (text.size() <= kHead + kTail + 40) return text;
    // Cut where no UTF-8 sequence goes on.
    auto letterStart = [&](std::size_t at) {
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    std::size_t headEnd = letterStart(kHead), tailStart = letterStart(text.size() - kTail);
    return text.substr(0, headEnd) + " … " + text.substr(tailStart);
}

} // namespace kolbrant
