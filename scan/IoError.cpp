/*
 * Maps failed file operations onto the classic run-time error codes. Errno values are looked up in
 * a small table, and unmapped ones are shifted past 1000. Each code gets a fixed message, which
 * becomes the exception's what().
 */
#include "IoError.h"

#include <cerrno>
#include <new>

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

EInOutError::EInOutError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

std::string IoErrorMessage(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

int IoErrorCodeFromErrno(int errnoValue) {
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.Errno == errnoValue) return entry.Code;
    // ENOENT gives 2, which reads "File not found"; an errno with no entry gives 1000 plus its
    // value and falls to IoErrorMessage's default text.
    return kUnmappedErrnoBase + errnoValue;
}

EInOutError IoErrorFromErrno(int errnoValue) {
    return EInOutError(IoErrorCodeFromErrno(errnoValue));
}

std::string ErrorMessage(const std::exception& error) {
    // The what() of bad_alloc is implementation-defined, so a fixed text is shown instead.
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
    return error.what();
}

std::string WithFullStop(std::string message) {
    // Comparing as unsigned keeps UTF-8 lead and trailing bytes above "." so such messages get a
    // stop too; an empty message stays empty.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

} // namespace kolbrant
