#include "Console.h"

#include "IoError.h"
#include "ScanStop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kolbrant {

// Standard output and error are checked like any file: a failed write is an
// I/O error with the message of its cause.
void WriteConsoleText(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        throw IoErrorFromErrno(errno);
}

std::size_t ReadStandardInput(unsigned char* buffer, std::size_t size) {
    // A stop signal restarts a read (SA_RESTART): input that is slow to come
    // is waited for in steps, so that the stop is seen meanwhile.
    for (;;) {
        if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&input, 1, 200);
        if (ready < 0 && errno != EINTR) throw IoErrorFromErrno(errno);
        if (ready > 0) break;
    }
    ssize_t got = RetryInterrupted([&] { return ::read(STDIN_FILENO, buffer, size); });
    if (got < 0) throw IoErrorFromErrno(errno);
    return static_cast<std::size_t>(got);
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
    return name ? std::string("SIG") + name : "?";
}

} // namespace kolbrant

namespace {

// Makes sure descriptors 0, 1 and 2 are open, so that no report or input is
// ever opened as one of them (findings printed into a report, say). A closed
// one is opened on /dev/null the wrong way round, so that using it fails: a
// write to a closed standard output is then a write error.
bool OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened != fd) return false; // the lowest free descriptor is fd
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!OpenStandardDescriptors()) return 2; // the exit code of an error
    return kolbrant::RunCommand(argc, argv);
}
