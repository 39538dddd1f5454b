#include "ScanCommand.h"
#include "TestFiles.h"
#ifdef _WIN32
#include "WideText.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kolbrant {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TProcessOptions;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

const std::string kCommand = test::ScanCommand();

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
    EXPECT_NE(report.find(std::string("\"") + (broken / "b.c") + "\""), std::string::npos);

    // Without FOLDER the working directory is scanned, but never the command's
    // own reports there: a second run goes as the first.
    WriteFile(work / "x.c", "{(}");
    for (int run = 0; run < 2; ++run) {
        result = RunProcess({kCommand}, work.Path());
        EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
        EXPECT_EQ(result.Stdout, "Počet nálezů: 1\n");
        EXPECT_EQ(ReadFile(work / "vystup.txt").find("vystup"), std::string::npos);
    }
    result = RunProcess({kCommand, "--", "."}, work.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
}

// A report that is a link or a hard link to a listed file is never written
// through: the run refuses it with "I/O error 32", naming the input, and
// changes nothing. Only the reports' own entries are left out of a run.
TEST(ScanCommand, NeverWritesAReportOverAnInput) {
    const std::string text = "int main() { return (1; }\n";
    struct TLinkCase {
        const char* Name;
        bool Symbolic;
        std::string Report; // under the working directory
        std::string Input;  // under the folder scanned, "" for the working directory
        std::vector<std::string> Options;
    };
    const std::vector<TLinkCase> cases = {
        {"a symbolic link", true, "vystup.txt", "main.c", {}},
        {"a hard link", false, "vystup.txt", "main.c", {}},
        {"a hard link, reports elsewhere",
         false,
         "out" + std::string(test::kPathSeparator) + "vystupBB.txt",
         "a.c",
         {"--output-dir=out"}},
        {"a hard link in the reports' folder", false, "vystup.txt", "", {"."}},
    };
    for (const TLinkCase& c : cases) {
#ifdef _WIN32
        if (c.Symbolic) continue; // creating one asks for a privilege
#endif
        TTempDir work, folder;
        std::filesystem::create_directory(work / "out");
        std::string input = !c.Input.empty() ? folder / c.Input : work / "c.txt";
        WriteFile(input, text);
        if (c.Symbolic)
            std::filesystem::create_symlink(input, work / c.Report);
        else
            std::filesystem::create_hard_link(input, work / c.Report);
        std::vector<std::string> argv = {kCommand};
        argv.insert(argv.end(), c.Options.begin(), c.Options.end());
        if (!c.Input.empty()) argv.push_back(folder.Path());
        TProcessResult result = RunProcess(argv, work.Path());
        EXPECT_EQ(result.ExitCode, 2) << c.Name;
        EXPECT_EQ(result.Stdout, "") << c.Name;
        EXPECT_NE(result.Stderr.find(": I/O error 32."), std::string::npos) << c.Name;
        EXPECT_NE(result.Stderr.find(!c.Input.empty() ? c.Input : "c.txt"), std::string::npos)
            << c.Name << ": " << result.Stderr;
        EXPECT_EQ(ReadFile(input), text) << c.Name;
    }
}

// -r scans the subfolders too, depth first, in one run; links to folders are
// not followed. --output-dir puts the reports elsewhere, --no-reports writes none.
TEST(ScanCommand, RecursionAndWhereTheReportsGo) {
    TTempDir work, out, tree;
    WriteFile(tree / "b.c", "{(}");
    std::filesystem::create_directories(tree / "a/in");
    std::filesystem::create_directory(tree / ".hidden");
    WriteFile(tree / "a/x.c", "{(}");
    WriteFile(tree / "a/in/y.c", "}");
    WriteFile(tree / ".hidden/z.c", "{(}");
#ifndef _WIN32
    ASSERT_EQ(::symlink("a", (tree / "link").c_str()), 0);
#endif

    TProcessResult result =
        RunProcess({kCommand, "-r", "--output-dir=" + out.Path(), tree.Path()}, work.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    EXPECT_EQ(result.Stdout, "Počet nálezů: 3\n");
    EXPECT_FALSE(std::filesystem::exists(work / "vystup.txt"));
    std::string report = ReadFile(out / "vystup.txt");
    std::vector<std::string> files;
    for (std::size_t at = 0; (at = report.find("souboru \"", at)) != std::string::npos;) {
        at += 9;
        files.push_back(report.substr(at, report.find('"', at) - at));
    }
    // The balance left by x.c is what y.c's "}" reports: one run, as in one folder.
    auto under = [&](std::string relative) {
#ifdef _WIN32
        std::replace(relative.begin(), relative.end(), '/', '\\');
#endif
        return tree / relative;
    };
    EXPECT_EQ(files, (std::vector<std::string>{under("b.c"), under("a/x.c"), under("a/in/y.c")}));

    result = RunProcess({kCommand, "--no-reports", "--recursive", tree.Path()}, work.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stdout, "Počet nálezů: 3\n");
    EXPECT_FALSE(std::filesystem::exists(work / "vystup.txt"));
    EXPECT_FALSE(std::filesystem::exists(work / "vystupBB.txt"));
}

#ifndef _WIN32
// --format prints each finding where an editor shows its block's "{" (lines
// end at LF, CR LF or a lone CR); the count line then goes to standard error.
TEST(ScanCommand, FindingsForEditorsAndMachines) {
    TTempDir work, folder;
    WriteFile(folder / "a_crlf.c", "{(}\r\n\r\n x{\r\n((}\r\n");
    WriteFile(folder / "b_lf.c", "a\n {[\n]]}\n");
    WriteFile(folder / "c_cr.c", "\r\r  {(\r}");
    // A "}" with no "{" on record points at itself; the balance is c_cr.c's.
    WriteFile(folder / "d\xFF.c", "\t}");
    const std::string d = folder / "d\xFF.c";

    TProcessResult gnu = RunProcess({kCommand, "--format=gnu", folder.Path()}, work.Path());
    EXPECT_EQ(gnu.ExitCode, 1);
    EXPECT_EQ(gnu.Stderr, "Počet nálezů: 5\n");
    EXPECT_EQ(gnu.Stdout,
              folder / "a_crlf.c:1:1: warning: blok chybí 1x pravá kulatá závorka - )\n" +
                  folder / "a_crlf.c:3:3: warning: blok chybí 2x pravá kulatá závorka - )\n" +
                  folder / "b_lf.c:2:2: warning: blok chybí 1x levá hranatá závorka - [\n" +
                  folder / "c_cr.c:3:3: warning: blok chybí 1x pravá kulatá závorka - )\n" + d +
                  ":1:2: warning: blok chybí 1x pravá kulatá závorka - )\n");
    // The reports keep their own lines, counted by CR bytes.
    EXPECT_NE(ReadFile(work / "vystup.txt")
                  .find("b_lf.c\" v NODu, kter\xFD za\xE8\xEDn\xE1 na "
                        "\xF8\xE1"
                        "dce 1 chyb\xED 1x lev\xE1"),
              std::string::npos);

    TProcessResult jsonl =
        RunProcess({kCommand, "--format=jsonl", "--no-reports", folder.Path()}, work.Path());
    EXPECT_EQ(jsonl.ExitCode, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = jsonl.Stdout.find('\n', at)) != std::string::npos;
         at = end + 1)
        lines.push_back(jsonl.Stdout.substr(at, end - at));
    ASSERT_EQ(lines.size(), 5u) << jsonl.Stdout;
    EXPECT_EQ(lines[1], "{\"path\":\"" + folder / "a_crlf.c" +
                            "\",\"line\":3,\"column\":3,\"reportLine\":3,\"missing\":\")\","
                            "\"count\":2,\"message\":\"blok chybí 2x pravá kulatá závorka - )\"}");
    // A path that is not UTF-8 reads with U+FFFD and travels whole as base64.
    std::string base64 = lines[4].substr(lines[4].find("\"pathBytes\":\"") + 13);
    base64 = base64.substr(0, base64.find('"'));
    EXPECT_NE(lines[4].find("d\xEF\xBF\xBD.c\""), std::string::npos) << lines[4];
    EXPECT_EQ(base64.size(), (d.size() + 2) / 3 * 4);
    EXPECT_NE(lines[4].find("\"line\":1,\"column\":2,\"reportLine\":0,\"missing\":\")\""),
              std::string::npos);
    for (const std::string& line : {lines[0], lines[1], lines[2], lines[3]})
        EXPECT_EQ(line.find("pathBytes"), std::string::npos) << line;

    TProcessResult bad = RunProcess({kCommand, "--format=xml", folder.Path()}, work.Path());
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_EQ(bad.Stdout, "");
}

// Standard output or error redirected onto a report (as the shell does it:
// the file emptied before the command starts) is refused before anything is
// written: "I/O error 32" naming the report, exit 2, and neither report gets
// a byte. A message that cannot go to standard error goes to standard output
// when that holds no findings; a SARIF log tells it itself.
TEST(ScanCommand, OutputRedirectedOntoAReportIsRefused) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "{(}");
    std::filesystem::create_directory(work / "out");
    ASSERT_EQ(RunProcess({kCommand, folder.Path()}, work.Path()).ExitCode, 1);
    const std::string plain = ReadFile(work / "vystup.txt");
    const std::string bbcode = ReadFile(work / "vystupBB.txt");
    struct TRedirectCase {
        const char* Name;
        std::vector<std::string> Options;
        std::string Stdout, Stderr; // files of the working directory; "" for the test's own
        std::string Report;         // the report named, as the message gives it
        std::string ShownOn;        // "stdout" or "stderr"; "" where no message can be shown
    };
    const std::vector<TRedirectCase> cases = {
        {"> vystup.txt", {}, "vystup.txt", "", "vystup.txt", "stderr"},
        {"2> vystupBB.txt", {}, "", "vystupBB.txt", "vystupBB.txt", "stdout"},
        {"a hard link to vystup.txt", {}, "link.txt", "", "vystup.txt", "stderr"},
        {"--output-dir",
         {"--output-dir=out"},
         "out/vystupBB.txt",
         "",
         "out/vystupBB.txt",
         "stderr"},
        {"--format=jsonl > vystup.txt",
         {"--format=jsonl"},
         "vystup.txt",
         "",
         "vystup.txt",
         "stderr"},
        {"--format=gnu 2> vystup.txt", {"--format=gnu"}, "", "vystup.txt", "vystup.txt", ""},
        {"both", {}, "vystupBB.txt", "vystup.txt", "vystup.txt", ""},
    };
    auto writeReports = [&] {
        for (const char* reports : {"", "out/"}) {
            WriteFile(work / (std::string(reports) + "vystup.txt"), plain);
            WriteFile(work / (std::string(reports) + "vystupBB.txt"), bbcode);
        }
    };
    for (const TRedirectCase& c : cases) {
        writeReports();
        ::unlink((work / "link.txt").c_str());
        ASSERT_EQ(::link((work / "vystup.txt").c_str(), (work / "link.txt").c_str()), 0);
        TProcessOptions options;
        auto redirect = [&](const std::string& name) {
            return name.empty() ? -1
                                : ::open((work / name).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        };
        options.StdoutFd = redirect(c.Stdout);
        options.StderrFd = redirect(c.Stderr);
        std::vector<std::string> argv = {kCommand};
        argv.insert(argv.end(), c.Options.begin(), c.Options.end());
        argv.push_back(folder.Path());
        TProcessResult result = RunProcess(argv, work.Path(), options);
        for (int fd : {options.StdoutFd, options.StderrFd})
            if (fd >= 0) ::close(fd);
        EXPECT_EQ(result.ExitCode, 2) << c.Name;
        const std::string message = "kolbrant-scan: " + c.Report + ": I/O error 32.\n";
        EXPECT_EQ(result.Stdout, c.ShownOn == "stdout" ? message : "") << c.Name;
        EXPECT_EQ(result.Stderr, c.ShownOn == "stderr" ? message : "") << c.Name;
        // The file the shell emptied stays empty; every other report keeps its bytes.
        for (const char* reports : {"", "out/"})
            for (const auto& [name, before] :
                 {std::pair{"vystup.txt", plain}, std::pair{"vystupBB.txt", bbcode}}) {
                std::string report = std::string(reports) + name;
                bool emptied = report == c.Stdout || report == c.Stderr ||
                               (c.Stdout == "link.txt" && report == "vystup.txt");
                EXPECT_TRUE(ReadFile(work / report) == (emptied ? "" : before))
                    << c.Name << ": " << report << " holds " << ReadFile(work / report).size()
                    << " bytes";
            }
    }

    // A SARIF log on standard output ends with the error, whatever took standard error.
    writeReports();
    int err = ::open((work / "vystupBB.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    TProcessOptions options;
    options.StderrFd = err;
    TProcessResult sarif =
        RunProcess({kCommand, "--format=sarif", folder.Path()}, work.Path(), options);
    ::close(err);
    EXPECT_EQ(sarif.ExitCode, 2);
    EXPECT_NE(sarif.Stdout.find("\"executionSuccessful\":false"), std::string::npos)
        << sarif.Stdout;
    EXPECT_NE(sarif.Stdout.find("vystupBB.txt: I/O error 32."), std::string::npos) << sarif.Stdout;
    EXPECT_EQ(ReadFile(work / "vystupBB.txt"), "");
    EXPECT_EQ(ReadFile(work / "vystup.txt"), plain);

    // Without reports there is nothing to refuse: the count goes where it was sent.
    int out = ::open((work / "vystup.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    options = {};
    options.StdoutFd = out;
    TProcessResult unwritten =
        RunProcess({kCommand, "--no-reports", folder.Path()}, work.Path(), options);
    ::close(out);
    EXPECT_EQ(unwritten.ExitCode, 1) << unwritten.Stderr;
    EXPECT_EQ(ReadFile(work / "vystup.txt"), "Počet nálezů: 1\n");
}

// Errors name the file they concern: a report (in the reports' folder), the
// folder for the reports.
// Output redirected into a file in the folder scanned is the command's own,
// as the reports are: it is not scanned, however often the command runs.
TEST(ScanCommand, OutputRedirectedIntoTheFolderIsNotScanned) {
    TTempDir work;
    WriteFile(work / "a.c", "{(}");
    for (int run = 0; run < 2; ++run) {
        int out =
            ::open((work / "out.sarif").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err =
            ::open((work / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(out, 0);
        ASSERT_GE(err, 0);
        TProcessOptions options;
        options.StdoutFd = out;
        options.StderrFd = err;
        TProcessResult result =
            RunProcess({kCommand, "--format=sarif", "--no-reports", "."}, work.Path(), options);
        ::close(out);
        ::close(err);
        EXPECT_EQ(result.ExitCode, 1);
        std::string log = ReadFile(work / "out.sarif");
        EXPECT_EQ(log.find("out.sarif"), std::string::npos) << log;
        EXPECT_EQ(log.find("err.txt"), std::string::npos) << log;
        EXPECT_NE(log.find("\"uri\":\"a.c\""), std::string::npos) << log;
        EXPECT_EQ(ReadFile(work / "err.txt"), "Počet nálezů: 1\n");
    }
}

// A failed write of the command's own output is its own error, never one of
// the file being scanned meanwhile, in every format; a closed standard output
// never becomes a report's descriptor.
TEST(ScanCommand, ErrorsOfTheOwnOutputStandAlone) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "{(}");
    struct TOutputCase {
        const char* Name;
        std::string Error;
    };
    const std::vector<TOutputCase> outputs = {
        {"/dev/full", "Disk full.\n"},
        {"a pipe without a reader", "I/O error 1032.\n"},
        {"closed", "I/O error 1009.\n"},
    };
    for (const char* format : {"", "--format=gnu", "--format=jsonl", "--format=sarif"})
        for (const TOutputCase& output : outputs) {
            std::string what = std::string(*format ? format : "no format") + ", " + output.Name;
            ::unlink((work / "vystup.txt").c_str());
            TProcessOptions options;
            int pipeEnds[2] = {-1, -1};
            if (output.Name == outputs[0].Name) {
                options.StdoutFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            } else if (output.Name == outputs[1].Name) {
                ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
                ::close(pipeEnds[0]);
                options.StdoutFd = pipeEnds[1];
            } else {
                options.StdoutClosed = true;
            }
            std::vector<std::string> argv = {kCommand, folder.Path()};
            if (*format) argv.insert(argv.begin() + 1, format);
            TProcessResult result = RunProcess(argv, work.Path(), options);
            if (options.StdoutFd >= 0) ::close(options.StdoutFd);
            EXPECT_EQ(result.ExitCode, 2) << what;
            EXPECT_EQ(result.Stderr, output.Error) << what;
            // The SARIF log fails as it begins, before any report is made.
            std::string report =
                std::filesystem::exists(work / "vystup.txt") ? ReadFile(work / "vystup.txt") : "";
            EXPECT_TRUE(report.empty() || report.starts_with("*** V\xFD"))
                << what << ": " << report;
        }
}

// A name cannot forge a finding or drive the terminal: in gnu lines and in
// messages its control bytes and backslashes are escaped, so that one finding
// is one line; the reports keep the raw bytes.
TEST(ScanCommand, ControlBytesOfNamesAreEscaped) {
    TTempDir work, folder;
    const std::string forged = "x\nfake.c:1:1: warning: blok chybí 9x\r\x1b]0;t\a\x7f\\.c";
    const std::string shown = "x\\nfake.c:1:1: warning: blok chybí 9x\\r\\x1b]0;t\\a\\x7f\\\\.c";
    WriteFile(folder / forged, "{(}");
    TProcessResult gnu = RunProcess({kCommand, "--format=gnu", folder.Path()}, work.Path());
    EXPECT_EQ(gnu.ExitCode, 1);
    EXPECT_EQ(gnu.Stdout,
              folder / shown + ":1:1: warning: blok chybí 1x pravá kulatá závorka - )\n");
    EXPECT_NE(ReadFile(work / "vystup.txt").find("\"" + folder / forged + "\""), std::string::npos);

    struct TMessageCase {
        std::vector<std::string> Arguments;
        std::string Stderr;
    };
    ASSERT_EQ(::link((work / "vystup.txt").c_str(), (work / "c\x1b[2J.c").c_str()), 0);
    const std::vector<TMessageCase> cases = {
        {{"nic\x1b[2J\n"}, "Error setting path: \"nic\\x1b[2J\\n\"\n"},
        {{"--output-dir=none\r", "."}, "kolbrant-scan: none\\r: File not found.\n"},
        {{"."}, "kolbrant-scan: " + work / "c\\x1b[2J.c: I/O error 32.\n"},
        {{"--format=\x1b[31m"}, "kolbrant-scan: unknown format '\\x1b[31m'\n"},
    };
    for (const TMessageCase& c : cases) {
        std::vector<std::string> argv = {kCommand};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        TProcessResult result = RunProcess(argv, work.Path());
        EXPECT_EQ(result.ExitCode, 2) << c.Stderr;
        EXPECT_EQ(result.Stderr.substr(0, result.Stderr.find('\n') + 1), c.Stderr);
    }
}

TEST(ScanCommand, ErrorsNameTheFile) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "");
    ASSERT_EQ(::symlink("/dev/full", (work / "vystupBB.txt").c_str()), 0);
    WriteFile(folder / "b.c", "{(}");
    TProcessResult result = RunProcess({kCommand, folder.Path()}, work.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Stderr, "kolbrant-scan: vystupBB.txt: Disk full.\n");

    result = RunProcess({kCommand, "--output-dir", work.Path(), folder.Path()}, folder.Path());
    EXPECT_EQ(result.Stderr, "kolbrant-scan: " + work.Path() + "/vystupBB.txt: Disk full.\n");

    result = RunProcess({kCommand, "--output-dir=" + (work / "none"), folder.Path()}, work.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Stderr, "kolbrant-scan: " + (work / "none") + ": File not found.\n");
}

// A folder whose path is longer than the system takes (PATH_MAX), made and
// entered a step at a time, cannot be scanned from inside or named whole:
// "Invalid filename", naming the folder as given, as a path too long gives
// everywhere else, and not "Error setting path".
TEST(ScanCommand, AFolderPastPathMaxIsAnInvalidFilename) {
    TTempDir root;
    test::TWorkingDirectory cwd(root.Path());
    const std::string name(200, 'd');
    std::string deep = root.Path();
    int depth = 0;
    for (; deep.size() <= PATH_MAX; ++depth, deep += "/" + name)
        if (::mkdir(name.c_str(), 0755) != 0 || ::chdir(name.c_str()) != 0) break;
    ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX)) << "made " << depth << " folders";
    WriteFile("a.c", "{(}");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".", "kolbrant-scan: .: Invalid filename.\n"},
        {deep, "kolbrant-scan: " + deep + ": Invalid filename.\n"},
    };
    for (const auto& [folder, error] : cases) {
        TProcessResult result = RunProcess({kCommand, "--no-reports", folder}, ".");
        EXPECT_EQ(result.ExitCode, 2) << folder.size();
        EXPECT_EQ(result.Stderr, error) << folder.size();
    }
    // Removed a step at a time too: no path to the innermost folder works.
    ::unlink("a.c");
    for (; depth > 0; --depth)
        if (::chdir("..") != 0 || ::rmdir(name.c_str()) != 0) break;
}

// With descriptors left for one input file only, the run reads ahead less
// rather than fail: it goes as a run without the limit. Only an open of the
// file the run is about to scan may fail it.
TEST(ScanCommand, FewDescriptorsLeftReadAheadLess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors: a pipe for each check of a "
                    "dynamic type, which fails and reports a bad vptr once the run holds the last";
#endif
    TTempDir work, folder;
    for (int i = 1; i <= 12; ++i) {
        std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".c";
        // A large file, read in chunks, holds its descriptor past its first piece.
        std::string bytes = i == 5 ? std::string(9 << 20, ' ') : std::string(i * 1000, ' ');
        WriteFile(folder / name, bytes + "{" + std::string(i, '(') + "}\r\n");
    }
    TProcessResult unlimited = RunProcess({kCommand, folder.Path()}, work.Path());
    ASSERT_EQ(unlimited.ExitCode, 1) << unlimited.Stderr;
    const std::string plain = ReadFile(work / "vystup.txt");
    const std::string bbcode = ReadFile(work / "vystupBB.txt");
    ASSERT_EQ(unlimited.Stdout, "Počet nálezů: 12\n");

    // 0, 1 and 2, both reports, and one input.
    TProcessOptions options;
    options.OpenFileLimit = 6;
    for (int run = 0; run < 5; ++run) {
        TProcessResult limited = RunProcess({kCommand, folder.Path()}, work.Path(), options);
        EXPECT_EQ(limited.ExitCode, 1) << limited.Stderr;
        EXPECT_EQ(limited.Stdout, unlimited.Stdout);
        EXPECT_TRUE(ReadFile(work / "vystup.txt") == plain) << "run " << run;
        EXPECT_TRUE(ReadFile(work / "vystupBB.txt") == bbcode) << "run " << run;
    }

    // No descriptor left for any input: the first file fails the run.
    options.OpenFileLimit = 5;
    TProcessResult none = RunProcess({kCommand, folder.Path()}, work.Path(), options);
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_EQ(none.Stderr, "kolbrant-scan: " + folder / "f01.c: Too many open files.\n");
}

// What the command writes to a terminal as its standard error.
std::string OnATerminal(const std::vector<std::string>& argv, const std::string& workingDir) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no terminal";
    int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios raw {};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw); // the bytes as written, LF not turned into CR LF
    ::tcsetattr(terminal, TCSANOW, &raw);
    test::TProcessOptions options;
    options.StderrFd = terminal;
    RunProcess(argv, workingDir, options);
    std::string shown;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(got));
    ::close(terminal);
    ::close(master);
    return shown;
}

// On a terminal the progress line is rewritten in place and ended before the
// count; an error before the first file stands alone, no blank line before it.
// A kernel's name that no kernel has (a typo) is told, and the run goes on
// with the fastest kernel, its findings the same.
TEST(ScanCommand, AnUnknownKernelIsTold) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "{(}");
    TProcessOptions options;
    options.Environment = {"KOLBRANT_KERNEL=avx3"};
    TProcessResult result = RunProcess({kCommand, folder.Path()}, work.Path(), options);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stdout, "Počet nálezů: 1\n");
    EXPECT_EQ(result.Stderr.rfind("KOLBRANT_KERNEL: unknown kernel 'avx3', using ", 0), 0u)
        << result.Stderr;
    options.Environment = {"KOLBRANT_KERNEL=portable"};
    EXPECT_EQ(RunProcess({kCommand, folder.Path()}, work.Path(), options).Stderr, "");
}

TEST(ScanCommand, ProgressOnATerminal) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "{(}");
    WriteFile(folder / "b.c", "");
    EXPECT_EQ(OnATerminal({kCommand, folder.Path()}, work.Path()),
              "\rProhledáno: 1 / 2\rProhledáno: 2 / 2\n");
    test::TWriteLock anotherRun(work / "vystup.txt");
    EXPECT_EQ(OnATerminal({kCommand, folder.Path()}, work.Path()),
              "kolbrant-scan: vystup.txt: I/O error 32.\n");
}

#endif

// The SARIF log names a file under the working directory relative to it and
// any other by its file URI, the bytes of a name percent-encoded; the
// validator's test checks the log as a whole.
TEST(ScanCommand, SarifLocations) {
    TTempDir work, outside;
    WriteFile(work / "m\xC3\xAD t.c", "{(}");
    WriteFile(outside / "b.c", "{]}");
    TProcessResult inside =
        RunProcess({kCommand, "--format=sarif", "--no-reports", "."}, work.Path());
    EXPECT_EQ(inside.ExitCode, 1);
    EXPECT_NE(inside.Stdout.find("\"uri\":\"m%C3%AD%20t.c\",\"uriBaseId\":\"WORKDIR\""),
              std::string::npos)
        << inside.Stdout;
    EXPECT_NE(inside.Stdout.find("\"region\":{\"startLine\":1,\"startColumn\":1}"),
              std::string::npos);
#ifdef _WIN32
    // Under the working directory whatever the letter case of either path.
    std::string otherCase = work.Path();
    for (char& c : otherCase)
        c = static_cast<char>(&c == &otherCase[0] ? std::tolower(c) : std::toupper(c));
    for (const auto& [folder, workingDir] :
         {std::pair{otherCase, work.Path()}, std::pair{work.Path(), otherCase}}) {
        TProcessResult cased =
            RunProcess({kCommand, "--format=sarif", "--no-reports", folder}, workingDir);
        EXPECT_NE(cased.Stdout.find("\"uri\":\"m%C3%AD%20t.c\",\"uriBaseId\":\"WORKDIR\""),
                  std::string::npos)
            << folder << " in " << workingDir << "\n"
            << cased.Stdout;
    }
#endif
    const std::string end = "],\"invocations\":[{\"executionSuccessful\":true}]}]}\n";
    ASSERT_GE(inside.Stdout.size(), end.size());
    EXPECT_EQ(inside.Stdout.substr(inside.Stdout.size() - end.size()), end);

    // A run that fails, the folder missing, still gives a whole log.
    TProcessResult missing =
        RunProcess({kCommand, "--format=sarif", "--no-reports", "nic"}, work.Path());
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Stdout.find("\"executionSuccessful\":false"), std::string::npos)
        << missing.Stdout;
    EXPECT_EQ(missing.Stdout.substr(missing.Stdout.size() - 6), "}]}]}\n");

    TProcessResult other =
        RunProcess({kCommand, "--format=sarif", "--no-reports", outside.Path()}, work.Path());
    EXPECT_EQ(other.ExitCode, 1);
    std::string path = outside / "b.c";
#ifdef _WIN32
    // file:///C:/..., the drive's colon as it is, "\\" as "/".
    std::string uri = "file:///" + path.substr(0, 2);
    for (char c : path.substr(2))
        uri += c == '\\' ? '/' : c;
#else
    std::string uri = "file://" + path;
#endif
    EXPECT_NE(other.Stdout.find("\"uri\":\"" + uri + "\"}"), std::string::npos)
        << other.Stdout << "\n"
        << uri;
}

TEST(ScanCommand, ErrorsAndUsage) {
    TTempDir work;
    WriteFile(work / "file", "");
    struct TUsageCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Stdout, Stderr;
    };
    // The usage, as --help gives it: its key lines.
    const std::string usage = RunProcess({kCommand, "--help"}, work.Path()).Stdout;
    for (const char* line :
         {"Použití: kolbrant-scan [VOLBY] [SLOŽKA]\n", "\n  -r, --recursive ",
          "\n      --output-dir=DIR ", "\n      --no-reports ", "\n      --format=FORMÁT ",
          "\nNávratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, "
          "2 chyba.\n"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    EXPECT_TRUE(usage.starts_with("Použití: "));
    // A mistake is told before the usage.
    auto mistake = [&](const std::string& what) { return "kolbrant-scan: " + what + "\n" + usage; };
    const std::vector<TUsageCase> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, "kolbrant-scan 0.3\n", ""},
        {{"a", "b"}, 2, "", mistake("only one folder can be given, not also 'b'")},
        {{"--bogus"}, 2, "", mistake("unknown option '--bogus'")},
        {{"--bogus=1"}, 2, "", mistake("unknown option '--bogus'")},
        {{"-x"}, 2, "", mistake("unknown option '-x'")},
        {{"-rx"}, 2, "", mistake("unknown option '-x'")},
        {{"--output-dir"}, 2, "", mistake("option '--output-dir' needs a value")},
        {{"--output-dir="}, 2, "", mistake("option '--output-dir' needs a value")},
        {{"--format"}, 2, "", mistake("option '--format' needs a value")},
        {{"--format=xml"}, 2, "", mistake("unknown format 'xml'")},
        {{"--", "-h"}, 2, "", "Error setting path: \"-h\"\n"},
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

#ifdef _WIN32
// Arguments come as UTF-16 through wmain: a Czech folder name reaches the
// listing whole and the report in the ANSI code page: "ž" 9E and "á" E1 in
// both 1250 and 1252, "č" E8 in 1250 and "?" in 1252. A device name is no
// folder.
TEST(ScanCommand, TakesUnicodeArgumentsAndRefusesDevices) {
    TTempDir work, root;
    const std::string folder = root / "slo\xC5\xBEka-\xC4\x8D\xC3\xA1";
    ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr));
    WriteFile(folder + "\\a.c", "{(}");
    TProcessResult result = RunProcess({kCommand, folder}, work.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    std::string report = ReadFile(work / "vystup.txt");
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "*** V\xFD"
                                                     "stup pro adres\xE1\xF8"
                                                     ": " +
                                                         root.Path() +
                                                         "\\slo\x9E"
                                                         "ka-" +
                                                         (::GetACP() == 1250 ? "\xE8" : "?") +
                                                         "\xE1");

    result = RunProcess({kCommand, "NUL"}, work.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Stderr, "Error setting path: \"NUL\"\n");
}

// A folder whose path is longer than MAX_PATH is scanned, also from below, and
// the reports name its file by its own path.
TEST(ScanCommand, ScansAFolderPastMaxPath) {
    TTempDir work, root;
    const std::string deep = test::DeepFolderWithFile(root.Path(), 300, "a.c", "{(}");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{kCommand, deep}, {kCommand, "--recursive", root.Path()}}) {
        TProcessResult result = RunProcess(arguments, work.Path());
        EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
        std::string report = ReadFile(work / "vystup.txt");
        EXPECT_NE(report.find("\"" + deep + "\\a.c\""), std::string::npos) << report;
    }
}
#endif

} // namespace
} // namespace kolbrant
