/*
 * Tests the two reports a bracket scan writes in Windows-1250, vystup.txt as plain lines and
 * vystupBB.txt with BBCode tags, both through TScanReports directly and through RunBracketScan in
 * a temporary working directory. TScanReports is driven as OpenReports, WriteHeader, WriteFinding
 * for each finding, then CloseReports. Other tests cover truncation of earlier reports, and
 * failures that must leave both old reports as they were: a folder, a lock held elsewhere, two
 * names for one file, devices, a FIFO. The rest check the BBCode report turned back into text, and
 * TRunFindings, which keeps a run's findings in blocks.
 */
#include "ScanReports.h"
#include "IoError.h"
#include "ScanRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kolbrant {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::TWorkingDirectory;
using test::WriteFile;

// The Czech phrases below are Windows-1250 bytes: ý FD, á E1, ř F8, č E8, í ED,
// each line of a report on one line here.
// clang-format off
#ifdef _WIN32
// Paths are UTF-8 inside and written in the ANSI code page: "á" and "€" have
// the same bytes in 1250 (Czech) and 1252 (Western), E1 and 80; "ß" DF.
const std::string kOddFolder = "C:\\data\\\xC3\xA1\xE2\x82\xAC", kOddFolderInReport = "C:\\data\\\xE1\x80";
// Each InReport constant is the exact bytes the report must hold for its path: recast in the ANSI
// code page on Windows, unchanged elsewhere.
const std::string kOddFile = "C:\\data\\\xC3\x9F.c", kOddFileInReport = "C:\\data\\\xDF.c";
#else
// Paths are raw bytes, written as they are.
const std::string kOddFolder = "/data/\xE8\xFF", kOddFolderInReport = kOddFolder;
const std::string kOddFile = "/data/\xFF.c", kOddFileInReport = kOddFile;
#endif
// The headers' fixed starts: each test appends the folder and the line end, and the BBCode one
// still lacks its closing tags.
const std::string kPlainHeader = "*** V\xFD" "stup pro adres\xE1\xF8" ": ";
const std::string kBBHeaderStart = "[color=#008040][b][u]*** V\xFD" "stup pro adres\xE1\xF8" ": ";

TEST(ScanReports, WritesEveryKindOfLineByteForByte) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    TScanReports reports;
    reports.OpenReports();
    reports.WriteHeader(kOddFolder);
    using enum TMissingBracket;
    reports.WriteFinding({"/data/a.c", 12, mbRightRound, 2});
    reports.WriteFinding({"/data/a.c", 0, mbLeftRound, 1});
    reports.WriteFinding({kOddFile, 3, mbRightSquare, 40});
    reports.WriteFinding({"/data/b", 1234567890123, mbLeftSquare, 5});
    reports.CloseReports();

    EXPECT_EQ(ReadFile("vystup.txt"),
              "*** V\xFD" "stup pro adres\xE1\xF8" ": " + kOddFolderInReport + "\r\n"
              " - V souboru \"/data/a.c\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce 12 chyb\xED" " 2x prav\xE1" " kulat\xE1" " z\xE1" "vorka - ) .\r\n"
              " - V souboru \"/data/a.c\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce 0 chyb\xED" " 1x lev\xE1" " kulat\xE1" " z\xE1" "vorka - ( .\r\n"
              " - V souboru \"" + kOddFileInReport + "\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce 3 chyb\xED" " 40x prav\xE1" " hranat\xE1" " z\xE1" "vorka - ] .\r\n"
              " - V souboru \"/data/b\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce 1234567890123 chyb\xED" " 5x lev\xE1" " hranat\xE1" " z\xE1" "vorka - [ .\r\n");
    // The same words as the plain report: the path in one color tag, the line and count in bold,
    // and the bracket in another color tag and bold.
    EXPECT_EQ(ReadFile("vystupBB.txt"),
              "[color=#008040][b][u]*** V\xFD" "stup pro adres\xE1\xF8" ": " + kOddFolderInReport + "[/u][/b][/color]\r\n"
              " - V souboru \"[color=#FF8000]/data/a.c[/color]\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce [b]12[/b] chyb\xED" " [b]2x[/b] prav\xE1" " kulat\xE1" " z\xE1" "vorka - [color=#FF0000][b])[/b][/color] .\r\n"
              " - V souboru \"[color=#FF8000]/data/a.c[/color]\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce [b]0[/b] chyb\xED" " [b]1x[/b] lev\xE1" " kulat\xE1" " z\xE1" "vorka - [color=#FF0000][b]([/b][/color] .\r\n"
              " - V souboru \"[color=#FF8000]" + kOddFileInReport + "[/color]\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce [b]3[/b] chyb\xED" " [b]40x[/b] prav\xE1" " hranat\xE1" " z\xE1" "vorka - [color=#FF0000][b]][/b][/color] .\r\n"
              " - V souboru \"[color=#FF8000]/data/b[/color]\" v NODu, kter\xFD" " za\xE8\xED" "n\xE1" " na \xF8\xE1" "dce [b]1234567890123[/b] chyb\xED" " [b]5x[/b] lev\xE1" " hranat\xE1" " z\xE1" "vorka - [color=#FF0000][b][[/b][/color] .\r\n");
}

// clang-format on

TEST(ScanReports, EmptyRunWritesTheHeadersOnlyAndTruncatesEarlierReports) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    // Stale reports, the plain one far longer than the new one, so a report written without
    // truncation would keep a tail of x's.
    WriteFile("vystup.txt", std::string(100000, 'x'));
    WriteFile("vystupBB.txt", "old\r\n");
    // With no folder and no files RunBracketScan returns 0 findings, and each report is just its
    // header with an empty folder name.
    EXPECT_EQ(RunBracketScan("", {}, nullptr), 0);
    EXPECT_EQ(ReadFile("vystup.txt"), kPlainHeader + "\r\n");
    EXPECT_EQ(ReadFile("vystupBB.txt"), kBBHeaderStart + "[/u][/b][/color]\r\n");
}

TEST(ScanReports, FailingSecondReportLeavesBothAsTheyWere) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("vystup.txt", "old report\r\n");
    // A folder where the BBCode report goes cannot be opened for writing, which is expected as
    // code 5, "File access denied".
    ASSERT_TRUE(std::filesystem::create_directory("vystupBB.txt"));
    try {
        RunBracketScan("/x", {}, nullptr);
        FAIL() << "a report that is a folder was opened";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), 5);
        EXPECT_STREQ(error.what(), "File access denied");
    }
    // Only the BBCode name is unusable, yet the plain report keeps its old text: nothing was
    // truncated before the failure.
    EXPECT_EQ(ReadFile("vystup.txt"), "old report\r\n");
}

// A second run fails with the sharing violation at once and changes nothing.
void ExpectSharingViolation(const std::string& name) {
    // ADD_FAILURE rather than FAIL, so a case that wrongly goes ahead still returns to its caller,
    // which checks what the reports hold.
    try {
        RunBracketScan("/second", {}, nullptr);
        ADD_FAILURE() << name << ": the second run went ahead";
    } catch (const EInOutError& error) {
        EXPECT_STREQ(error.what(), "I/O error 32") << name;
    }
}

TEST(ScanReports, ReportsInUseOrBothOneFileAreLeftAsTheyWere) {
    // Each case sets up a holder of the reports, runs a second scan inside that setup, and states
    // both reports' contents afterwards.
    struct TCase {
        std::string Name;
        std::function<void()> Run;
        std::string Plain, BBCode; // the reports afterwards
    };
    const std::string firstPlain = kPlainHeader + "/first\r\n";
    const std::vector<TCase> cases = {
        {"another run of this process writes them",
         [] {
             // While first holds the reports open, the second run must fail, and first's header
             // alone ends up in both reports.
             TScanReports first;
             first.OpenReports();
             first.WriteHeader("/first");
             ExpectSharingViolation("in this process");
             first.CloseReports();
         },
         firstPlain, kBBHeaderStart + "/first[/u][/b][/color]\r\n"},
        {"another process holds vystupBB.txt",
         [] {
             // For its scope holder keeps vystupBB.txt locked, and the run must touch neither
             // report, the unlocked plain one included.
             test::TWriteLock holder("vystupBB.txt");
             ExpectSharingViolation("vystupBB.txt held");
         },
         "old plain\r\n", "old bb\r\n"},
#ifdef _WIN32
        {"vystupBB.txt a hard link to vystup.txt",
         [] {
             ASSERT_TRUE(::DeleteFileW(L"vystupBB.txt"));
             // Both names now open one file, so the scan must refuse it as the same sharing
             // violation rather than write one file twice.
             ASSERT_TRUE(::CreateHardLinkW(L"vystupBB.txt", L"vystup.txt", nullptr));
             ExpectSharingViolation("hard link");
         },
         "old plain\r\n", "old plain\r\n"},
#else
        {"vystupBB.txt a link to vystup.txt",
         [] {
             ASSERT_EQ(::unlink("vystupBB.txt"), 0);
             // The symbolic link points at the plain report by its relative name, so it resolves
             // inside the working directory.
             ASSERT_EQ(::symlink("vystup.txt", "vystupBB.txt"), 0);
             ExpectSharingViolation("symbolic link");
         },
         "old plain\r\n", "old plain\r\n"},
        {"vystupBB.txt a hard link to vystup.txt",
         [] {
             ASSERT_EQ(::unlink("vystupBB.txt"), 0);
             ASSERT_EQ(::link("vystup.txt", "vystupBB.txt"), 0);
             ExpectSharingViolation("hard link");
         },
         "old plain\r\n", "old plain\r\n"},
#endif
    };
    // Each case gets a fresh directory and distinct old contents in the two reports, so whichever
    // report a run wrote would show.
    for (const TCase& c : cases) {
        TTempDir work;
        TWorkingDirectory cwd(work.Path());
        WriteFile("vystup.txt", "old plain\r\n");
        WriteFile("vystupBB.txt", "old bb\r\n");
        c.Run();
        EXPECT_EQ(ReadFile("vystup.txt"), c.Plain) << c.Name;
        EXPECT_EQ(ReadFile("vystupBB.txt"), c.BBCode) << c.Name;
    }
}

#ifdef _WIN32
// The ANSI code page decides a path's bytes: 1252 by default under wine, 1250
// on a Czech Windows; a letter it lacks is written as "?".
TEST(ScanReports, PathsInTheAnsiCodePage) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    TScanReports reports;
    reports.OpenReports();
    // Under the file's code page note, á exists in both code pages, č only in 1250, and the last
    // letter in neither.
    reports.WriteHeader("C:\\\xC4\x8D\xC3\xA1\xE6\x97\xA5"); // "čá日"
    reports.CloseReports();
    // GetACP gives the process's ANSI code page, which decides whether č survives or becomes "?".
    const std::string czechC = ::GetACP() == 1250 ? "\xE8" : "?";
    EXPECT_EQ(ReadFile("vystup.txt"), kPlainHeader + "C:\\" + czechC + "\xE1?\r\n") << ::GetACP();
}
#else
// Devices are written as they are, without a lock: /dev/full fails the write
// of its report, /dev/null takes both.
TEST(ScanReports, ReportsThatAreDevices) {
    struct TCase {
        const char* PlainTarget;
        const char* BBCodeTarget;
        std::string Message; // empty: the run succeeds
    };
    const std::vector<TCase> cases = {
        {"/dev/full", nullptr, "Disk full"},
        {nullptr, "/dev/full", "Disk full"},
        {"/dev/null", "/dev/null", ""},
    };
    for (const TCase& c : cases) {
        TTempDir work;
        TWorkingDirectory cwd(work.Path());
        // A null target leaves that report an ordinary file; otherwise its name becomes a symbolic
        // link to the device.
        for (auto [target, name] :
             {std::pair{c.PlainTarget, "vystup.txt"}, std::pair{c.BBCodeTarget, "vystupBB.txt"}})
            ASSERT_TRUE(!target || ::symlink(target, name) == 0) << name;
        std::string message;
        try {
            RunBracketScan("/x", {}, nullptr);
        } catch (const EInOutError& error) {
            message = error.what();
        }
        // An empty Message means the run returned without throwing.
        EXPECT_EQ(message, c.Message) << c.PlainTarget << " " << c.BBCodeTarget;
        // The other report is written in full.
        if (!c.PlainTarget) {
            EXPECT_EQ(ReadFile("vystup.txt"), kPlainHeader + "/x\r\n");
        }
        if (!c.BBCodeTarget) {
            EXPECT_EQ(ReadFile("vystupBB.txt"), kBBHeaderStart + "/x[/u][/b][/color]\r\n");
        }
    }
}

TEST(ScanReports, AReportThatIsAFifoNobodyReadsFailsInsteadOfHanging) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    // A FIFO with no reader: opening it for writing could block, so the run is expected to refuse
    // it with code 5 instead.
    ASSERT_EQ(::mkfifo("vystup.txt", 0644), 0);
    try {
        RunBracketScan("/x", {}, nullptr);
        FAIL() << "a FIFO was opened as a report";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), 5);
    }
}

#endif

// The BBCode report as text: its Windows-1250 phrases decoded, each path
// taken whole, also where a name holds the words the decoding looks for or
// bytes of its own.
TEST(ScanReports, BBCodeReportAsTextKeepsEachPathWhole) {
    // The name itself holds the text that follows a path and a closing color tag, so decoding that
    // cut at the first match would split the path.
    const std::string name = "/x/\" v NODu, kter\xFD/[/color]\xC5\xBE.c";
    std::string line = " - V souboru \"[color=#FF8000]" + name +
                       "[/color]\" v NODu, kter\xFD za\xE8\xEDn\xE1 na \xF8\xE1"
                       "dce [b]0[/b] chyb\xED [b]1x[/b] prav\xE1 kulat\xE1 z\xE1vorka - "
                       "[color=#FF0000][b])[/b][/color] .\r\n";
    std::string header = "[color=#008040][b][u]*** V\xFD"
                         "stup pro adres\xE1\xF8: /d[/u][/b][/color]\r\n";
    // marked wraps each path in angle brackets, so the expected text shows exactly which bytes
    // were taken as a path.
    auto marked = [](std::string_view path) { return std::string(1, '<').append(path) + '>'; };
    // Only the report's own phrases are decoded; each path reaches marked whole, its raw bytes
    // included.
    EXPECT_EQ(BBCodeReportText(header + line, marked),
              "[color=#008040][b][u]*** Výstup pro adresář: </d>[/u][/b][/color]\r\n"
              " - V souboru \"[color=#FF8000]<" +
                  name +
                  ">[/color]\" v NODu, který začíná na řádce [b]0[/b] chybí [b]1x[/b] pravá "
                  "kulatá závorka - [color=#FF0000][b])[/b][/color] .\r\n");
}

// The same text made from a run's findings: what the report holds, with
// every path through pathText once, also where a name holds a line end; and
// nothing where it would be longer than asked.
TEST(ScanReports, BBCodeReportTextFromTheFindingsIsTheReports) {
    TTempDir files, work;
    TWorkingDirectory cwd(work.Path());
#ifdef _WIN32
    const std::string odd = "Vi\xE1\xBB\x87t \xE8\x8C\xB6.c"; // beyond the code page
#else
    // A line end in a name would break a report line, yet the text from findings must still hold
    // the path whole.
    const std::string odd = "a\nVi\xE1\xBB\x87t \xE8\x8C\xB6.c"; // a line end in it
#endif
    const std::vector<std::string> paths = {files / odd, files / "b.c"};
    WriteFile(paths[0], "{(}\r\n{]]}");
    WriteFile(paths[1], "}{[}");
    TRunFindings findings(files.Path());
    TScanOptions options;
    // OnFindingWritten is called for each finding the run writes, so findings ends up holding what
    // the reports hold.
    options.OnFindingWritten = [&](const TBracketFinding& finding) { findings.Add(finding); };
    // RunBracketScan returns the number of findings: two in each file.
    ASSERT_EQ(RunBracketScan(files.Path(), paths, nullptr, options), 4);
    ASSERT_EQ(findings.Count(), 4u);
    EXPECT_EQ(findings.At(2).FilePath, paths[1]);
    EXPECT_EQ(findings.At(2).BlockStartLine, 0);
    int calls = 0;
    auto marked = [&](std::string_view path) {
        ++calls;
        return std::string(1, '<').append(path) + '>';
    };
    // 1 << 20 caps the text's length; when the text would be longer, nullopt is returned.
    std::optional<std::string> text = BBCodeReportText(findings, marked, 1 << 20);
    ASSERT_TRUE(text);
    // pathText is called once for each distinct path, not once for each finding: four findings in
    // two files plus the folder give 3 calls.
    EXPECT_EQ(calls, 3) << "the folder and each file once";
    auto line = [](const std::string& path, const char* rest) {
        return " - V souboru \"[color=#FF8000]<" + path +
               ">[/color]\" v NODu, který začíná na řádce [b]" + rest + " .\r\n";
    };
    EXPECT_EQ(*text, "[color=#008040][b][u]*** Výstup pro adresář: <" + files.Path() +
                         ">[/u][/b][/color]\r\n" +
                         line(paths[0], "1[/b] chybí [b]1x[/b] pravá kulatá závorka - "
                                        "[color=#FF0000][b])[/b][/color]") +
                         line(paths[0], "2[/b] chybí [b]2x[/b] levá hranatá závorka - "
                                        "[color=#FF0000][b][[/b][/color]") +
                         line(paths[1], "0[/b] chybí [b]2x[/b] levá hranatá závorka - "
                                        "[color=#FF0000][b][[/b][/color]") +
                         line(paths[1], "1[/b] chybí [b]1x[/b] pravá hranatá závorka - "
                                        "[color=#FF0000][b]][/b][/color]"));
    // The cap is inclusive: one byte under the text's size gives nothing, and exactly its size
    // gives the text.
    EXPECT_FALSE(BBCodeReportText(findings, marked, text->size() - 1));
    EXPECT_TRUE(BBCodeReportText(findings, marked, text->size()));
}

// Findings are kept in blocks: those on either side of a block's end, and
// the files they name, are read back as they were added, also after a move.
TEST(RunFindings, KeepsEveryFindingAcrossItsBlocks) {
    const std::string a = "/data/a.c", b = "/data/b.c";
    TRunFindings kept("/data");
    const std::int64_t count = 3 * 65536 + 7;
    for (std::int64_t i = 0; i < count; ++i)
        kept.Add({i < 65536 ? a : b, i + 1, static_cast<TMissingBracket>(i % 4), i % 9 + 1, 3 * i});
    // Reading only through the moved-to object checks that the blocks and the file names go with
    // the move.
    TRunFindings moved = std::move(kept);
    ASSERT_EQ(moved.Count(), static_cast<std::size_t>(count));
    // The probed indices sit on either side of multiples of 65536, including where the path
    // changes from a to b.
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{65535}, std::int64_t{65536},
                           std::int64_t{2 * 65536 + 1}, count - 1}) {
        SCOPED_TRACE(i);
        TBracketFinding at = moved.At(static_cast<std::size_t>(i));
        EXPECT_EQ(at, (TBracketFinding{i < 65536 ? a : b, i + 1,
                                       static_cast<TMissingBracket>(i % 4), i % 9 + 1, 3 * i}));
    }
}

} // namespace
} // namespace kolbrant
