// kolbrant-scan [OPTIONS] [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "Console.h"
#include "FolderListing.h"
#include "IoError.h"
#include "ReportGuard.h"
#include "ScanReports.h"
#include "ScanRun.h"
#include "ScanStop.h"
#include "TextFile.h"

#include <algorithm>
#include <cctype>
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
    "      --format=FORMÁT   vypíše každý nález i na standardní výstup: gnu, jsonl\n"
    "                        nebo sarif (jeden záznam SARIF 2.1.0);\n"
    "                        řádek s počtem nálezů pak jde na standardní chybový výstup\n"
    "  --                    konec voleb\n"
    "\n"
    "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";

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

// The formats in which findings can also go to standard output.
enum class TFormat { None, Gnu, JsonLines, Sarif };

// A path as a terminal line shows it: each control byte (0x00 to 0x1F and
// 0x7F) as a C escape, \n or \x1b, and on POSIX a backslash as \\, so that a
// name can neither break a line nor drive the terminal. On Windows a
// backslash is the separator, which no name holds, and stays as it is.
std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        const char* escape = nullptr;
        switch (byte) {
        case '\a': escape = "\\a"; break;
        case '\b': escape = "\\b"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\v': escape = "\\v"; break;
        case '\f': escape = "\\f"; break;
        case '\r': escape = "\\r"; break;
#ifndef _WIN32
        case '\\': escape = "\\\\"; break;
#endif
        }
        if (escape) {
            shown += escape;
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

// What a finding lacks, in the words of the plain report (as UTF-8).
const char* MissingText(TMissingBracket missing) {
    switch (missing) {
    case TMissingBracket::mbRightRound: return "pravá kulatá závorka - )";
    case TMissingBracket::mbLeftRound: return "levá kulatá závorka - (";
    case TMissingBracket::mbRightSquare: return "pravá hranatá závorka - ]";
    case TMissingBracket::mbLeftSquare: return "levá hranatá závorka - [";
    }
    return "";
}

char MissingBracket(TMissingBracket missing) {
    static constexpr char kBrackets[] = {')', '(', ']', '['};
    return kBrackets[static_cast<std::size_t>(missing)];
}

std::string FindingMessage(const TBracketFinding& finding) {
    return "blok chybí " + std::to_string(finding.Count) + "x " + MissingText(finding.Missing);
}

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0; // overlong, a surrogate, or past U+10FFFF
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// A JSON string of text; a byte that is not UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            json += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        } else {
            json.append(text.substr(i, length));
        }
        i += length;
    }
    return json += '"';
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return out;
}

// One finding as a line of the format, ended by LF.
std::string FindingLine(TFormat format, const TBracketFinding& finding, const TEditorPosition& at) {
    std::string line = std::to_string(at.Line), column = std::to_string(at.Column);
    if (format == TFormat::Gnu)
        return Escaped(finding.FilePath) + ":" + line + ":" + column +
               ": warning: " + FindingMessage(finding) + "\n";
    std::string json = "{\"path\":" + JsonString(finding.FilePath);
    // A path that is not UTF-8 is also given as its bytes, so that nothing is lost.
    if (!IsUtf8(finding.FilePath)) json += ",\"pathBytes\":\"" + Base64(finding.FilePath) + "\"";
    json += ",\"line\":" + line + ",\"column\":" + column +
            ",\"reportLine\":" + std::to_string(finding.BlockStartLine) + ",\"missing\":\"" +
            MissingBracket(finding.Missing) + "\",\"count\":" + std::to_string(finding.Count) +
            ",\"message\":" + JsonString(FindingMessage(finding)) + "}\n";
    return json;
}

// A URI reference of a path: each byte outside the unreserved letters and
// "/" as %XX, so that any name travels whole. On Windows "\\" becomes "/".
std::string UriPath(std::string_view path) {
    std::string uri;
    for (char c : path) {
#ifdef _WIN32
        if (c == '\\') c = '/';
#endif
        unsigned char byte = static_cast<unsigned char>(c);
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (c != '\0' && std::strchr("-._~/", c));
        if (unreserved) {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            uri += escape;
        }
    }
    return uri;
}

// The absolute file URI of an absolute path: file:///home/..., on Windows
// file:///C:/... or, for a share, file://server/share/...
std::string FileUri(std::string_view path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return "file:///" + std::string(path.substr(0, 2)) + UriPath(path.substr(2));
    if (path.substr(0, 2) == "\\\\") return "file:" + UriPath(path);
#endif
    return "file://" + UriPath(path);
}

// One SARIF 2.1.0 log on standard output, written as the findings come: one
// rule for each kind of missing bracket, one result a finding. A path under
// the working directory is given relative to it (the base WORKDIR), any other
// as an absolute file URI. A run that fails still ends the log, with the
// error as the invocation's notification.
class TSarifLog {
public:
    // The base ends with the separator, as the paths under it go on.
    explicit TSarifLog(const std::string& workingDirectory)
        : base_(JoinPath(workingDirectory, "")) {}

    void Begin() {
        std::string rules;
        for (TMissingBracket missing :
             {TMissingBracket::mbRightRound, TMissingBracket::mbLeftRound,
              TMissingBracket::mbRightSquare, TMissingBracket::mbLeftSquare}) {
            std::string what = MissingText(missing);
            std::string description = "Blok ve složených závorkách, kterému chybí " + what + ".";
            rules += std::string(rules.empty() ? "" : ",") + "{\"id\":\"" + RuleId(missing) +
                     "\",\"name\":\"" + RuleName(missing) +
                     "\",\"shortDescription\":{\"text\":" + JsonString("Chybí " + what + ".") +
                     "},\"fullDescription\":{\"text\":" + JsonString(description) +
                     "},\"help\":{\"text\":" +
                     JsonString("Doplňte v bloku chybějící závorku „" +
                                std::string(1, MissingBracket(missing)) +
                                "“, nebo odstraňte přebývající protější.") +
                     "},\"defaultConfiguration\":{\"level\":\"warning\"}}";
        }
        Print(stdout, "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\","
                      "\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{"
                      "\"name\":\"kolbrant-scan\",\"version\":\"" KOLBRANT_VERSION "\","
                      "\"semanticVersion\":\"" KOLBRANT_VERSION ".0\","
                      "\"informationUri\":\"" KOLBRANT_HOMEPAGE "\",\"rules\":[" +
                          rules + "]}},\"originalUriBaseIds\":{\"WORKDIR\":{\"uri\":" +
                          JsonString(FileUri(base_)) + "}},\"results\":[");
        begun_ = true;
    }

    void Add(const TBracketFinding& finding, const TEditorPosition& at) {
        std::string path(finding.FilePath);
        std::optional<std::string> below = PathBelowFolder(path, base_);
        std::string location =
            below ? "{\"uri\":\"" + UriPath(*below) + "\",\"uriBaseId\":\"WORKDIR\"}"
                  : "{\"uri\":\"" + FileUri(path) + "\"}";
        Print(stdout,
              std::string(results_++ == 0 ? "" : ",") + "{\"ruleId\":\"" + RuleId(finding.Missing) +
                  "\",\"level\":\"warning\",\"message\":{\"text\":" +
                  JsonString(FindingMessage(finding) + ".") +
                  "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":" + location +
                  ",\"region\":{\"startLine\":" + std::to_string(at.Line) +
                  ",\"startColumn\":" + std::to_string(at.Column) + "}}}]}");
    }

    // Ends the log, if it was begun; error is empty for a run that succeeded.
    void End(const std::string& error = {}) {
        if (!begun_) return;
        begun_ = false;
        std::string invocation =
            "{\"executionSuccessful\":" + std::string(error.empty() ? "true" : "false");
        if (!error.empty())
            invocation +=
                ",\"toolExecutionNotifications\":[{\"level\":\"error\",\"message\":{\"text\":" +
                JsonString(error) + "}}]";
        Print(stdout, "],\"invocations\":[" + invocation + "}]}]}\n");
    }

private:
    static std::string RuleId(TMissingBracket missing) {
        return "KB" + std::to_string(static_cast<int>(missing) + 1);
    }
    static const char* RuleName(TMissingBracket missing) {
        switch (missing) {
        case TMissingBracket::mbRightRound: return "MissingRightRoundBracket";
        case TMissingBracket::mbLeftRound: return "MissingLeftRoundBracket";
        case TMissingBracket::mbRightSquare: return "MissingRightSquareBracket";
        case TMissingBracket::mbLeftSquare: return "MissingLeftSquareBracket";
        }
        return "";
    }

    std::string base_;
    bool begun_ = false;
    std::int64_t results_ = 0;
};

// The SARIF log being written, so that an error can still end it.
std::optional<TSarifLog> sarifLog;

struct TCommand {
    std::string Folder = ".";
    std::string OutputDir; // empty: the working directory
    bool Recursive = false;
    bool WriteReports = true;
    TFormat Format = TFormat::None;
};

// Whether a listed path is a report's own directory entry: the report's name
// in the folder the reports are written to (the working directory), as a
// second run in its own folder lists them. Windows names match in any case.
bool IsOwnReportEntry(const std::string& path, const std::optional<TFileIdentity>& reportsFolder) {
#ifdef _WIN32
    std::size_t separator = path.find_last_of("\\/");
    auto sameName = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
#else
    std::size_t separator = path.rfind('/');
    auto sameName = [](std::string_view a, std::string_view b) { return a == b; };
#endif
    if (!reportsFolder || separator == std::string::npos) return false;
    std::string_view name = std::string_view(path).substr(separator + 1);
    if (!sameName(name, kPlainReportName) && !sameName(name, kBBCodeReportName)) return false;
    return FolderIdentity(path.substr(0, separator + 1)) == reportsFolder;
}

// Leaves out of the list what this run writes itself: the reports' own
// entries, and the files standard output and error are redirected into
// (whatever name leads to them; the shell has emptied them already). A second
// run in the same folder, or a log written into the folder scanned, so goes
// as the first. Any other listed file that is a report, a link or hard link
// to it, stays listed, and the run refuses to write the reports over it.
void LeaveOutOwnOutput(TFolderFiles& files, bool withReports) {
    std::vector<bool> leftOut(files.Paths.size(), false);
    if (withReports) {
        std::optional<TFileIdentity> reportsFolder = FolderIdentity(".");
        for (std::size_t i = 0; i < files.Paths.size(); ++i)
            leftOut[i] = IsOwnReportEntry(files.Paths[i], reportsFolder);
    }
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

int Scan(const TCommand& command) {
    // The log is begun first, so that every error ends a log.
    if (command.Format == TFormat::Sarif) {
        sarifLog.emplace(NormalFolderPath(".").value_or(""));
        sarifLog->Begin();
    }
    std::optional<std::string> normal = NormalFolderPath(command.Folder);
    if (!normal) throw ESettingPath(command.Folder);
    const std::string& folderPath = *normal;
    // The reports go to the working directory; every listed path is absolute.
    if (!command.OutputDir.empty()) {
        try {
            ChangeWorkingDirectory(command.OutputDir);
        } catch (EInOutError& error) {
            error.NameFile(command.OutputDir);
            throw;
        }
    }
    TFolderFiles files;
    try {
        files = command.Recursive ? ListFolderTreeFiles(folderPath)
                                  : ListFolderFilesAndInodes(folderPath);
    } catch (EInOutError& error) {
        error.NameFile(folderPath); // a subfolder's error has named it already
        throw;
    }
    LeaveOutOwnOutput(files, command.WriteReports);
    // Findings written to the same terminal would break the progress line.
    bool withProgress =
        IsTerminal(stderr) && (command.Format == TFormat::None || !IsTerminal(stdout));
    TScanOptions options;
    options.FileInodes = &files.Inodes;
    options.WriteReports = command.WriteReports;
    if (withProgress) options.WhileScanning = ShowDueProgress;
    if (command.Format == TFormat::Sarif)
        options.OnFinding = [](const TBracketFinding& finding, const TEditorPosition& at) {
            sarifLog->Add(finding, at);
        };
    else if (command.Format != TFormat::None)
        options.OnFinding = [&](const TBracketFinding& finding, const TEditorPosition& at) {
            Print(stdout, FindingLine(command.Format, finding, at));
        };
    std::int64_t findings =
        RunBracketScan(folderPath, files.Paths, withProgress ? ShowProgress : nullptr, options);
    // A signal that came after the last file still ends the command as asked;
    // the reports are complete then.
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    EndProgressLine();
    if (sarifLog) sarifLog->End();
    // Standard output belongs to the findings when they are printed.
    Print(command.Format == TFormat::None ? stdout : stderr,
          "Počet nálezů: " + std::to_string(findings) + "\n");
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

enum TLongOption { kOptionVersion = 256, kOptionOutputDir, kOptionNoReports, kOptionFormat };

// A mistake in the arguments: what was wrong, then the usage.
int UsageError(const std::string& what) {
    return Report("kolbrant-scan: " + Escaped(what) + "\n" + kUsage, kExitError);
}

int Run(int argc, char** argv, TCommand& command) {
    const option options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kOptionVersion},
        {"recursive", no_argument, nullptr, 'r'},
        {"output-dir", required_argument, nullptr, kOptionOutputDir},
        {"no-reports", no_argument, nullptr, kOptionNoReports},
        {"format", required_argument, nullptr, kOptionFormat},
        {nullptr, 0, nullptr, 0},
    };
    ::opterr = 0; // the command says what was wrong itself
    // The option getopt_long has just read, as it was written.
    auto given = [&] {
        std::string text = argv[::optind - 1];
        return text.substr(0, text.find('='));
    };
    for (int option; (option = ::getopt_long(argc, argv, "+:hr", options, nullptr)) != -1;) {
        switch (option) {
        case 'h': Print(stdout, kUsage); return kExitClean;
        case kOptionVersion: Print(stdout, kVersion); return kExitClean;
        case 'r': command.Recursive = true; break;
        case kOptionOutputDir:
            if (*::optarg == '\0') return UsageError("option '" + given() + "' needs a value");
            command.OutputDir = ::optarg;
            break;
        case kOptionNoReports: command.WriteReports = false; break;
        case kOptionFormat:
            if (std::strcmp(::optarg, "gnu") == 0)
                command.Format = TFormat::Gnu;
            else if (std::strcmp(::optarg, "jsonl") == 0)
                command.Format = TFormat::JsonLines;
            else if (std::strcmp(::optarg, "sarif") == 0)
                command.Format = TFormat::Sarif;
            else
                return UsageError("unknown format '" + std::string(::optarg) + "'");
            break;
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
    if (::optind < argc) command.Folder = argv[::optind];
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

// Ends a SARIF log that a failed run began, if standard output still takes it.
void EndSarifLog(const std::string& error) {
    if (!sarifLog) return;
    try {
        sarifLog->End(error);
    } catch (const EInOutError&) {
    }
}

} // namespace

int kolbrant::RunCommand(int argc, char** argv) {
    StopOnConsoleSignals();
    TCommand command;
    try {
        return Run(argc, argv, command);
    } catch (const EScanInterrupted& stop) {
        std::string text = "Prohledávání přerušeno (" + SignalName(stop.Signal()) + ").";
        EndSarifLog(text);
        return Report(text + "\n", kExitSignalBase + stop.Signal());
    } catch (const std::exception& error) {
        std::string line = ErrorLine(error, command);
        EndSarifLog(line.substr(0, line.size() - 1));
        return Report(line, kExitError);
    }
}
