/*
 * Prints each finding as one GNU-style line, "path:line:column: warning: message", with the path
 * escaped. MakeGnuPrinter builds one over the given sink.
 */
#include "Printer.h"
#include "Text.h"

namespace kolbrant {

namespace {

class TGnuPrinter : public TFindingPrinter {
public:
    using TFindingPrinter::TFindingPrinter;

    void Finding(const TBracketFinding& finding, const TEditorPosition& at) override {
        Write(Escaped(finding.FilePath) + ":" + std::to_string(at.Line) + ":" +
              std::to_string(at.Column) + ": warning: " + FindingMessage(finding) + "\n");
    }
};

} // namespace

std::unique_ptr<TFindingPrinter> MakeGnuPrinter(TFindingPrinter::TSink sink) {
    return std::make_unique<TGnuPrinter>(std::move(sink));
}

} // namespace kolbrant
