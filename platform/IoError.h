#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kolbrant {

// The one error type of every failed file operation. Code is the code of the
// classic run-time table (2 "File not found", 5 "File access denied", ...);
// what() is the user's message for it.
// The file it concerns travels with it for the places that can show it (a
// terminal); the message stays the table's.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    int Code() const noexcept { return code_; }

    // The path (raw bytes) of the file the failed operation concerned; empty
    // when none is known.
    const std::string& Path() const noexcept { return path_; }

    // A line for the people who read the error (UTF-8), beyond the table's
    // message: why, where a caller knows it. Empty when none was added.
    const std::string& Detail() const noexcept { return detail_; }
    void AddDetail(std::string detail) { detail_ = std::move(detail); }

    // Records the file, unless one is known already: the innermost caller
    // that knows it names it.
    void NameFile(const std::string& path) {
        if (path_.empty() && !ofNoFile_) path_ = path;
    }

    // Records that the failed operation concerned none of the files a caller
    // could name (the program's own standard output, say): none is named.
    void NameNoFile() { ofNoFile_ = true; }

private:
    int code_;
    std::string path_;
    std::string detail_;
    bool ofNoFile_ = false;
};

// Runs an operation and gives its result; an EInOutError it raises names
// this file, unless the error names one already. Costs nothing but on an
// error, so that it can wrap each write of a report.
template <class TOperation>
auto NamingFile(std::string_view path, TOperation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (EInOutError& error) {
        error.NameFile(std::string(path));
        throw;
    }
}

// Codes the run itself raises or looks for, besides those translated from errno.
inline constexpr int kSharingViolation = 32;
inline constexpr int kAccessDenied = 5;
inline constexpr int kTooManyOpenFiles = 4; // EMFILE, ENFILE; ERROR_TOO_MANY_OPEN_FILES

// The message of a code: the table's text, or "I/O error N" for any other.
std::string IoErrorMessage(int code);

// POSIX: translates an errno value into the code of the table. An errno without an
// entry becomes 1000 + errno, so that it never reads as one of the table's
// messages (EIO is 5 on Linux, which is "File access denied" in the table).
int IoErrorCodeFromErrno(int errnoValue);

// POSIX: the error of the errno value of a failed call.
EInOutError IoErrorFromErrno(int errnoValue);

// Windows: the code of a GetLastError value. The table's codes are Windows'
// own and are kept as they are; ERROR_HANDLE_DISK_FULL (39) and
// ERROR_DISK_FULL (112) give 101, "Disk full".
int IoErrorCodeFromWin32(unsigned long error);

// Windows: the error of a GetLastError value.
EInOutError IoErrorFromWin32(unsigned long error);

// Makes a system call until a signal no longer interrupts it (EINTR) and
// returns its result; for calls that fail with -1 and errno.
template <class TCall> auto RetryInterrupted(TCall call) -> decltype(call()) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// The user's message of any error: "Out of memory" for a failed allocation,
// what() for every other.
std::string ErrorMessage(const std::exception& error);

// A message as the error box and the command line show it: "." is appended
// when the last byte sorts after "." (a message ending in a quote keeps it).
std::string WithFullStop(std::string message);

} // namespace kolbrant
