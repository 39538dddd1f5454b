#include "IoError.h"

namespace kolbrant {

namespace {

constexpr unsigned long kHandleDiskFull = 39; // ERROR_HANDLE_DISK_FULL
constexpr unsigned long kDiskFull = 112;      // ERROR_DISK_FULL
constexpr int kDiskFullCode = 101;

} // namespace

int IoErrorCodeFromWin32(unsigned long error) {
    // The table's codes are Windows' own (2, 3, 4, 5, 32, ...); only a full
    // disk has a code of the run-time's instead.
    if (error == kHandleDiskFull || error == kDiskFull) return kDiskFullCode;
    return static_cast<int>(error);
}

EInOutError IoErrorFromWin32(unsigned long error) {
    return EInOutError(IoErrorCodeFromWin32(error));
}

} // namespace kolbrant
