// kolbrant-scan ... -: one text read from standard input, checked alone.

#include "ScanCommand.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kolbrant {
namespace {

using test::TProcessResult;
using test::TTempDir;

// The text is named as given (default "-"), its positions are an editor's
// (lines end at LF, CR LF or a lone CR, columns in bytes), its balances start
// at 0, and it ends at its first 0x1A; the exit code and the count line are
// a folder's run's.
TEST(StdinScan, FindingsOfTheTextUnderItsName) {
    // A CR LF split where the command's first read of 64 KiB ends, given a full pipe.
    const std::string across = std::string(65535, 'x') + "\r\n {(\r\n}";
    struct TCase {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Text;
        int ExitCode;
        std::string Stdout;
        std::string Stderr;
    };
    const std::vector<TCase> cases = {
        {"gnu, named",
         {"--format=gnu", "--stdin-name=src/a.c", "-"},
         "\xC5\xBE{((\r\n}\n{]}\r[{}",
         1,
         "src/a.c:1:3: warning: blok chybí 2x pravá kulatá závorka - )\n"
         "src/a.c:3:1: warning: blok chybí 1x levá hranatá závorka - [\n",
         "Počet nálezů: 2\n"},
        {"no \"{\" on record: the \"}\" itself, balances from 0",
         {"--format=gnu", "-"},
         "\n  ((}",
         1,
         "-:2:5: warning: blok chybí 2x pravá kulatá závorka - )\n",
         "Počet nálezů: 1\n"},
        {"jsonl, default name",
         {"--format=jsonl", "-"},
         "{(}",
         1,
         "{\"path\":\"-\",\"line\":1,\"column\":1,\"reportLine\":1,\"missing\":\")\",\"count\":1,"
         "\"message\":\"blok chybí 1x pravá kulatá závorka - )\"}\n",
         "Počet nálezů: 1\n"},
        {"the text ends at 0x1A", {"--format=gnu", "-"}, "{()}\x1A{(}", 0, "", "Počet nálezů: 0\n"},
        {"without a format, the count alone", {"-"}, "{[}", 1, "Počet nálezů: 1\n", ""},
        {"a CR LF where a read of 64 KiB ends",
         {"--format=gnu", "-"},
         across,
         1,
         "-:2:2: warning: blok chybí 1x pravá kulatá závorka - )\n",
         "Počet nálezů: 1\n"},
        {"empty", {"--format=gnu", "-"}, "", 0, "", "Počet nálezů: 0\n"},
    };
    for (const TCase& c : cases) {
        TTempDir work;
        TProcessResult result = test::RunScanCommand(c.Arguments, c.Text, work.Path());
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Name << ": " << result.Stderr;
        EXPECT_EQ(result.Stdout, c.Stdout) << c.Name;
        EXPECT_EQ(result.Stderr, c.Stderr) << c.Name;
        EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << c.Name << ": no reports";
    }
}

// SARIF takes a relative name from the working directory, as it takes a
// scanned file below it; an absolute one is a file URI.
TEST(StdinScan, SarifNamesTheTextAsAFile) {
    TTempDir work;
    TProcessResult relative = test::RunScanCommand(
        {"--format=sarif", "--stdin-name=src/\xC5\xBE.c", "-"}, "{(}", work.Path());
    EXPECT_EQ(relative.ExitCode, 1) << relative.Stderr;
    EXPECT_NE(relative.Stdout.find(
                  "\"artifactLocation\":{\"uri\":\"src/%C5%BE.c\",\"uriBaseId\":\"WORKDIR\"}"),
              std::string::npos)
        << relative.Stdout;
    const std::string absolute = work / "a.c";
    TProcessResult named = test::RunScanCommand({"--format=sarif", "--stdin-name=" + absolute, "-"},
                                                "{(}", work.Path());
    EXPECT_NE(named.Stdout.find("\"artifactLocation\":{\"uri\":\"a.c\",\"uriBaseId\":\"WORKDIR\"}"),
              std::string::npos)
        << named.Stdout;
}

// A name without "-", or "-" with options only a folder takes, is a mistake
// in the arguments.
TEST(StdinScan, OptionsThatDoNotFitAreRefused) {
    TTempDir work;
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--stdin-name=a.c", "."},
             {"--stdin-name=", "-"},
             {"-r", "-"},
             {"--output-dir=.", "-"},
         }) {
        TProcessResult result = test::RunScanCommand(arguments, "{(}", work.Path());
        EXPECT_EQ(result.ExitCode, 2) << arguments[0];
        EXPECT_NE(result.Stderr.find("Použití:"), std::string::npos) << arguments[0];
        EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << arguments[0];
    }
}

} // namespace
} // namespace kolbrant
