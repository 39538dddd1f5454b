#include "ScanReports.h"

#include <charconv>
#include <string>

namespace kolbrant {

namespace {

// The Czech phrases as Windows-1250 bytes: ý E1 á, ř F8, č E8, í ED. Literals
// are split after each escape so that a following hex letter is not swallowed.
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

// Endings indexed by TMissingBracket.
constexpr std::string_view kPlainEndings[] = {
    "x prav\xE1" " kulat\xE1" " z\xE1" "vorka - ) .",
    "x lev\xE1" " kulat\xE1" " z\xE1" "vorka - ( .",
    "x prav\xE1" " hranat\xE1" " z\xE1" "vorka - ] .",
    "x lev\xE1" " hranat\xE1" " z\xE1" "vorka - [ .",
};
constexpr std::string_view kBBEndings[] = {
    "x[/b] prav\xE1" " kulat\xE1" " z\xE1" "vorka - [color=#FF0000][b])[/b][/color] .",
    "x[/b] lev\xE1" " kulat\xE1" " z\xE1" "vorka - [color=#FF0000][b]([/b][/color] .",
    "x[/b] prav\xE1" " hranat\xE1" " z\xE1" "vorka - [color=#FF0000][b]][/b][/color] .",
    "x[/b] lev\xE1" " hranat\xE1" " z\xE1" "vorka - [color=#FF0000][b][[/b][/color] .",
};

void AppendDecimal(std::string& line, std::int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

std::string FindingLine(const TBracketFinding& finding, const TLinePieces& pieces,
                        std::string_view ending) {
    std::string line;
    line.reserve(finding.FilePath.size() + 160);
    line.append(pieces.BeforePath);
    line.append(finding.FilePath);
    line.append(pieces.BeforeLine);
    AppendDecimal(line, finding.BlockStartLine);
    line.append(pieces.BeforeCount);
    AppendDecimal(line, finding.Count);
    line.append(ending);
    line.append(kLineEnd);
    return line;
}

} // namespace

void TScanReports::OpenReports() {
    plain_.Create(kPlainReportName);
    bbcode_.Create(kBBCodeReportName);
}

void TScanReports::WriteHeader(std::string_view folderPath) {
    std::string line;
    line.append(kHeaderText).append(folderPath).append(kLineEnd);
    plain_.Write(line);
    line.clear();
    line.append(kBBHeaderOpen).append(kHeaderText).append(folderPath);
    line.append(kBBHeaderClose).append(kLineEnd);
    bbcode_.Write(line);
}

void TScanReports::WriteFinding(const TBracketFinding& finding) {
    auto missing = static_cast<std::size_t>(finding.Missing);
    plain_.Write(FindingLine(finding, kPlainPieces, kPlainEndings[missing]));
    bbcode_.Write(FindingLine(finding, kBBPieces, kBBEndings[missing]));
}

void TScanReports::CloseReports() {
    try {
        plain_.Close();
    } catch (...) {
        if (bbcode_.IsOpen()) {
            try {
                bbcode_.Close();
            } catch (...) {
            }
        }
        throw;
    }
    bbcode_.Close();
}

} // namespace kolbrant
