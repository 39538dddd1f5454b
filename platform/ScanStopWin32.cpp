#include "ScanStop.h"

#include <csignal>

namespace kolbrant {

namespace {

// The run-time calls this for Ctrl+C (SIGINT) and Ctrl+Break (SIGBREAK) from
// the console's own thread, and has set the signal back to its default by
// then, so that a second Ctrl+C ends the program at once.
extern "C" void OnStopSignal(int signalNumber) {
    RequestScanStop(signalNumber);
}

} // namespace

// Windows has neither SIGPIPE nor SIGXFSZ: a failed write is an error as it is.
// There is no message loop to wake yet, so notifyFd is not used.
void StopScanOnSignals(std::initializer_list<int> signalNumbers, int) {
    for (int signalNumber : signalNumbers)
        std::signal(signalNumber, OnStopSignal);
}

} // namespace kolbrant
