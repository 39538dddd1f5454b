// The application object's handler calls, one source for both sets of
// controls: each backend's TApplication gives ShowException and
// DropInputMadeMeanwhile.

#include "Application.h"
#include "ScanStop.h"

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
bool TApplication::CallHandlerDroppingInput(const std::function<void()>& handler) {
    std::exception_ptr failure;
    try {
        if (handler) handler();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    DropInputMadeMeanwhile();
    return !failure || CallHandler([&] { std::rethrow_exception(failure); });
}

} // namespace kolbrant
