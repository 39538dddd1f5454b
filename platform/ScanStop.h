#pragma once

#include <initializer_list>
#include <stdexcept>

namespace kolbrant {

// The end of a run that was asked to stop before it finished. The reports
// hold whole lines, the same findings in both, and are closed.
class EScanInterrupted : public std::runtime_error {
public:
    explicit EScanInterrupted(int signalNumber)
        : std::runtime_error("interrupted"), signal_(signalNumber) {}
    int Signal() const noexcept { return signal_; }

private:
    int signal_;
};

// The stop of a run asked for in the window (Stop, Esc, a close), told apart
// from a signal's.
inline constexpr int kStopAsked = -1;

// Asks the run in progress (or the next one) to stop at its next finding
// boundary, for a signal (its number) or kStopAsked; safe to call from a
// signal handler.
void RequestScanStop(int signalNumber) noexcept;

// The signal of the stop request not yet cleared, or 0.
int PendingScanStop() noexcept;

// Forgets the stop request.
void ClearScanStop() noexcept;

// Makes each of these signals request a stop and, when notifyFd is not -1,
// write its number as one byte to notifyFd (to wake a message loop; POSIX
// only). The same signal a second time takes its default action, so that a
// program that does not come to a stop can still be ended. On POSIX also
// ignores SIGPIPE and SIGXFSZ, so that a write to a FIFO whose reader left, or
// past the file size limit, fails with an I/O error (EPIPE, EFBIG) instead of
// killing the program unheard. On Windows the signals are the run-time's:
// SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break.
void StopScanOnSignals(std::initializer_list<int> signalNumbers, int notifyFd = -1);

} // namespace kolbrant
