/*
 * Turns a report into display text one line at a time. PathSpan finds the path in a line; the
 * bytes around it go through FixedPhraseText, the path goes through PathText, and the pieces are
 * joined in their order.
 */
#include "ReportText.h"

#include "ReportPath.h"
#include "StdControls.h"

namespace kolbrant {

namespace {

// The only letters beyond ASCII of the reports' fixed phrases, in
// Windows-1250, and their UTF-8.
std::string FixedPhraseText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // Only the five bytes listed are replaced; every other byte, ASCII among them, is copied as it
    // is.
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

std::string PathText(std::string_view bytes) {
    return DisplayPath(PathFromReportText(bytes));
}

// Where the path of a report line begins and ends; npos when the line holds none.
std::pair<std::size_t, std::size_t> PathSpan(std::string_view line) {
    constexpr std::string_view kHeader = "\xFD"
                                         "stup pro adres\xE1\xF8"
                                         ": ";
    constexpr std::string_view kFileOpen = "V souboru \"";
    constexpr std::string_view kFileClose = "\" v NODu, kter\xFD";
    // The header phrase counts only when it starts within the first 32 bytes, so a finding's path
    // that holds it is not taken for a header.
    if (std::size_t at = line.find(kHeader); at != std::string_view::npos && at < 32) {
        std::size_t begin = at + kHeader.size();
        std::size_t end = line.rfind("[/u][/b][/color]");
        return {begin, end == std::string_view::npos || end < begin ? line.size() : end};
    }
    // The first opening phrase and the last closing phrase are used, so a path that contains the
    // closing phrase stays whole.
    std::size_t open = line.find(kFileOpen), close = line.rfind(kFileClose);
    if (open == std::string_view::npos || close == std::string_view::npos) return {line.npos, 0};
    std::size_t begin = open + kFileOpen.size();
    // 15 and 8 are the lengths of the opening and closing colour tags.
    if (line.substr(begin).starts_with("[color=#FF8000]")) begin += 15;
    std::size_t end = close;
    if (line.substr(0, end).ends_with("[/color]")) end -= 8;
    return end < begin ? std::pair{line.npos, std::size_t{0}} : std::pair{begin, end};
}

} // namespace

std::string ReportTextForPeople(std::string_view report) {
    std::string text;
    while (!report.empty()) {
        std::size_t end = report.find('\n');
        // The line keeps its newline, and any CR before it, so the text keeps the report's line
        // endings.
        std::string_view line = report.substr(0, end == report.npos ? report.size() : end + 1);
        report.remove_prefix(line.size());
        auto [begin, pathEnd] = PathSpan(line);
        if (begin == line.npos) {
            text += FixedPhraseText(line);
            continue;
        }
        text += FixedPhraseText(line.substr(0, begin));
        text += PathText(line.substr(begin, pathEnd - begin));
        text += FixedPhraseText(line.substr(pathEnd));
    }
    return text;
}

} // namespace kolbrant
