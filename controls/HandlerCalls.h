#pragma once

#include "ScanStop.h"

#include <exception>
#include <functional>

namespace kolbrant {

// Runs an event handler, if one is set; an exception it raises goes to show
// and never crosses the window system's loop. A run stopped by a signal shows
// nothing: the window is closed next. Returns whether the handler ran to its
// end (true for none).
template <class TShow> bool CallCatching(const std::function<void()>& handler, TShow show) {
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (const EScanInterrupted&) {
        return false;
    } catch (const std::exception& error) {
        show(error);
        return false;
    }
}

// Runs a handler that may hold the window for long; an exception it raises
// is kept until drop() has run (taking out the input made meanwhile), then
// rethrown inside callHandler, which shows it. Returns whether the handler
// ran to its end.
template <class TDrop, class TCallHandler>
bool CallThenDrop(const std::function<void()>& handler, TDrop drop, TCallHandler callHandler) {
    std::exception_ptr failure;
    try {
        if (handler) handler();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    drop();
    return !failure || callHandler([&] { std::rethrow_exception(failure); });
}

} // namespace kolbrant
