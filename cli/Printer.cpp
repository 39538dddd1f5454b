/*
 * Turns a kind of missing bracket into the texts a finding shares: the plain-report words, the
 * bracket itself, the rule id, and the message that joins a finding's count to those words.
 */
#include "Printer.h"

namespace kolbrant {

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

std::string RuleId(TMissingBracket missing) {
    // The id is the enum's value plus one, so a value of 0 gives "KB1" and a value of 3 gives
    // "KB4".
    return "KB" + std::to_string(static_cast<int>(missing) + 1);
}

std::string FindingMessage(const TBracketFinding& finding) {
    return "blok chybí " + std::to_string(finding.Count) + "x " + MissingText(finding.Missing);
}

} // namespace kolbrant
