#pragma once

#include <stdexcept>
#include <string>

namespace kolbrant {

// The one error type of every failed file operation. Code is the code of the
// classic run-time table (2 "File not found", 5 "File access denied", ...);
// what() is the user's message for it.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// Codes the run itself raises, besides those translated from errno.
inline constexpr int kSharingViolation = 32;
inline constexpr int kAccessDenied = 5;

// The message of a code: the table's text, or "I/O error N" for any other.
std::string IoErrorMessage(int code);

// Translates an errno value into the code of the table. An errno without an
// entry becomes 1000 + errno, so that it never reads as one of the table's
// messages (EIO is 5 on Linux, which is "File access denied" in the table).
int IoErrorCodeFromErrno(int errnoValue);

// The error of the errno value of a failed call.
EInOutError IoErrorFromErrno(int errnoValue);

// A message as the error box and the command line show it: "." is appended
// when the last byte sorts after "." (a message ending in a quote keeps it).
std::string WithFullStop(std::string message);

} // namespace kolbrant
