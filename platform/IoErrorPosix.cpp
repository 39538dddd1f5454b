#include "IoError.h"

#include <cerrno>

namespace kolbrant {

namespace {

struct ErrnoCode {
    int Errno;
    int Code;
};

// ENXIO is what opening a socket, or a FIFO without a reader for writing,
// gives: a special file, refused like any other that is no regular file.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, 2}, {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4},
    {ENFILE, 4}, {EACCES, 5},   {EPERM, 5},        {EROFS, 5}, {EISDIR, 5},
    {ENXIO, 5},  {ENOSPC, 101}, {EDQUOT, 101},
};

constexpr int kUnmappedErrnoBase = 1000;

} // namespace

int IoErrorCodeFromErrno(int errnoValue) {
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.Errno == errnoValue) return entry.Code;
    return kUnmappedErrnoBase + errnoValue;
}

EInOutError IoErrorFromErrno(int errnoValue) {
    return EInOutError(IoErrorCodeFromErrno(errnoValue));
}

} // namespace kolbrant
