#include "Console.h"

#include "IoError.h"
#include "ScanStop.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <io.h>
#include <vector>

namespace kolbrant {

namespace {

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode);
}

} // namespace

void WriteConsoleText(std::FILE* stream, std::string_view text) {
    HANDLE handle = HandleOf(stream);
    if (IsConsole(handle)) {
        std::wstring wide = WideFromUtf8(text);
        DWORD written = 0;
        if (!::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr))
            throw IoErrorFromWin32(::GetLastError());
        return;
    }
    // Written past the C run-time, so that no "\n" becomes "\r\n": the output
    // reads the same as on POSIX, UTF-8 with LF line ends.
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            throw IoErrorFromWin32(::GetLastError());
        text.remove_prefix(written);
    }
}

std::size_t ReadStandardInput(unsigned char* buffer, std::size_t size) {
    DWORD got = 0;
    // Read past the C run-time, which would turn CR LF into LF.
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer,
                    static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, nullptr)) {
        DWORD error = ::GetLastError();
        if (error != ERROR_BROKEN_PIPE) throw IoErrorFromWin32(error); // the writer's end is closed
    }
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    return got;
}

bool IsTerminal(std::FILE* stream) {
    return IsConsole(HandleOf(stream));
}

std::optional<TFileIdentity> StreamFileIdentity(std::FILE* stream) {
    return OpenFileIdentity(reinterpret_cast<std::intptr_t>(HandleOf(stream)));
}

void StopOnConsoleSignals() {
    StopScanOnSignals({SIGINT, SIGBREAK});
}

std::string SignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "SIGTERM";
    default: return "?";
    }
}

} // namespace kolbrant

// The arguments come as UTF-16 and go on as UTF-8, as every path inside does.
// While it runs the command holds the mutex by which the setup and the
// uninstaller know that a Kolbrant program is running (its file in use).
int wmain(int argc, wchar_t** argv) {
    ::CreateMutexW(nullptr, FALSE, L"Local\\Kolbrant.Running");
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(kolbrant::Utf8FromWide(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return kolbrant::RunCommand(argc, pointers.data());
}
