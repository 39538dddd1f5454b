// kolbrant-scan [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "Console.h"
#include "FolderListing.h"
#include "IoError.h"
#include "ScanRun.h"
#include "ScanStop.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace kolbrant;

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitError = 2;
constexpr int kExitSignalBase = 128; // as shells report a command ended by a signal

constexpr const char* kUsage =
    "Použití: kolbrant-scan [SLOŽKA]\n"
    "Prohledá soubory ve SLOŽCE (výchozí: aktuální adresář) a zapíše vystup.txt a vystupBB.txt "
    "do aktuálního adresáře.\n"
    "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";

// Standard output and error are checked like any file: a failed write is an
// I/O error with the message of its cause.
void Print(std::FILE* stream, std::string_view text) {
    WriteConsoleText(stream, text);
}

// Whether a progress line stands unfinished on the terminal.
bool progressLineOpen = false;

// Ends the progress line, if one was written, before anything else is.
void EndProgressLine() {
    if (!progressLineOpen) return;
    progressLineOpen = false;
    Print(stderr, "\n");
}

// Rewrites the progress line in place. A terminal shows no more than a few
// dozen lines a second, so a line is written at most every 20 ms, and always
// for the last file.
void ShowProgress(const TScanProgress& progress) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastShown;
    Clock::time_point now = Clock::now();
    if (progress.FilesDone < progress.FilesListed &&
        now - lastShown < std::chrono::milliseconds(20))
        return;
    lastShown = now;
    Print(stderr, "\rProhledáno: " + std::to_string(progress.FilesDone) + " / " +
                      std::to_string(progress.FilesListed));
    progressLineOpen = true;
}

int Scan(const std::string& argument) {
    std::optional<std::string> normal = NormalFolderPath(argument);
    if (!normal) throw ESettingPath(argument);
    const std::string& folderPath = *normal;
    TFolderFiles files = ListFolderFilesAndInodes(folderPath);
    bool progressShown = IsTerminal(stderr);
    std::int64_t findings = RunBracketScan(folderPath, files.Paths,
                                           progressShown ? ShowProgress : nullptr, files.Inodes);
    // A signal that came after the last file still ends the command as asked;
    // the reports are complete then.
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    EndProgressLine();
    Print(stdout, "Počet nálezů: " + std::to_string(findings) + "\n");
    return findings == 0 ? kExitClean : kExitFindings;
}

// Shows a text on standard error, if it can still be written, and gives the
// exit code.
int Report(const std::string& text, int exitCode) {
    try {
        EndProgressLine();
        Print(stderr, text);
    } catch (const EInOutError&) {
    }
    return exitCode;
}

int Run(int argc, char** argv) {
    std::string folder = ".";
    int operands = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            Print(stdout, kUsage);
            return kExitClean;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if ((!optionsEnded && argument.size() > 1 && argument[0] == '-') || ++operands > 1)
            return Report(kUsage, kExitError);
        folder = argument;
    }
    return Scan(folder);
}

} // namespace

int kolbrant::RunCommand(int argc, char** argv) {
    StopOnConsoleSignals();
    try {
        return Run(argc, argv);
    } catch (const EScanInterrupted& stop) {
        return Report("Prohledávání přerušeno (SIG" + SignalName(stop.Signal()) + ").\n",
                      kExitSignalBase + stop.Signal());
    } catch (const std::exception& error) {
        return Report(WithFullStop(ErrorMessage(error)) + "\n", kExitError);
    }
}
