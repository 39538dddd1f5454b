#include "ScanReports.h"

#include "FindingText.h"
#include "IoError.h"
#include "ReportPath.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kolbrant {

namespace {

// The Czech phrases as Windows-1250 bytes: ý FD, á E1, ř F8, č E8, í ED.
// Literals are split after each escape so that a following hex letter is not
// swallowed; the layout keeps each phrase on one line.
// clang-format off
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderText = "*** V\xFD" "stup pro adres\xE1\xF8" ": ";
constexpr std::string_view kBBHeaderOpen = "[color=#008040][b][u]";
constexpr std::string_view kBBHeaderClose = "[/u][/b][/color]";

struct TLinePieces {
    std::string_view BeforePath;
    std::string_view BeforeLine;
    std::string_view BeforeCount;
};

constexpr TLinePieces kPlainPieces{
    " - V souboru \"",
    "\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce ",
    " chyb\xED" " ",
};
constexpr TLinePieces kBBPieces{
    " - V souboru \"[color=#FF8000]",
    "[/color]\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce [b]",
    "[/b] chyb\xED" " [b]",
};

// clang-format on

// A text of the table of findings' texts as the reports hold it: its letters
// beyond ASCII in Windows-1250.
std::string Windows1250(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kLetters[] = {
        {"ý", '\xFD'}, {"á", '\xE1'}, {"ř", '\xF8'}, {"č", '\xE8'}, {"í", '\xED'}};
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        auto letter = std::find_if(std::begin(kLetters), std::end(kLetters), [&](const auto& l) {
            return text.substr(i).starts_with(l.first);
        });
        if (letter == std::end(kLetters)) {
            bytes += text[i++];
            continue;
        }
        bytes += letter->second;
        i += letter->first.size();
    }
    return bytes;
}

// Each report's line ending by TMissingBracket: "x pravá kulatá závorka - ) ."
// and its BBCode with the bracket in red, made once from the findings' texts.
struct TEndings {
    std::string Plain[4], BBCode[4];
};

const TEndings& Endings() {
    static const TEndings endings = [] {
        TEndings made;
        for (std::size_t i = 0; i < 4; ++i) {
            const TMissingBracketText& text = MissingBracketText(static_cast<TMissingBracket>(i));
            std::string words = Windows1250(text.Words);
            made.Plain[i] = "x " + words + " - " + text.Bracket + " .";
            made.BBCode[i] =
                "x[/b] " + words + " - [color=#FF0000][b]" + text.Bracket + "[/b][/color] .";
        }
        return made;
    }();
    return endings;
}

// A finding's line after its start (the pieces up to the path and after it,
// which stay the same for a file): the numbers and the ending, formatted
// into one buffer and written at once.
void WriteLineEnd(TTextFileWriter& report, const TBracketFinding& finding,
                  const TLinePieces& pieces, std::string_view ending) {
    char text[160];
    char* at = std::to_chars(text, text + 24, finding.BlockStartLine).ptr;
    at = std::copy(pieces.BeforeCount.begin(), pieces.BeforeCount.end(), at);
    at = std::to_chars(at, at + 24, finding.Count).ptr;
    at = std::copy(ending.begin(), ending.end(), at);
    at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
    report.Write(std::string_view(text, static_cast<std::size_t>(at - text)));
}

} // namespace

namespace {

// The fixed phrases' text: their only letters beyond ASCII, in Windows-1250,
// as UTF-8.
std::string FixedPhraseText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        switch (static_cast<unsigned char>(c)) {
        case 0xFD: text += "ý"; break;
        case 0xE1: text += "á"; break;
        case 0xF8: text += "ř"; break;
        case 0xE8: text += "č"; break;
        case 0xED: text += "í"; break;
        default: text += c; break;
        }
    }
    return text;
}

// Where the path of a BBCode report's line begins and ends; npos when the
// line holds none.
std::pair<std::size_t, std::size_t> BBCodePathSpan(std::string_view line) {
    auto span = [&](std::string_view open, std::string_view close) {
        if (!line.starts_with(open)) return std::pair{line.npos, std::size_t{0}};
        std::size_t end = line.rfind(close);
        if (end == line.npos || end < open.size()) return std::pair{line.npos, std::size_t{0}};
        return std::pair{open.size(), end};
    };
    auto header = span(std::string(kBBHeaderOpen) + std::string(kHeaderText), kBBHeaderClose);
    return header.first != line.npos ? header : span(kBBPieces.BeforePath, kBBPieces.BeforeLine);
}

} // namespace

std::string BBCodeReportText(std::string_view report,
                             const std::function<std::string(std::string_view)>& pathText) {
    std::string text;
    while (!report.empty()) {
        std::size_t end = report.find('\n');
        std::string_view line = report.substr(0, end == report.npos ? report.size() : end + 1);
        report.remove_prefix(line.size());
        auto [begin, pathEnd] = BBCodePathSpan(line);
        if (begin == line.npos) {
            text += FixedPhraseText(line);
            continue;
        }
        text += FixedPhraseText(line.substr(0, begin));
        text += pathText(line.substr(begin, pathEnd - begin));
        text += FixedPhraseText(line.substr(pathEnd));
    }
    return text;
}

std::optional<std::string>
BBCodeReportText(const TRunFindings& findings,
                 const std::function<std::string(std::string_view)>& pathText,
                 std::size_t mostBytes) {
    std::string text = FixedPhraseText(std::string(kBBHeaderOpen) + std::string(kHeaderText));
    text += pathText(findings.FolderPath());
    text += FixedPhraseText(std::string(kBBHeaderClose) + std::string(kLineEnd));
    std::string_view path;
    std::string lineStart;
    char numbers[48];
    for (std::size_t i = 0; i < findings.Count(); ++i) {
        if (text.size() > mostBytes) return std::nullopt;
        TBracketFinding finding = findings.At(i);
        if (i == 0 || finding.FilePath.data() != path.data()) {
            path = finding.FilePath;
            lineStart = FixedPhraseText(kBBPieces.BeforePath) + pathText(path) +
                        FixedPhraseText(kBBPieces.BeforeLine);
        }
        text += lineStart;
        text.append(numbers, std::to_chars(numbers, numbers + 24, finding.BlockStartLine).ptr);
        text += FixedPhraseText(kBBPieces.BeforeCount);
        text.append(numbers, std::to_chars(numbers, numbers + 24, finding.Count).ptr);
        text += FixedPhraseText(Endings().BBCode[static_cast<std::size_t>(finding.Missing)]);
        text += kLineEnd;
    }
    if (text.size() > mostBytes) return std::nullopt;
    return text;
}

namespace {

// Opens a report, naming it in an error. The sharing violation there means
// that another program (another run) holds the report: the error says so to
// the people who read it.
void OpenReport(TTextFileWriter& report, const char* name) {
    NamingFile(name, [&] {
        try {
            report.Open(name);
        } catch (EInOutError& error) {
            if (error.Code() == kSharingViolation)
                error.AddDetail("Zprávu má otevřenou jiný program.");
            throw;
        }
    });
}

} // namespace

void TScanReports::OpenReports(const TReadsAnyOf& readsAnyOf,
                               const std::function<void()>& onEmptying) {
    if (!written_) return;
    OpenReport(plain_, kPlainReportName);
    // When both names lead to one file, this open finds the lock of the first.
    OpenReport(bbcode_, kBBCodeReportName);
    std::vector<TFileIdentity> files;
    for (const TTextFileWriter* report : {&plain_, &bbcode_})
        if (report->IsRegularFile()) files.push_back(report->Identity());
    if (readsAnyOf && !files.empty()) {
        if (std::string input = readsAnyOf(files); !input.empty()) {
            EInOutError error(kSharingViolation);
            error.NameFile(input);
            throw error;
        }
    }
    if (onEmptying) onEmptying();
    NamingFile(kPlainReportName, [&] { plain_.Truncate(); });
    NamingFile(kBBCodeReportName, [&] { bbcode_.Truncate(); });
}

void TScanReports::WriteHeader(std::string_view folderPath) {
    if (!written_) return;
    std::string storage;
    folderPath = ReportPathText(folderPath, storage);
    std::string line;
    line.append(kHeaderText).append(folderPath).append(kLineEnd);
    NamingFile(kPlainReportName, [&] { plain_.Write(line); });
    line.clear();
    line.append(kBBHeaderOpen).append(kHeaderText).append(folderPath);
    line.append(kBBHeaderClose).append(kLineEnd);
    NamingFile(kBBCodeReportName, [&] { bbcode_.Write(line); });
}

void TScanReports::WriteFinding(const TBracketFinding& finding) {
    if (!written_) return;
    if (finding.FilePath != linePath_) {
        linePath_ = finding.FilePath;
        std::string storage;
        std::string_view path = ReportPathText(finding.FilePath, storage);
        auto lineStart = [&](std::string& start, const TLinePieces& pieces) {
            start.assign(pieces.BeforePath).append(path).append(pieces.BeforeLine);
        };
        lineStart(plainLineStart_, kPlainPieces);
        lineStart(bbcodeLineStart_, kBBPieces);
    }
    auto missing = static_cast<std::size_t>(finding.Missing);
    NamingFile(kPlainReportName, [&] {
        plain_.Write(plainLineStart_);
        WriteLineEnd(plain_, finding, kPlainPieces, Endings().Plain[missing]);
    });
    NamingFile(kBBCodeReportName, [&] {
        bbcode_.Write(bbcodeLineStart_);
        WriteLineEnd(bbcode_, finding, kBBPieces, Endings().BBCode[missing]);
    });
}

void TScanReports::CloseReports() {
    if (!written_) return;
    try {
        NamingFile(kPlainReportName, [&] { plain_.Close(); });
    } catch (...) {
        if (bbcode_.IsOpen()) {
            try {
                bbcode_.Close();
            } catch (...) {
            }
        }
        throw;
    }
    NamingFile(kBBCodeReportName, [&] { bbcode_.Close(); });
}

} // namespace kolbrant
