#pragma once

#include "BracketScanner.h"
#include "ScanRun.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kolbrant {

// Where the findings also go, in one format, as the run gives them: begun
// before the run, one finding at a time, ended with the run's outcome. A
// printer writes through its sink (standard output); the sink's errors pass
// through.
class TFindingPrinter {
public:
    using TSink = std::function<void(std::string_view text)>;

    explicit TFindingPrinter(TSink sink) : sink_(std::move(sink)) {}
    virtual ~TFindingPrinter() = default;

    virtual void Begin() {}
    // A finding, and where an editor shows its block's "{".
    virtual void Finding(const TBracketFinding& finding, const TEditorPosition& at) = 0;
    // Ends what Begin began; error is empty for a run that succeeded.
    virtual void End(const std::string& /*error*/) {}

protected:
    void Write(std::string_view text) { sink_(text); }

private:
    TSink sink_;
};

// "PATH:LINE:COLUMN: warning: MESSAGE", a line a finding, as editors read
// compilers' warnings; the path's control bytes escaped.
std::unique_ptr<TFindingPrinter> MakeGnuPrinter(TFindingPrinter::TSink sink);

// One JSON object a line a finding; a path that is not UTF-8 also as its bytes.
std::unique_ptr<TFindingPrinter> MakeJsonLinesPrinter(TFindingPrinter::TSink sink);

// One SARIF 2.1.0 log: four rules, one result a finding; a path under the
// working directory relative to it (the base WORKDIR), any other as an
// absolute file URI. A failed run's log is ended with its error.
std::unique_ptr<TFindingPrinter> MakeSarifPrinter(TFindingPrinter::TSink sink,
                                                  const std::string& workingDirectory);

// What a finding lacks, in the words of the plain report (as UTF-8).
const char* MissingText(TMissingBracket missing);

// The missing bracket itself.
char MissingBracket(TMissingBracket missing);

// The rule a finding breaks, as the SARIF log and the language server name
// it: "KB1" (a ")" missing) to "KB4" (a "[" missing).
std::string RuleId(TMissingBracket missing);

// "blok chybí 2x pravá kulatá závorka - )", the message of a finding.
std::string FindingMessage(const TBracketFinding& finding);

} // namespace kolbrant
