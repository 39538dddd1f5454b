// kolbrant-scan [OPTIONS] [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "Console.h"
#include "FolderListing.h"
#include "IoError.h"
#include "LanguageServer.h"
#include "Printer.h"
#include "ReportGuard.h"
#include "ScanReports.h"
#include "ScanRun.h"
#include "ScanStop.h"
#include "StdinScan.h"
#include "Text.h"
#include "TextFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace kolbrant;

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitError = 2;
constexpr int kExitSignalBase = 128; // as shells report a command ended by a signal

constexpr const char* kVersion = "kolbrant-scan " KOLBRANT_VERSION "\n";

// Standard output and error are checked like any file: a failed write is an
// I/O error with the message of its cause. It is the command's own, never
// that of the input being scanned when it happened.
void Print(std::FILE* stream, std::string_view text) {
    try {
        WriteConsoleText(stream, text);
    } catch (EInOutError& error) {
        error.NameNoFile();
        throw;
    }
}

// Whether a progress line stands unfinished on the terminal.
bool progressLineOpen = false;

// Ends the progress line, if one was written, before anything else is.
void EndProgressLine() {
    if (!progressLineOpen) return;
    progressLineOpen = false;
    Print(stderr, "\n");
}

using Clock = std::chrono::steady_clock;

// The count of the files done, kept until it is shown.
struct TProgressShown {
    Clock::time_point Last;
    TScanProgress Pending;
    bool Due = false;
} progressShown;

void WriteProgressLine() {
    progressShown.Last = Clock::now();
    progressShown.Due = false;
    Print(stderr, "\rProhledáno: " + std::to_string(progressShown.Pending.FilesDone) + " / " +
                      std::to_string(progressShown.Pending.FilesListed));
    progressLineOpen = true;
}

// Rewrites the progress line in place. A terminal shows no more than a few
// dozen lines a second, so a line is written at most every 20 ms, and always
// for the last file; a count held back is written as soon as a long file has
// taken 20 ms more (ShowDueProgress, between the blocks of a file).
void ShowProgress(const TScanProgress& progress) {
    progressShown.Pending = progress;
    progressShown.Due = true;
    if (progress.FilesDone < progress.FilesListed &&
        Clock::now() - progressShown.Last < std::chrono::milliseconds(20))
        return;
    WriteProgressLine();
}

void ShowDueProgress() {
    if (progressShown.Due && Clock::now() - progressShown.Last >= std::chrono::milliseconds(20))
        WriteProgressLine();
}

// The formats in which findings can also go to standard output: the one
// table that the option's parser, the usage and the printers come from.
struct TFormat {
    const char* Name;
    const char* Help; // what it prints, for the usage
    std::unique_ptr<TFindingPrinter> (*Make)(TFindingPrinter::TSink sink);
};

const TFormat kFormats[] = {
    {"gnu", "CESTA:ŘÁDEK:SLOUPEC: warning: ZPRÁVA, jako překladače",
     [](TFindingPrinter::TSink sink) { return MakeGnuPrinter(std::move(sink)); }},
    {"jsonl", "jeden objekt JSON na řádek a nález",
     [](TFindingPrinter::TSink sink) { return MakeJsonLinesPrinter(std::move(sink)); }},
    {"sarif", "jeden záznam SARIF 2.1.0",
     [](TFindingPrinter::TSink sink) {
         return MakeSarifPrinter(std::move(sink), NormalFolderPath(".").value_or(""));
     }},
};

std::string Usage() {
    std::string usage =
        "Použití: kolbrant-scan [VOLBY] [SLOŽKA]\n"
        "         kolbrant-scan --format=FORMÁT [--stdin-name=NÁZEV] -\n"
        "         kolbrant-scan --lsp\n"
        "Prohledá soubory ve SLOŽCE (výchozí: aktuální adresář) a zapíše vystup.txt a "
        "vystupBB.txt do aktuálního adresáře.\n"
        "\n"
        "  -h, --help            vypíše tuto nápovědu\n"
        "      --version         vypíše verzi programu\n"
        "  -r, --recursive       prohledá i podsložky, do hloubky (odkazy na složky nesleduje)\n"
        "      --output-dir=DIR  zapíše vystup.txt a vystupBB.txt do složky DIR\n"
        "      --no-reports      nezapíše žádný výstupní soubor\n"
        "      --format=FORMÁT   vypíše každý nález i na standardní výstup; řádek s počtem\n"
        "                        nálezů pak jde na standardní chybový výstup. FORMÁT:\n";
    for (const TFormat& format : kFormats)
        usage += "                          " + std::string(format.Name) +
                 std::string(7 - std::string_view(format.Name).size(), ' ') + format.Help + "\n";
    usage += "      --stdin-name=NÁZEV\n"
             "                        SLOŽKA \"-\" je text ze standardního vstupu: prohledá ho\n"
             "                        jako soubor NÁZEV (výchozí: -) a nezapíše výstupní soubory\n"
             "      --lsp             jazykový server (Language Server Protocol) pro editory:\n"
             "                        kontroluje otevřené dokumenty, zprávy na standardním\n"
             "                        vstupu a výstupu (--stdio je tu jediný kanál)\n"
             "  --                    konec voleb\n"
             "\n"
             "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";
    return usage;
}

// The printer of the findings on standard output, when a format asks for
// one; kept so that an error can still end its output.
std::unique_ptr<TFindingPrinter> printer;

struct TCommand {
    std::string Folder = ".";
    std::string OutputDir; // empty: the working directory
    bool Recursive = false;
    bool WriteReports = true;
    const TFormat* Format = nullptr; // none: the findings go to the reports alone
    bool FromStdin = false;          // FOLDER "-": the text of standard input
    std::string StdinName = kStandardInputName;
};

// Leaves out of the list what this run writes itself: the reports' own
// entries, and the files standard output and error are redirected into
// (whatever name leads to them; the shell has emptied them already). A second
// run in the same folder, or a log written into the folder scanned, so goes
// as the first. Any other listed file that is a report, a link or hard link
// to it, stays listed, and the run refuses to write the reports over it.
void LeaveOutOwnOutput(TFolderFiles& files, bool withReports) {
    std::vector<bool> leftOut(files.Paths.size(), false);
    if (withReports)
        for (std::size_t at : OwnReportEntries(files.Paths))
            leftOut[at] = true;
    std::vector<TFileIdentity> outputs;
    for (std::FILE* stream : {stdout, stderr})
        if (std::optional<TFileIdentity> output = StreamFileIdentity(stream))
            outputs.push_back(*output);
    for (std::size_t at : ListedAmong(files.Paths, &files.Inodes, outputs))
        leftOut[at] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.Paths.size(); ++i) {
        if (leftOut[i]) continue;
        if (kept != i) {
            files.Paths[kept] = std::move(files.Paths[i]);
            files.Inodes[kept] = files.Inodes[i];
        }
        ++kept;
    }
    files.Paths.resize(kept);
    files.Inodes.resize(kept);
}

// Which reports standard output and error are redirected onto (whatever name
// leads to them, in the reports' folder), found before anything is written.
struct TOutputOntoReport {
    const char* Report = nullptr; // the first report either stream is, or none
    bool Stdout = false;
    bool Stderr = false;
};

TOutputOntoReport OutputOntoReport(const TCommand& command) {
    TOutputOntoReport found;
    if (!command.WriteReports) return found;
    std::optional<TFileIdentity> out = StreamFileIdentity(stdout);
    std::optional<TFileIdentity> err = StreamFileIdentity(stderr);
    for (const char* name : {kPlainReportName, kBBCodeReportName}) {
        std::optional<TFileIdentity> report = RegularFileIdentity(
            command.OutputDir.empty() ? name : JoinPath(command.OutputDir, name));
        bool ontoOut = report && out == report, ontoErr = report && err == report;
        if ((ontoOut || ontoErr) && !found.Report) found.Report = name;
        found.Stdout = found.Stdout || ontoOut;
        found.Stderr = found.Stderr || ontoErr;
    }
    return found;
}

// Where the error line goes: standard error, unless that is a report.
std::FILE* errorStream = stderr;

// The printer's text not yet written: standard output takes it in blocks of
// 64 KiB, when the output begins and when it ends, so that a finding costs no
// write of its own. Each write is checked as every other.
std::string printed;
constexpr std::size_t kPrintedBlock = 64 * 1024;

void WritePrinted() {
    // Emptied even where the write fails, since what failed is not written
    // again; its room is kept for the next block, which a fresh string would
    // take from the system again (and give back, at a cost to every thread).
    struct TEmptied {
        ~TEmptied() { printed.clear(); }
    } emptied;
    if (!printed.empty()) Print(stdout, printed);
}

std::unique_ptr<TFindingPrinter> MakePrinter(const TFormat* format) {
    if (!format) return nullptr;
    printed.reserve(2 * kPrintedBlock);
    return format->Make([](std::string_view text) {
        printed.append(text);
        if (printed.size() >= kPrintedBlock) WritePrinted();
    });
}

std::int64_t ScanFolder(const TCommand& command);

int Scan(const TCommand& command) {
    // Output the shell has redirected onto a report would write over it: the
    // run is refused before a byte reaches either. A message meant for a
    // standard error that is a report goes to standard output when that holds
    // no findings; a SARIF log on standard output tells it itself.
    TOutputOntoReport ontoReport = OutputOntoReport(command);
    if (ontoReport.Stderr) errorStream = !command.Format && !ontoReport.Stdout ? stdout : nullptr;
    // The output is begun first, so that every error ends a SARIF log.
    if (!ontoReport.Stdout) printer = MakePrinter(command.Format);
    if (printer) {
        printer->Begin();
        WritePrinted(); // an output that fails fails the run before it starts
    }
    if (ontoReport.Report) {
        EInOutError error(kSharingViolation);
        error.NameFile(ontoReport.Report);
        throw error;
    }
    std::int64_t findings =
        command.FromStdin
            ? ScanStandardInput(command.StdinName,
                                [](const TBracketFinding& finding, const TEditorPosition& at) {
                                    if (printer) printer->Finding(finding, at);
                                })
            : ScanFolder(command);
    if (printer) {
        printer->End({});
        WritePrinted();
        printer.reset();
    }
    // Standard output belongs to the findings when they are printed.
    Print(!command.Format ? stdout : stderr, "Počet nálezů: " + std::to_string(findings) + "\n");
    return findings == 0 ? kExitClean : kExitFindings;
}

std::int64_t ScanFolder(const TCommand& command) {
    const std::string folderPath = FolderPathToScan(command.Folder);
    // The reports go to the working directory; every listed path is absolute.
    if (!command.OutputDir.empty())
        NamingFile(command.OutputDir, [&] { ChangeWorkingDirectory(command.OutputDir); });
    // A subfolder's error has named the subfolder already.
    TFolderFiles files = NamingFile(folderPath, [&] {
        return command.Recursive ? ListFolderTreeFiles(folderPath)
                                 : ListFolderFilesAndInodes(folderPath);
    });
    LeaveOutOwnOutput(files, command.WriteReports);
    // Findings written to the same terminal would break the progress line.
    bool withProgress = IsTerminal(stderr) && (!command.Format || !IsTerminal(stdout));
    TScanOptions options;
    options.FileInodes = &files.Inodes;
    options.WriteReports = command.WriteReports;
    if (withProgress) options.WhileScanning = [](const TFileProgress&) { ShowDueProgress(); };
    if (printer)
        options.OnFinding = [](const TBracketFinding& finding, const TEditorPosition& at) {
            printer->Finding(finding, at);
        };
    std::int64_t findings =
        RunBracketScan(folderPath, files.Paths, withProgress ? ShowProgress : nullptr, options);
    // A signal that came after the last file still ends the command as asked;
    // the reports are complete then.
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    EndProgressLine();
    return findings;
}

// Shows a text on standard error (errorStream), if it can still be written,
// and gives the exit code.
int Report(const std::string& text, int exitCode) {
    try {
        EndProgressLine();
        if (errorStream) Print(errorStream, text);
    } catch (const EInOutError&) {
    }
    return exitCode;
}

enum TLongOption {
    kOptionVersion = 256,
    kOptionOutputDir,
    kOptionNoReports,
    kOptionFormat,
    kOptionStdinName,
    kOptionLsp,
    kOptionStdio,
};

// A mistake in the arguments: what was wrong, then the usage.
int UsageError(const std::string& what) {
    return Report("kolbrant-scan: " + Escaped(what) + "\n" + Usage(), kExitError);
}

int Run(int argc, char** argv, TCommand& command) {
    const option options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kOptionVersion},
        {"recursive", no_argument, nullptr, 'r'},
        {"output-dir", required_argument, nullptr, kOptionOutputDir},
        {"no-reports", no_argument, nullptr, kOptionNoReports},
        {"format", required_argument, nullptr, kOptionFormat},
        {"stdin-name", required_argument, nullptr, kOptionStdinName},
        {"lsp", no_argument, nullptr, kOptionLsp},
        {"stdio", no_argument, nullptr, kOptionStdio},
        {nullptr, 0, nullptr, 0},
    };
    ::opterr = 0; // the command says what was wrong itself
    const char* stdinName = nullptr;
    bool languageServer = false, overStdio = false;
    // The option getopt_long has just read, as it was written.
    auto given = [&] {
        std::string text = argv[::optind - 1];
        return text.substr(0, text.find('='));
    };
    for (int option; (option = ::getopt_long(argc, argv, "+:hr", options, nullptr)) != -1;) {
        switch (option) {
        case 'h': Print(stdout, Usage()); return kExitClean;
        case kOptionVersion: Print(stdout, kVersion); return kExitClean;
        case 'r': command.Recursive = true; break;
        case kOptionOutputDir:
            if (*::optarg == '\0') return UsageError("option '" + given() + "' needs a value");
            command.OutputDir = ::optarg;
            break;
        case kOptionNoReports: command.WriteReports = false; break;
        case kOptionFormat: {
            auto named =
                std::find_if(std::begin(kFormats), std::end(kFormats),
                             [](const TFormat& f) { return f.Name == std::string_view(::optarg); });
            if (named == std::end(kFormats))
                return UsageError("unknown format '" + std::string(::optarg) + "'");
            command.Format = named;
            break;
        }
        case kOptionStdinName:
            if (*::optarg == '\0') return UsageError("option '" + given() + "' needs a value");
            stdinName = ::optarg;
            break;
        case kOptionLsp: languageServer = true; break;
        // The channel language clients may name; standard input and output are the only one.
        case kOptionStdio: overStdio = true; break;
        case ':': return UsageError("option '" + given() + "' needs a value");
        default:
            return UsageError(
                "unknown option '" +
                (::optopt != 0 ? std::string("-") + static_cast<char>(::optopt) : given()) + "'");
        }
    }
    if (argc - ::optind > 1)
        return UsageError("only one folder can be given, not also '" +
                          std::string(argv[::optind + 1]) + "'");
    if (overStdio && !languageServer) return UsageError("option '--stdio' goes with '--lsp'");
    if (languageServer) {
        if (argc != (overStdio ? 3 : 2))
            return UsageError("option '--lsp' takes no other option and no folder");
        return ServeLanguageServer(ReadStandardInput,
                                   [](std::string_view bytes) { Print(stdout, bytes); });
    }
    if (::optind < argc) command.Folder = argv[::optind];
    command.FromStdin = command.Folder == kStandardInputName;
    if (stdinName && !command.FromStdin)
        return UsageError("option '--stdin-name' names standard input, given as FOLDER '-'");
    if (command.FromStdin) {
        if (command.Recursive || !command.OutputDir.empty())
            return UsageError(
                "standard input ('-') takes neither '--recursive' nor '--output-dir'");
        if (stdinName) command.StdinName = stdinName;
        command.WriteReports = false;
    }
    return Scan(command);
}

// An error names the file it concerns where it is known, as compilers do:
// "kolbrant-scan: PATH: message."
// The path, and a message that holds one ("Error setting path"), with its
// control bytes escaped.
std::string ErrorLine(const std::exception& error, const TCommand& command) {
    std::string message = Escaped(WithFullStop(ErrorMessage(error)));
    const auto* io = dynamic_cast<const EInOutError*>(&error);
    if (!io || io->Path().empty()) return message + "\n";
    std::string path = io->Path();
    // A report's name is relative to the reports' folder.
    bool report = path == kPlainReportName || path == kBBCodeReportName;
    if (report && !command.OutputDir.empty()) path = JoinPath(command.OutputDir, path);
    return "kolbrant-scan: " + Escaped(path) + ": " + message + "\n";
}

// Ends what the printer of a failed run began, if standard output still takes it.
void EndPrinter(const std::string& error) {
    if (!printer) return;
    try {
        printer->End(error);
        WritePrinted();
    } catch (const EInOutError&) {
    }
    printer.reset();
}

} // namespace

int kolbrant::RunCommand(int argc, char** argv) {
    StopOnConsoleSignals();
    TCommand command;
    try {
        return Run(argc, argv, command);
    } catch (const EScanInterrupted& stop) {
        std::string text = "Prohledávání přerušeno (" + SignalName(stop.Signal()) + ").";
        EndPrinter(text);
        return Report(text + "\n", kExitSignalBase + stop.Signal());
    } catch (const std::exception& error) {
        std::string line = ErrorLine(error, command);
        EndPrinter(line.substr(0, line.size() - 1));
        return Report(line, kExitError);
    }
}
