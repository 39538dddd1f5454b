/*
 * Keeps one pending stop request, the signal number or 0, in a sig_atomic_t that a signal handler
 * may set.
 */
#include "ScanStop.h"

#include <csignal>

namespace kolbrant {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

} // namespace

void RequestScanStop(int signalNumber) noexcept {
    stopSignal = signalNumber;
}

int PendingScanStop() noexcept {
    return stopSignal;
}

void ClearScanStop() noexcept {
    stopSignal = 0;
}

} // namespace kolbrant
