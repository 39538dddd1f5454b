#include "Console.h"

#include "IoError.h"
#include "ScanStop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace kolbrant {

// Standard output and error are checked like any file: a failed write is an
// I/O error with the message of its cause.
void WriteConsoleText(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        throw IoErrorFromErrno(errno);
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream));
}

std::optional<TFileIdentity> StreamFileIdentity(std::FILE* stream) {
    return OpenFileIdentity(::fileno(stream));
}

void StopOnConsoleSignals() {
    StopScanOnSignals({SIGINT, SIGTERM, SIGHUP});
}

std::string SignalName(int signalNumber) {
    const char* name = ::sigabbrev_np(signalNumber);
    return name ? name : "?";
}

} // namespace kolbrant

int main(int argc, char** argv) {
    return kolbrant::RunCommand(argc, argv);
}
