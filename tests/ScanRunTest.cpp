#include "ScanRun.h"
#include "IoError.h"
#include "PositionedFeed.h"
#include "ReadAhead.h"
#include "ScanStop.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <tuple>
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

// The plain report's lines after the header, with the fixed phrases cut down
// to the path, start line, count and bracket, so that a table can state them.
std::vector<std::string> PlainFindings() {
    std::string report = ReadFile("vystup.txt");
    std::vector<std::string> lines;
    std::size_t start = report.find("\r\n") + 2;
    while (start < report.size()) {
        std::size_t end = report.find("\r\n", start);
        std::string line = report.substr(start, end - start);
        std::size_t pathEnd = line.find('"', 14);
        std::size_t lineStart = line.find("dce ") + 4;
        std::size_t countStart = line.find(' ', line.find(' ', lineStart) + 1) + 1;
        std::size_t bracket = line.size() - 3;
        lines.push_back(line.substr(14, pathEnd - 14) + " " +
                        line.substr(lineStart, line.find(' ', lineStart) - lineStart) + " " +
                        line.substr(countStart, line.find('x', countStart) - countStart) + " " +
                        line[bracket]);
        start = end + 2;
    }
    return lines;
}

// A finding with the place an editor shows it.
struct TPlacedFinding {
    std::string Path;
    std::int64_t BlockStartLine, Count, Offset, Line, Column;
    TMissingBracket Missing;
    bool operator==(const TPlacedFinding&) const = default;
};

TPlacedFinding Placed(const TBracketFinding& f, const TEditorPosition& at) {
    return {std::string(f.FilePath),
            f.BlockStartLine,
            f.Count,
            f.Offset,
            at.Line,
            at.Column,
            f.Missing};
}

// The findings of the files fed byte by byte in list order, with their
// places: what a run must give, however it reads and scans them.
std::vector<TPlacedFinding> FedByteByByte(const std::vector<std::string>& files) {
    TBracketScanner scanner;
    scanner.StartRun();
    std::vector<TPlacedFinding> found;
    auto sink = [&](const TBracketFinding& f, const TEditorPosition& at) {
        found.push_back(Placed(f, at));
    };
    for (const std::string& file : files) {
        const std::string bytes = ReadFile(file);
        scanner.BeginFile(file);
        TEditorCursor cursor;
        TEditorPosition blockStart;
        FeedWithPositions(scanner, cursor, blockStart,
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sink);
    }
    return found;
}

// The run's findings with their places, against the files fed byte by byte.
::testing::AssertionResult PlacedAsFedByteByByte(const std::vector<std::string>& files) {
    std::vector<TPlacedFinding> placed;
    TScanOptions withPlaces;
    withPlaces.OnFinding = [&](const TBracketFinding& f, const TEditorPosition& at) {
        placed.push_back(Placed(f, at));
    };
    RunBracketScan("/f", files, nullptr, withPlaces);
    const std::vector<TPlacedFinding> expected = FedByteByByte(files);
    auto [got, wanted] =
        std::mismatch(placed.begin(), placed.end(), expected.begin(), expected.end());
    if (got == placed.end() && wanted == expected.end()) return ::testing::AssertionSuccess();
    auto describe = [](const TPlacedFinding& f) {
        return f.Path + " at " + std::to_string(f.Offset) + " line " + std::to_string(f.Line) +
               " column " + std::to_string(f.Column) + " count " + std::to_string(f.Count);
    };
    return ::testing::AssertionFailure()
           << placed.size() << " findings, " << expected.size() << " fed byte by byte; first "
           << "difference at " << (got - placed.begin()) << ": "
           << (got != placed.end() ? describe(*got) : "none") << " against "
           << (wanted != expected.end() ? describe(*wanted) : "none");
}

struct TRunCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::vector<std::string> Expected; // "path line count bracket", bracket = the missing one
};

TEST(ScanRun, ReadsEachFileUpToItsEndOfText) {
    std::string longText = "{(" + std::string(70000, 'a') + "\x1A" + "}";
    std::string acrossBuffers = std::string(65535, 'b') + "{[" + std::string(10, '\r') + "}";
    const std::vector<TRunCase> cases = {
        {"text ends at 0x1A", {{"a", "{(\x1A)}"}}, {}},
        {"first byte 0x1A is an empty file", {{"a", "\x1A{(}"}}, {}},
        {"0x1A past the first read", {{"a", longText}}, {}},
        {"block across a read boundary", {{"a", acrossBuffers}}, {"a 1 1 ]"}},
        {"0x1A ends one file only", {{"a", "{(\x1A}"}, {"b", "}{]}"}}, {"b 0 1 )", "b 1 1 ["}},
        {"files in list order", {{"z", "{(}"}, {"a", "{[}"}}, {"z 1 1 )", "a 1 1 ]"}},
    };
    for (const TRunCase& c : cases) {
        TTempDir work;
        TWorkingDirectory cwd(work.Path());
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : c.Files) {
            WriteFile(name, bytes);
            paths.push_back(name);
        }
        std::int64_t findings = RunBracketScan(work.Path(), paths, nullptr);
        EXPECT_EQ(PlainFindings(), c.Expected) << c.Name;
        EXPECT_EQ(findings, static_cast<std::int64_t>(c.Expected.size())) << c.Name;
    }
}

TEST(ScanRun, ReportsProgressAfterEachFile) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    for (const char* name : {"a", "b", "c"})
        WriteFile(name, "{}");
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    auto record = [&](const TScanProgress& p) { calls.emplace_back(p.FilesDone, p.FilesListed); };
    RunBracketScan("", {"a", "b", "c"}, record);
    EXPECT_EQ(calls, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
    calls.clear();
    RunBracketScan("", {}, record);
    EXPECT_TRUE(calls.empty());
}

// A caller can show its progress while a large file is being read: the run
// calls back between the blocks of a file, after the file before it is done,
// with the bytes of the file done so far and its size.
TEST(ScanRun, CallsBackBetweenTheBlocksOfALargeFile) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("small", "{}");
    const std::string large = std::string(4 * TReadAhead::kPieceSize + 1000, 'x') + "{(}";
    WriteFile("large", large);
    std::vector<std::string> events;
    std::vector<std::int64_t> done;
    TScanOptions options;
    options.WhileScanning = [&](const TFileProgress& progress) {
        events.push_back("block");
        EXPECT_EQ(progress.Path, "large");
        EXPECT_EQ(progress.Size, static_cast<std::int64_t>(large.size()));
        done.push_back(progress.BytesDone);
    };
    std::int64_t findings = RunBracketScan(
        "", {"small", "large"},
        [&](const TScanProgress& p) { events.push_back(std::to_string(p.FilesDone)); }, options);
    EXPECT_EQ(findings, 1);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "1");
    EXPECT_EQ(events.back(), "2");
    EXPECT_GE(std::count(events.begin(), events.end(), "block"), 4) << "five reads";
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_GT(done.front(), 0);
    EXPECT_LT(done.back(), static_cast<std::int64_t>(large.size()));
}

// Large files are read and scanned in chunks on two threads; the same files
// fed in order, byte by byte (as they are when each finding needs its place),
// give the same reports byte for byte. The cases put the file's end, a 0x1A
// and a chunk of nothing but braces where chunks meet and between.
TEST(ScanRun, LargeFilesInChunksGiveTheSameReports) {
    constexpr std::size_t kLarge = TReadAhead::kHandOverSize;
    constexpr std::size_t kChunk = 512 * 1024;
    std::string text;
    const std::string pattern = "{((]\r\n}[{)}\r}x(}]]}\n{a[";
    for (std::size_t i = 0; text.size() < kLarge + 5 * kChunk; ++i)
        text += pattern.substr(0, 1 + i % pattern.size()) + std::string(500 + i % 300, ' ');
    auto sized = [&](std::size_t size) { return text.substr(0, size); };
    auto with = [](std::string bytes, std::size_t at, const std::string& inserted) {
        return bytes.replace(at, inserted.size(), inserted);
    };
    const std::size_t firstChunk = TReadAhead::kPieceSize;
    std::string braces(kChunk + 2000, '}');
    braces[0] = '{';
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"ends where a chunk ends", sized(firstChunk + 17 * kChunk)},
        {"ends a byte into a chunk", sized(firstChunk + 17 * kChunk + 1)},
        {"0x1A in a later chunk", with(sized(kLarge + 3 * kChunk), kLarge + 100, "\x1A")},
        {"0x1A first in a chunk",
         with(sized(kLarge + 3 * kChunk), firstChunk + 9 * kChunk, "\x1A")},
        {"0x1A first after the first piece", with(sized(kLarge + 3 * kChunk), firstChunk, "\x1A")},
        {"a chunk of braces alone", with(sized(kLarge + 2 * kChunk), kLarge - 1000, braces)},
        {"a block across a chunk's end",
         with(sized(kLarge + 2 * kChunk), firstChunk + 3 * kChunk - 5, "{((\r\nx}")},
        {"CR LF across a chunk's end",
         with(sized(kLarge + 2 * kChunk), firstChunk + 4 * kChunk - 1, "\r\n{(}")},
        {"no brace at all", std::string(kLarge + 77, 'y')},
    };
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    // A file before each leaves balances open, so that the large file's
    // first braces report against them.
    WriteFile("before", "{((([");
    for (const auto& [name, bytes] : cases) {
        WriteFile("large", bytes);
        WriteFile("after", "}");
        const std::vector<std::string> files = {"before", "large", "after"};
        int betweenBlocks = 0;
        TScanOptions chunked;
        chunked.WhileScanning = [&](const TFileProgress&) { ++betweenBlocks; };
        std::int64_t findings = RunBracketScan("/f", files, nullptr, chunked);
        const std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
        TScanOptions withPlaces;
        std::int64_t told = 0;
        withPlaces.OnFinding = [&](const TBracketFinding&, const TEditorPosition&) { ++told; };
        EXPECT_EQ(RunBracketScan("/f", files, nullptr, withPlaces), findings) << name;
        EXPECT_EQ(told, findings) << name;
        EXPECT_GT(findings, 0) << name;
        EXPECT_TRUE(ReadFile("vystup.txt") == plain) << name << ": vystup.txt differs";
        EXPECT_TRUE(ReadFile("vystupBB.txt") == bbcode) << name << ": vystupBB.txt differs";
        EXPECT_TRUE(PlacedAsFedByteByByte(files)) << name;
        // Between the first piece and the chunks, and between the chunks of
        // the text.
        const std::size_t textSize = std::min(bytes.find('\x1A'), bytes.size());
        EXPECT_GE(betweenBlocks, textSize > firstChunk + 2 * kChunk ? 3 : 1)
            << name << ": the run called back between the chunks";
    }
}

// Small files are scanned by the threads that read them, each apart from the
// files before it, and applied in list order: the findings and their places
// are those of the files fed one after another, balances carried from file to
// file, lines counted at CR, a 0x1A ending one file's text, a file of many
// findings left to the run itself; the reports are the same with places asked
// for and without.
TEST(ScanRun, SmallFilesScannedApartGiveTheSameReports) {
    const std::string pieces[] = {"{((", "}", "\r", "[", "]]", ")", "{a}", "\x1A", "x\r\n", "}}}"};
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 400; ++i) {
        std::string bytes;
        for (std::size_t k = 0; k < i % 23; ++k)
            bytes += pieces[(i * 7 + k * 3) % std::size(pieces)];
        if (i % 50 == 7) bytes = "{(" + std::string(100, '}'); // more findings than a reader keeps
        files.push_back(std::to_string(i));
        WriteFile(files.back(), bytes);
    }
    std::int64_t findings = RunBracketScan("/f", files, nullptr);
    const std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    TScanOptions withPlaces;
    withPlaces.OnFinding = [](const TBracketFinding&, const TEditorPosition&) {};
    EXPECT_EQ(RunBracketScan("/f", files, nullptr, withPlaces), findings);
    EXPECT_GT(findings, 1000);
    EXPECT_TRUE(ReadFile("vystup.txt") == plain) << "vystup.txt differs";
    EXPECT_TRUE(ReadFile("vystupBB.txt") == bbcode) << "vystupBB.txt differs";
    EXPECT_TRUE(PlacedAsFedByteByByte(files));
}

TScanOptions WithInodes(const std::vector<std::uint64_t>& inodes) {
    TScanOptions options;
    options.FileInodes = &inodes;
    return options;
}

// Runs a scan that must fail; returns the error's code, the progress calls
// made and the file the error names. Inode numbers (1) that are no file's
// leave the reports among the listed files to the check made when a file is
// opened.
std::tuple<int, int, std::string> FailingRun(const std::vector<std::string>& paths) {
    int progressCalls = 0;
    try {
        std::vector<std::uint64_t> inodes(paths.size(), 1);
        RunBracketScan(
            "/f", paths, [&](const TScanProgress&) { ++progressCalls; }, WithInodes(inodes));
    } catch (const EInOutError& error) {
        return {error.Code(), progressCalls, error.Path()};
    }
    return {0, progressCalls, ""};
}

TEST(ScanRun, FailureEndsTheRunWithTheEarlierFilesReportedInFull) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("a", "{(}{]}");
    std::filesystem::create_directory("folder");
    WriteFile("vystup.txt", "");
#ifdef _WIN32
    // The run's own reports are open for writing and shared for reading only.
    const std::vector<std::pair<std::string, int>> failures = {
        {"deleted", 2},          // "File not found": deleted since it was listed
        {"a\\x", 3},             // "Invalid filename": a file is no folder
        {"folder", 5},           // a folder is not read as a file
        {"NUL", 5},              // a device is no disk file: neither read nor waited on
        {"vystup.txt", 32},      // the sharing violation
        {".\\vystupBB.txt", 32}, //
    };
#else
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    const std::vector<std::pair<std::string, int>> failures = {
        {"deleted", 2},         // "File not found": deleted since it was listed
        {"a/x", 3},             // "Invalid filename": a file is no folder
        {"fifo", 5},            // a FIFO without a writer must not hang the run
        {"folder", 5},          // a folder is not read as a file
        {"vystup.txt", 32},     // the run's own report, open for writing, when the
        {"./vystupBB.txt", 32}, // check before the start missed it
    };
#endif
    for (const auto& [bad, code] : failures) {
        EXPECT_EQ(FailingRun({"a", bad, "a"}), std::make_tuple(code, 1, bad)) << bad;
        EXPECT_EQ(PlainFindings(), (std::vector<std::string>{"a 1 1 )", "a 1 1 ["})) << bad;
        EXPECT_EQ(ReadFile("vystupBB.txt").substr(0, 21), "[color=#008040][b][u]") << bad;
    }
    EXPECT_STREQ(EInOutError(32).what(), "I/O error 32");
}

#ifndef _WIN32
// The identities of both reports are checked against the listed files before
// either report is truncated; with the listing's inode numbers or without.
TEST(ScanRun, AReportThatIsAListedFileFailsTheRunBeforeAnythingChanges) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"vystup.txt a link to an input",
         [] { ASSERT_EQ(::symlink("../in/a.c", "vystup.txt"), 0); }},
        {"vystup.txt a hard link to an input",
         [] { ASSERT_EQ(::link("../in/a.c", "vystup.txt"), 0); }},
        {"vystupBB.txt a link to an input",
         [] { ASSERT_EQ(::symlink("../in/b.c", "vystupBB.txt"), 0); }},
        {"an input a link to vystup.txt",
         [] {
             WriteFile("vystup.txt", "old\r\n");
             ASSERT_EQ(::symlink("../reports/vystup.txt", "../in/c.c"), 0);
         }},
        {"an input a hard link to vystupBB.txt",
         [] {
             WriteFile("vystupBB.txt", "old\r\n");
             ASSERT_EQ(::link("vystupBB.txt", "../in/c.c"), 0);
         }},
    };
    for (const auto& [name, makeLink] : cases)
        for (bool withInodes : {false, true}) {
            TTempDir root;
            ::mkdir((root / "in").c_str(), 0755);
            ::mkdir((root / "reports").c_str(), 0755);
            WriteFile(root / "in/a.c", "{(}");
            WriteFile(root / "in/b.c", "{]}");
            TWorkingDirectory cwd(root / "reports");
            makeLink();
            std::vector<std::string> paths = {root / "in/a.c", root / "in/b.c"};
            if (::access((root / "in/c.c").c_str(), F_OK) == 0) paths.push_back(root / "in/c.c");
            std::vector<std::uint64_t> inodes;
            for (const std::string& path : paths) {
                struct stat info {};
                ::stat(path.c_str(), &info);
                inodes.push_back(info.st_ino);
            }
            std::vector<std::string> before;
            for (const std::string& path : paths)
                before.push_back(ReadFile(path));
            int progressCalls = 0;
            auto progress = [&](const TScanProgress&) { ++progressCalls; };
            std::string what = name + (withInodes ? ", inodes given" : "");
            try {
                if (withInodes)
                    RunBracketScan("/in", paths, progress, WithInodes(inodes));
                else
                    RunBracketScan("/in", paths, progress);
                ADD_FAILURE() << what << ": the run went ahead";
            } catch (const EInOutError& error) {
                EXPECT_EQ(error.Code(), 32) << what;
            }
            EXPECT_EQ(progressCalls, 0) << what;
            for (std::size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(ReadFile(paths[i]), before[i]) << what << ", " << paths[i];
        }
}

#endif

// A stop request ends the run between files (or blocks): both reports are
// closed holding whole lines; one made before the run leaves them untouched.
TEST(ScanRun, AStopRequestEndsTheRunWithWholeLines) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("a", "{(}");
    WriteFile("b", "{]}");
    WriteFile("vystup.txt", "old\r\n");
    RequestScanStop(SIGINT);
    try {
        RunBracketScan("/f", {"a", "b"}, nullptr);
        ADD_FAILURE() << "a run asked to stop before it began went ahead";
    } catch (const EScanInterrupted& stop) {
        EXPECT_EQ(stop.Signal(), SIGINT);
    }
    ClearScanStop();
    EXPECT_EQ(ReadFile("vystup.txt"), "old\r\n");

    std::vector<std::int64_t> done;
    try {
        RunBracketScan("/f", {"a", "b"}, [&](const TScanProgress& progress) {
            done.push_back(progress.FilesDone);
            RequestScanStop(SIGTERM);
        });
        ADD_FAILURE() << "a run asked to stop went on to its end";
    } catch (const EScanInterrupted& stop) {
        EXPECT_EQ(stop.Signal(), SIGTERM);
    }
    ClearScanStop();
    EXPECT_EQ(done, std::vector<std::int64_t>{1});
    EXPECT_EQ(PlainFindings(), std::vector<std::string>{"a 1 1 )"});
    std::string bbcode = ReadFile("vystupBB.txt");
    EXPECT_EQ(std::count(bbcode.begin(), bbcode.end(), '\n'), 2);
    EXPECT_EQ(bbcode.substr(bbcode.size() - 2), "\r\n");
}

#ifdef _WIN32
// A read-only file may be read but not written: as an input it is scanned, as
// a report it fails the run with "File access denied".
TEST(ScanRun, ReadOnlyFiles) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("a", "{(}");
    ASSERT_TRUE(::SetFileAttributesW(L"a", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(RunBracketScan("", {"a"}, nullptr), 1);
    WriteFile("vystupBB.txt", "old\r\n");
    ASSERT_TRUE(::SetFileAttributesW(L"vystupBB.txt", FILE_ATTRIBUTE_READONLY));
    // wine keeps the attribute as the file's Unix permissions, which root
    // does not heed.
    HANDLE probe = ::CreateFileW(L"vystupBB.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        GTEST_SKIP() << "this user may write read-only files here";
    }
    try {
        RunBracketScan("", {"a"}, nullptr);
        ADD_FAILURE() << "a read-only report was written";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), 5);
    }
    EXPECT_EQ(ReadFile("vystupBB.txt"), "old\r\n");
}

// A report that is an input under another name (a hard link) fails the run
// before either report is emptied: the share modes alone would let the
// report's open empty the input first.
TEST(ScanRun, AReportThatIsAListedFileFailsTheRunBeforeAnythingChanges) {
    const std::vector<std::pair<std::string, std::pair<const wchar_t*, const wchar_t*>>> cases = {
        {"vystup.txt a hard link to an input", {L"vystup.txt", L"..\\in\\a.c"}},
        {"vystupBB.txt a hard link to an input", {L"vystupBB.txt", L"..\\in\\b.c"}},
        {"an input a hard link to vystupBB.txt", {L"..\\in\\c.c", L"vystupBB.txt"}},
    };
    for (const auto& [name, link] : cases)
        for (bool withIndexes : {false, true}) {
            TTempDir root;
            std::filesystem::create_directory(root / "in");
            std::filesystem::create_directory(root / "work");
            WriteFile(root / "in\\a.c", "{(}");
            WriteFile(root / "in\\b.c", "{]}");
            TWorkingDirectory cwd(root / "work");
            if (std::wstring_view(link.first) != L"vystupBB.txt")
                WriteFile("vystupBB.txt", "old\r\n");
            ASSERT_TRUE(::CreateHardLinkW(link.first, link.second, nullptr)) << name;
            std::vector<std::string> paths = {root / "in\\a.c", root / "in\\b.c"};
            if (std::filesystem::exists(root / "in\\c.c")) paths.push_back(root / "in\\c.c");
            std::vector<std::string> before;
            for (const std::string& path : paths)
                before.push_back(ReadFile(path));
            std::string what = name + (withIndexes ? ", the listing's zeros given" : "");
            try {
                std::vector<std::uint64_t> zeros(paths.size());
                if (withIndexes)
                    RunBracketScan("/in", paths, nullptr, WithInodes(zeros));
                else
                    RunBracketScan("/in", paths, nullptr);
                ADD_FAILURE() << what << ": the run went ahead";
            } catch (const EInOutError& error) {
                EXPECT_EQ(error.Code(), 32) << what;
            }
            for (std::size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(ReadFile(paths[i]), before[i]) << what << ", " << paths[i];
        }
}

// A pipe is no disk file: refused at once, not read until its writer ends.
TEST(ScanRun, APipeIsRefused) {
    TTempDir work;
    TWorkingDirectory cwd(work.Path());
    WriteFile("a", "{(}{]}");
    const wchar_t* name = L"\\\\.\\pipe\\kolbrant-scan-test";
    HANDLE pipe =
        ::CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FailingRun({"a", "\\\\.\\pipe\\kolbrant-scan-test", "a"}),
              std::make_tuple(5, 1, std::string("\\\\.\\pipe\\kolbrant-scan-test")));
    ::CloseHandle(pipe);
}

#else
TEST(ScanRun, UnwritableWorkingDirectoryIsAccessDenied) {
    TTempDir work;
    ASSERT_EQ(::chmod(work.Path().c_str(), 0755), 0);
    std::string locked = work / "locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    int code = test::RunUnprivileged(locked, [] {
        try {
            RunBracketScan("", {}, nullptr);
        } catch (const EInOutError& error) {
            return error.Code();
        }
        return 0;
    });
    EXPECT_EQ(code, 5);
}

#endif

} // namespace
} // namespace kolbrant
