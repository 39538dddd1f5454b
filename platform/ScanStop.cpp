#include "ScanStop.h"

#include <atomic>

namespace kolbrant {

namespace {

// Set by signal handlers and read by the run's threads: a lock-free atomic is
// safe for both, where a volatile sig_atomic_t read by another thread races.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void RequestScanStop(int signalNumber) noexcept {
    stopSignal.store(signalNumber, std::memory_order_relaxed);
}

int PendingScanStop() noexcept {
    return stopSignal.load(std::memory_order_relaxed);
}

void ClearScanStop() noexcept {
    stopSignal.store(0, std::memory_order_relaxed);
}

} // namespace kolbrant
