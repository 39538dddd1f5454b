#pragma once

#include "TextFile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kolbrant {

// The command's body, given its arguments as byte strings (raw bytes on POSIX,
// UTF-8 on Windows); returns the exit code. The platform's entry point calls it.
int RunCommand(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error at once. A console
// on Windows gets it as UTF-16 (so Czech shows in cmd.exe and PowerShell
// whatever the console's code page); a file or pipe gets the UTF-8 bytes.
// Raises EInOutError when the write fails.
void WriteConsoleText(std::FILE* stream, std::string_view text);

// Reads up to size bytes of standard input as they come, unchanged (no line
// end is translated); returns 0 at its end. Raises EInOutError when the read
// fails, and EScanInterrupted when a stop is requested while it waits
// (RequestScanStop; on Windows seen once the read returns).
std::size_t ReadStandardInput(unsigned char* buffer, std::size_t size);

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// The identity of the file the stream writes to, when it is a regular file
// (standard output redirected into one); nothing otherwise.
std::optional<TFileIdentity> StreamFileIdentity(std::FILE* stream);

// Makes the signals that ask a command to stop request a stop of the run:
// SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C and Ctrl+Break on Windows.
void StopOnConsoleSignals();

// What a user knows a stop request by: the signal's name on POSIX ("SIGINT"),
// the keys on Windows ("Ctrl+C", "Ctrl+Break"); "?" for another signal.
std::string SignalName(int signalNumber);

} // namespace kolbrant
