#pragma once

#include "BracketScanner.h"

#include <string>

namespace kolbrant {

// What each kind of finding is called, one table for the reports, the
// command's printers and whatever else names a finding.
struct TMissingBracketText {
    const char* RuleId;   // "KB1": the rule's id in SARIF logs and editors
    const char* RuleName; // "MissingRightRoundBracket"
    const char* Words;    // "pravá kulatá závorka", UTF-8
    char Bracket;         // ")"
};

// The texts of a kind of finding.
const TMissingBracketText& MissingBracketText(TMissingBracket missing);

// "pravá kulatá závorka - )", as the plain report says what is missing (UTF-8).
std::string MissingText(TMissingBracket missing);

// "blok chybí 2x pravá kulatá závorka - )", the message of a finding (UTF-8).
std::string FindingMessage(const TBracketFinding& finding);

} // namespace kolbrant
