// kolbrant-scan [OPTIONS] [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "FolderListing.h"
#include "IoError.h"
#include "ScanReports.h"
#include "ScanRun.h"
#include "ScanStop.h"
#include "TextFile.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kolbrant;

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitError = 2;
constexpr int kExitSignalBase = 128; // as shells report a command ended by a signal

constexpr const char* kUsage =
    "Použití: kolbrant-scan [VOLBY] [SLOŽKA]\n"
    "Prohledá soubory ve SLOŽCE (výchozí: aktuální adresář) a zapíše vystup.txt a vystupBB.txt "
    "do aktuálního adresáře.\n"
    "\n"
    "  -h, --help            vypíše tuto nápovědu\n"
    "      --version         vypíše verzi programu\n"
    "  -r, --recursive       prohledá i podsložky, do hloubky (odkazy na složky nesleduje)\n"
    "      --output-dir=DIR  zapíše vystup.txt a vystupBB.txt do složky DIR\n"
    "      --no-reports      nezapíše žádný výstupní soubor\n"
    "  --                    konec voleb\n"
    "\n"
    "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";

constexpr const char* kVersion = "kolbrant-scan " KOLBRANT_VERSION "\n";

// Standard output and error are checked like any file: a failed write is an
// I/O error with the message of its cause.
void Print(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        throw IoErrorFromErrno(errno);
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

struct TCommand {
    std::string Folder = ".";
    std::string OutputDir; // empty: the working directory
    bool Recursive = false;
    bool WriteReports = true;
};

// Leaves out of the list the reports this run writes, wherever the list has
// them (a link or a hard link to one included): the command never scans its
// own output, as a second run in the same folder would otherwise do.
void LeaveOutReports(TFolderFiles& files) {
    std::vector<TFileIdentity> reports;
    for (const char* name : {kPlainReportName, kBBCodeReportName}) {
        struct stat info {};
        if (::stat(name, &info) == 0 && S_ISREG(info.st_mode))
            reports.push_back({info.st_dev, info.st_ino});
    }
    if (reports.empty()) return;
    TFolderFiles kept;
    for (std::size_t i = 0; i < files.Paths.size(); ++i) {
        bool report = false;
        if (files.Inodes[i] == 0 ||
            std::any_of(reports.begin(), reports.end(),
                        [&](const TFileIdentity& r) { return r.Inode == files.Inodes[i]; })) {
            struct stat info {};
            report = ::stat(files.Paths[i].c_str(), &info) == 0 &&
                     std::find(reports.begin(), reports.end(),
                               TFileIdentity{info.st_dev, info.st_ino}) != reports.end();
        }
        if (report) continue;
        kept.Paths.push_back(std::move(files.Paths[i]));
        kept.Inodes.push_back(files.Inodes[i]);
    }
    files = std::move(kept);
}

int Scan(const TCommand& command) {
    std::optional<std::string> normal = NormalFolderPath(command.Folder);
    if (!normal) throw ESettingPath(command.Folder);
    const std::string& folderPath = *normal;
    // The reports go to the working directory; every listed path is absolute.
    if (!command.OutputDir.empty() && ::chdir(command.OutputDir.c_str()) != 0) {
        EInOutError error = IoErrorFromErrno(errno);
        error.NameFile(command.OutputDir);
        throw error;
    }
    TFolderFiles files =
        command.Recursive ? ListFolderTreeFiles(folderPath) : ListFolderFilesAndInodes(folderPath);
    if (command.WriteReports) LeaveOutReports(files);
    bool progressShown = ::isatty(STDERR_FILENO);
    TScanOptions options;
    options.FileInodes = &files.Inodes;
    options.WriteReports = command.WriteReports;
    std::int64_t findings =
        RunBracketScan(folderPath, files.Paths, progressShown ? ShowProgress : nullptr, options);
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

enum TLongOption { kOptionVersion = 256, kOptionOutputDir, kOptionNoReports };

int Run(int argc, char** argv, TCommand& command) {
    const option options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kOptionVersion},
        {"recursive", no_argument, nullptr, 'r'},
        {"output-dir", required_argument, nullptr, kOptionOutputDir},
        {"no-reports", no_argument, nullptr, kOptionNoReports},
        {nullptr, 0, nullptr, 0},
    };
    ::opterr = 0; // the usage is the message for every mistake
    for (int option; (option = ::getopt_long(argc, argv, "+hr", options, nullptr)) != -1;) {
        switch (option) {
        case 'h': Print(stdout, kUsage); return kExitClean;
        case kOptionVersion: Print(stdout, kVersion); return kExitClean;
        case 'r': command.Recursive = true; break;
        case kOptionOutputDir:
            if (*::optarg == '\0') return Report(kUsage, kExitError);
            command.OutputDir = ::optarg;
            break;
        case kOptionNoReports: command.WriteReports = false; break;
        default: return Report(kUsage, kExitError);
        }
    }
    if (argc - ::optind > 1) return Report(kUsage, kExitError);
    if (::optind < argc) command.Folder = argv[::optind];
    return Scan(command);
}

// An error names the file it concerns where it is known, as compilers do:
// "kolbrant-scan: PATH: message."
std::string ErrorLine(const std::exception& error, const TCommand& command) {
    std::string message = WithFullStop(ErrorMessage(error));
    const auto* io = dynamic_cast<const EInOutError*>(&error);
    if (!io || io->Path().empty()) return message + "\n";
    std::string path = io->Path();
    // A report's name is relative to the reports' folder.
    if (path[0] != '/' && !command.OutputDir.empty() && path != command.OutputDir)
        path = JoinPath(command.OutputDir, path);
    return "kolbrant-scan: " + path + ": " + message + "\n";
}

} // namespace

int main(int argc, char** argv) {
    StopScanOnSignals({SIGINT, SIGTERM, SIGHUP});
    TCommand command;
    try {
        return Run(argc, argv, command);
    } catch (const EScanInterrupted& stop) {
        const char* name = ::sigabbrev_np(stop.Signal());
        return Report("Prohledávání přerušeno (SIG" + std::string(name ? name : "?") + ").\n",
                      kExitSignalBase + stop.Signal());
    } catch (const std::exception& error) {
        return Report(ErrorLine(error, command), kExitError);
    }
}
