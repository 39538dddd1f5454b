// The command's printers of findings: the gnu lines, the JSON lines and the
// SARIF log, written through a sink.

#include "Printer.h"

#include <gtest/gtest.h>

namespace kolbrant {
namespace {

#ifdef _WIN32
// kFolder and kSeparator make the finding's path absolute on either platform, so the SARIF
// printer, given kFolder as its working directory, can name the file relatively.
const std::string kFolder = "C:\\work";
const std::string kSeparator = "\\";
#else
const std::string kFolder = "/work";
const std::string kSeparator = "/";
#endif

// TPrinted gathers everything a printer writes; the sink captures this, so a TPrinted must outlive
// any printer made with its Sink.
struct TPrinted {
    std::string Text;
    TFindingPrinter::TSink Sink() {
        return [this](std::string_view text) { Text += text; };
    }
};

// A finding's path is a view of the scanner's.
const std::string kPath = kFolder + kSeparator + "a.c";
const TBracketFinding kFinding{kPath, 3, TMissingBracket::mbLeftSquare, 2};

TEST(Printer, GnuLinesAsEditorsReadThem) {
    TPrinted out;
    auto printer = MakeGnuPrinter(out.Sink());
    printer->Begin();
    printer->Finding(kFinding, {4, 7});
    // A path holding a line end must not split a gnu line: the expected text writes it as a
    // backslash and n, keeping one finding per line.
    printer->Finding({"x\ny.c", 0, TMissingBracket::mbRightRound, 1}, {1, 1});
    printer->End({});
    EXPECT_EQ(out.Text, kFolder + kSeparator +
                            "a.c:4:7: warning: blok chybí 2x levá hranatá závorka - [\n"
                            "x\\ny.c:1:1: warning: blok chybí 1x pravá kulatá závorka - )\n");
}

TEST(Printer, JsonLinesGiveEveryFieldAndTheBytesOfAStrayName) {
    TPrinted out;
    auto printer = MakeJsonLinesPrinter(out.Sink());
    printer->Finding({"b\xFF.c", 0, TMissingBracket::mbRightSquare, 1}, {2, 5});
    EXPECT_EQ(out.Text, "{\"path\":\"b\xEF\xBF\xBD.c\",\"pathBytes\":\"Yv8uYw==\",\"line\":2,"
                        "\"column\":5,\"reportLine\":0,\"missing\":\"]\",\"count\":1,"
                        "\"message\":\"blok chybí 1x pravá hranatá závorka - ]\"}\n");
}

// The log is one JSON document: begun, its results, ended with the outcome.
TEST(Printer, SarifLogNamesFilesUnderTheWorkingDirectoryRelatively) {
    TPrinted out;
    auto printer = MakeSarifPrinter(out.Sink(), kFolder);
    printer->Begin();
    // Begin alone writes the rule table, before any finding arrives.
    EXPECT_NE(out.Text.find("\"rules\":[{\"id\":\"KB1\""), std::string::npos);
    EXPECT_NE(out.Text.find("\"id\":\"KB4\",\"name\":\"MissingLeftSquareBracket\""),
              std::string::npos);
    printer->Finding(kFinding, {4, 7});
    printer->Finding({"/elsewhere/b.c", 1, TMissingBracket::mbRightRound, 1}, {1, 2});
    printer->End({});
    // The result names "a.c" relative to the WORKDIR base, and its message gains a closing period
    // that the gnu line lacks; the KB1 result for the path outside kFolder follows it.
    EXPECT_NE(out.Text.find("{\"ruleId\":\"KB4\",\"level\":\"warning\",\"message\":{\"text\":"
                            "\"blok chybí 2x levá hranatá závorka - [.\"},\"locations\":[{"
                            "\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"a.c\","
                            "\"uriBaseId\":\"WORKDIR\"},\"region\":{\"startLine\":4,"
                            "\"startColumn\":7}}}]},{\"ruleId\":\"KB1\""),
              std::string::npos)
        << out.Text;
    EXPECT_TRUE(out.Text.ends_with("],\"invocations\":[{\"executionSuccessful\":true}]}]}\n"));

    TPrinted failed;
    auto failing = MakeSarifPrinter(failed.Sink(), kFolder);
    failing->Begin();
    // A non-empty message to End marks the run failed and becomes an error notification; with no
    // Finding calls the results array stays empty.
    failing->End("Disk full.");
    EXPECT_TRUE(failed.Text.ends_with(
        "\"results\":[],\"invocations\":[{\"executionSuccessful\":false,"
        "\"toolExecutionNotifications\":[{\"level\":\"error\",\"message\":{\"text\":"
        "\"Disk full.\"}}]}]}]}\n"))
        << failed.Text;
}

} // namespace
} // namespace kolbrant
