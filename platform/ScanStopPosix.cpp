/*
 * Installs the stop-signal handler. Each listed signal records a stop request and, when a
 * descriptor is given, writes one byte to it to wake a message loop.
 */
#include "ScanStop.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace kolbrant {

namespace {

int notifyDescriptor = -1;

extern "C" void OnStopSignal(int signalNumber) {
    // The write can change errno; putting it back keeps the interrupted code's own errno.
    int savedErrno = errno;
    RequestScanStop(signalNumber);
    if (notifyDescriptor >= 0) {
        auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up; nothing is lost by dropping this one.
        [[maybe_unused]] ssize_t written = ::write(notifyDescriptor, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

void StopScanOnSignals(std::initializer_list<int> signalNumbers, int notifyFd) {
    notifyDescriptor = notifyFd;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // SA_RESETHAND restores the default action after the first delivery, so the same signal again
    // ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // Blocking every listed signal while the handler runs keeps one handler from interrupting
    // another.
    for (int signalNumber : signalNumbers)
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : signalNumbers)
        ::sigaction(signalNumber, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace kolbrant
