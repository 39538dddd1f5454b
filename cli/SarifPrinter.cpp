/*
 * Writes findings as one SARIF 2.1.0 log while the run goes on. Begin writes the tool, its four
 * rules and the opening of the results array; each Finding appends one result; End closes the
 * array and adds one invocation that tells whether the run succeeded. Begin must come first. End
 * without a Begin writes nothing, and a second End is ignored, so the log is closed only once.
 * Paths under the working directory are written relative to the WORKDIR base, and any other path
 * as an absolute file URI.
 */
#include "Path.h"
#include "Printer.h"
#include "Text.h"

#include <optional>

namespace kolbrant {

namespace {

// The log is written as the findings come.
class TSarifPrinter : public TFindingPrinter {
public:
    // The base ends with the separator, as the paths under it go on.
    TSarifPrinter(TSink sink, const std::string& workingDirectory)
        : TFindingPrinter(std::move(sink)), base_(JoinPath(workingDirectory, "")) {}

    void Begin() override {
        // Rules are joined by commas, one object for each kind of missing bracket, each with its
        // short, full and help texts built from MissingText and with the level warning.
        std::string rules;
        for (TMissingBracket missing :
             {TMissingBracket::mbRightRound, TMissingBracket::mbLeftRound,
              TMissingBracket::mbRightSquare, TMissingBracket::mbLeftSquare}) {
            std::string what = MissingText(missing);
            std::string description = "Blok ve složených závorkách, kterému chybí " + what + ".";
            rules += std::string(rules.empty() ? "" : ",") + "{\"id\":\"" +
                     MissingBracketText(missing).RuleId + "\",\"name\":\"" +
                     MissingBracketText(missing).RuleName +
                     "\",\"shortDescription\":{\"text\":" + JsonString("Chybí " + what + ".") +
                     "},\"fullDescription\":{\"text\":" + JsonString(description) +
                     "},\"help\":{\"text\":" +
                     JsonString("Doplňte v bloku chybějící závorku „" +
                                std::string(1, MissingBracketText(missing).Bracket) +
                                "“, nebo odstraňte přebývající protější.") +
                     "},\"defaultConfiguration\":{\"level\":\"warning\"}}";
        }
        Write("{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\","
              "\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{"
              "\"name\":\"kolbrant-scan\",\"version\":\"" KOLBRANT_VERSION "\","
              "\"semanticVersion\":\"" KOLBRANT_VERSION ".0\","
              "\"informationUri\":\"" KOLBRANT_HOMEPAGE "\",\"rules\":[" +
              rules + "]}},\"originalUriBaseIds\":{\"WORKDIR\":{\"uri\":" +
              JsonString(FileUri(base_)) + "}},\"results\":[");
        // Marks the log as open, so that End knows there is an array to close.
        begun_ = true;
    }

    void Finding(const TBracketFinding& finding, const TEditorPosition& at) override {
        std::string path(finding.FilePath);
        // A relative name (standard input's) is taken from the working directory.
        std::optional<std::string> below =
            IsAbsolutePath(path) ? PathBelowFolder(path, base_) : path;
        std::string location =
            below ? "{\"uri\":\"" + UriPath(*below) + "\",\"uriBaseId\":\"WORKDIR\"}"
                  : "{\"uri\":\"" + FileUri(path) + "\"}";
        // results_ counts the results written, so every result but the first is preceded by a
        // comma; the message gets a closing full stop, and the region is the editor position the
        // caller passed.
        Write(std::string(results_++ == 0 ? "" : ",") + "{\"ruleId\":\"" +
              MissingBracketText(finding.Missing).RuleId +
              "\",\"level\":\"warning\",\"message\":{\"text\":" +
              JsonString(FindingMessage(finding) + ".") +
              "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":" + location +
              ",\"region\":{\"startLine\":" + std::to_string(at.Line) +
              ",\"startColumn\":" + std::to_string(at.Column) + "}}}]}");
    }

    // Ends the log, if it was begun.
    void End(const std::string& error) override {
        if (!begun_) return;
        begun_ = false;
        std::string invocation =
            "{\"executionSuccessful\":" + std::string(error.empty() ? "true" : "false");
        if (!error.empty())
            invocation +=
                ",\"toolExecutionNotifications\":[{\"level\":\"error\",\"message\":{\"text\":" +
                JsonString(error) + "}}]";
        Write("],\"invocations\":[" + invocation + "}]}]}\n");
    }

private:
    std::string base_;
    bool begun_ = false;
    std::int64_t results_ = 0;
};

} // namespace

std::unique_ptr<TFindingPrinter> MakeSarifPrinter(TFindingPrinter::TSink sink,
                                                  const std::string& workingDirectory) {
    return std::make_unique<TSarifPrinter>(std::move(sink), workingDirectory);
}

} // namespace kolbrant
