/*
 * Names each kind of missing-bracket finding from one table indexed by the enum's value, and
 * builds the Czech report text and the finding message from that table.
 */
#include "FindingText.h"

namespace kolbrant {

namespace {

// Indexed by TMissingBracket.
constexpr TMissingBracketText kTexts[] = {
    {"KB1", "MissingRightRoundBracket", "pravá kulatá závorka", ')'},
    {"KB2", "MissingLeftRoundBracket", "levá kulatá závorka", '('},
    {"KB3", "MissingRightSquareBracket", "pravá hranatá závorka", ']'},
    {"KB4", "MissingLeftSquareBracket", "levá hranatá závorka", '['},
};

} // namespace

const TMissingBracketText& MissingBracketText(TMissingBracket missing) {
    // The enum's value is used as the index with no range check, so the table's rows must stay in
    // TMissingBracket's order.
    return kTexts[static_cast<std::size_t>(missing)];
}

std::string MissingText(TMissingBracket missing) {
    const TMissingBracketText& text = MissingBracketText(missing);
    return std::string(text.Words) + " - " + text.Bracket;
}

std::string FindingMessage(const TBracketFinding& finding) {
    return "blok chybí " + std::to_string(finding.Count) + "x " + MissingText(finding.Missing);
}

} // namespace kolbrant
