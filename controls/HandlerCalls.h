#pragma once

#include <exception>
#include <functional>

namespace kolbrant {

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
