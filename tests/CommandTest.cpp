#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kolbrant {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

const std::string kCommand = KOLBRANT_SCAN_COMMAND;

TEST(ScanCommand, ExitCodeTellsWhetherBracketsAreMissing) {
    TTempDir work, clean, broken;
    WriteFile(clean / "a.c", "{()}");
    WriteFile(broken / "a.c", "{(}{]]}");
    WriteFile(broken / "b.c", "{[}");

    TProcessResult result = RunProcess({kCommand, clean.Path()}, work.Path());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Stdout, "Počet nálezů: 0\n");
    EXPECT_EQ(result.Stderr, "") << "no progress when stderr is no terminal";

    result = RunProcess({kCommand, broken.Path() + "/./"}, work.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stdout, "Počet nálezů: 3\n");
    std::string report = ReadFile(work / "vystup.txt");
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "*** V\xFD"
                                                     "stup pro adres\xE1\xF8"
                                                     ": " +
                                                         broken.Path());
    EXPECT_NE(report.find("\"" + broken.Path() + "/b.c\""), std::string::npos);

    // Without FOLDER the working directory is scanned; its reports are no regular
    // input while they are open, so an earlier report among the files fails the run.
    WriteFile(work / "x.c", "{(}");
    result = RunProcess({kCommand}, work.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Stderr, "I/O error 32.\n");
    ASSERT_EQ(::unlink((work / "vystup.txt").c_str()), 0);
    ASSERT_EQ(::unlink((work / "vystupBB.txt").c_str()), 0);
    result = RunProcess({kCommand, "--", "."}, work.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
}

TEST(ScanCommand, ErrorsAndUsage) {
    TTempDir work;
    WriteFile(work / "file", "");
    struct TUsageCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Stdout, Stderr;
    };
    const std::string usage =
        "Použití: kolbrant-scan [SLOŽKA]\n"
        "Prohledá soubory ve SLOŽCE (výchozí: aktuální adresář) a zapíše vystup.txt a "
        "vystupBB.txt do aktuálního adresáře.\n"
        "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";
    const std::vector<TUsageCase> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"a", "b"}, 2, "", usage},
        {{"--bogus"}, 2, "", usage},
        {{"missing"}, 2, "", "Error setting path: \"missing\"\n"},
        {{"file"}, 2, "", "Error setting path: \"file\"\n"},
    };
    for (const TUsageCase& c : cases) {
        std::vector<std::string> argv = {kCommand};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        TProcessResult result = RunProcess(argv, work.Path());
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Arguments[0];
        EXPECT_EQ(result.Stdout, c.Stdout) << c.Arguments[0];
        EXPECT_EQ(result.Stderr, c.Stderr) << c.Arguments[0];
    }
}

} // namespace
} // namespace kolbrant
