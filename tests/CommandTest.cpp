#include "TestFiles.h"
#ifdef _WIN32
#include "WideText.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kolbrant {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

#ifdef _WIN32
// The command beside this test program, where the build put it.
std::string CommandPath() {
    wchar_t self[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::filesystem::path path =
        std::filesystem::path(std::wstring(self, length)).parent_path() / KOLBRANT_SCAN_COMMAND;
    std::u8string text = path.lexically_normal().make_preferred().u8string();
    return std::string(text.begin(), text.end());
}
const std::string kCommand = CommandPath();
#else
const std::string kCommand = KOLBRANT_SCAN_COMMAND;
#endif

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

    // Without FOLDER the working directory is scanned; its reports are no regular
    // input while they are open, so an earlier report among the files fails the run.
    WriteFile(work / "x.c", "{(}");
    result = RunProcess({kCommand}, work.Path());
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Stderr, "I/O error 32.\n");
    ASSERT_TRUE(std::filesystem::remove(work / "vystup.txt"));
    ASSERT_TRUE(std::filesystem::remove(work / "vystupBB.txt"));
    result = RunProcess({kCommand, "--", "."}, work.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
}

#ifndef _WIN32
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
TEST(ScanCommand, ProgressOnATerminal) {
    TTempDir work, folder;
    WriteFile(folder / "a.c", "{(}");
    WriteFile(folder / "b.c", "");
    EXPECT_EQ(OnATerminal({kCommand, folder.Path()}, work.Path()),
              "\rProhledáno: 1 / 2\rProhledáno: 2 / 2\n");
    test::TWriteLock anotherRun(work / "vystup.txt");
    EXPECT_EQ(OnATerminal({kCommand, folder.Path()}, work.Path()), "I/O error 32.\n");
}

#endif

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
#endif

} // namespace
} // namespace kolbrant
