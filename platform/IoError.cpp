/*
 * Turns failure codes and exceptions into the user's message, as the error box and the command
 * line show it.
 */
#include "IoError.h"

#include <new>

namespace kolbrant {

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

std::string ErrorMessage(const std::exception& error) {
    // A failed allocation gets the table's wording instead of the library's own what() text.
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
    return error.what();
}

std::string WithFullStop(std::string message) {
    // "Disk full" ends in 'l' and gains a stop; a closing quote or ')' sorts below '.' and keeps
    // the end. The unsigned cast puts UTF-8 bytes above '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

} // namespace kolbrant
