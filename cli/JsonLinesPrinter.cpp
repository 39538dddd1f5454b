/*
 * Prints each finding as one JSON object per line, holding the path, line and column, block start
 * line, missing bracket, count and message. MakeJsonLinesPrinter builds one over the given sink.
 */
#include "Printer.h"
#include "Text.h"

namespace kolbrant {

namespace {

class TJsonLinesPrinter : public TFindingPrinter {
public:
    using TFindingPrinter::TFindingPrinter;

    void Finding(const TBracketFinding& finding, const TEditorPosition& at) override {
        std::string json = "{\"path\":" + JsonString(finding.FilePath);
        // A path that is not UTF-8 is also given as its bytes, so that nothing is lost.
        if (!IsUtf8(finding.FilePath))
            json += ",\"pathBytes\":\"" + Base64(finding.FilePath) + "\"";
        // "reportLine" comes from the finding's BlockStartLine, not from at, so it can differ from
        // "line".
        json += ",\"line\":" + std::to_string(at.Line) +
                ",\"column\":" + std::to_string(at.Column) +
                ",\"reportLine\":" + std::to_string(finding.BlockStartLine) + ",\"missing\":\"" +
                MissingBracketText(finding.Missing).Bracket +
                "\",\"count\":" + std::to_string(finding.Count) +
                ",\"message\":" + JsonString(FindingMessage(finding)) + "}\n";
        Write(json);
    }
};

} // namespace

std::unique_ptr<TFindingPrinter> MakeJsonLinesPrinter(TFindingPrinter::TSink sink) {
    return std::make_unique<TJsonLinesPrinter>(std::move(sink));
}

} // namespace kolbrant
