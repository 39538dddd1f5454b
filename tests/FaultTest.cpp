// kolbrant-scan under injected faults: every counted call of a small run fails
// in turn (or transfers less, or brings a signal), and afterwards each report
// holds a byte prefix of what the complete run writes.

#include "ScanCommand.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace kolbrant {
namespace {

using test::ReadFile;
using test::RunProcess;
using test::TProcessOptions;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

const std::string kCommand = test::ScanCommand();
const std::string kFaultShim = KOLBRANT_FAULT_SHIM;
const std::string kMemoryShim = KOLBRANT_MEMORY_SHIM;

struct TRun {
    TProcessResult Process;
    std::string Plain, BBCode; // the reports afterwards; empty when missing
};

std::string ReadIfThere(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? ReadFile(path) : "";
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A small run of a few files: two reads of one of them, a large one read in
// chunks, several writes of each report, a link (examined with fstatat) and an
// empty file.
class FaultRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((root / "in").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((root / "work").c_str(), 0755), 0);
        WriteFile(root / "in/a.c", "{(}{]}\r\n");
        std::string many;
        for (int i = 0; i < 800; ++i)
            many += "{(" + std::string(80, 'x') + "}\r\n";
        WriteFile(root / "in/b.c", many);
        // Large enough to be read in chunks on two threads.
        WriteFile(root / "in/big.c", std::string(8 * 1024 * 1024 + 700 * 1024, ' ') + "{]}\r\n");
        WriteFile(root / "in/c.c", "{[\x1A]}");
        ASSERT_EQ(::symlink("a.c", (root / "in/d.c").c_str()), 0);
        WriteFile(root / "in/e.c", "");
        complete = Run("");
        ASSERT_EQ(complete.Process.ExitCode, 1) << complete.Process.Stderr;
        ASSERT_EQ(complete.Process.Stdout, "Počet nálezů: 805\n");
    }

    // Runs the command over "in" from "work", with no reports there before.
    TRun Run(const std::string& faults, TProcessOptions options = {}) {
        ::unlink((root / "work/vystup.txt").c_str());
        ::unlink((root / "work/vystupBB.txt").c_str());
        options.Environment.insert(
            options.Environment.end(),
            {"LD_PRELOAD=" + kFaultShim, "KOLBRANT_FAULT_ROOT=" + root.Path(),
             "KOLBRANT_FAULT=" + faults, "ASAN_OPTIONS=verify_asan_link_order=0"});
        TProcessResult process = RunProcess({kCommand, root / "in"}, root / "work", options);
        return {process, ReadIfThere(root / "work/vystup.txt"),
                ReadIfThere(root / "work/vystupBB.txt")};
    }

    // How often the complete run makes each counted call.
    std::map<std::string, long> Counts() {
        TProcessOptions options;
        options.Environment = {"KOLBRANT_FAULT_COUNTS=" + root / "counts"};
        Run("", options);
        std::map<std::string, long> counts;
        std::istringstream lines(ReadFile(root / "counts"));
        std::string name;
        long count = 0;
        while (lines >> name >> count)
            counts[name] = count;
        return counts;
    }

    void ExpectPrefixes(const TRun& run, const std::string& what) {
        EXPECT_TRUE(complete.Plain.starts_with(run.Plain))
            << what << ": vystup.txt is no prefix of the complete run's (" << run.Plain.size()
            << " bytes)";
        EXPECT_TRUE(complete.BBCode.starts_with(run.BBCode))
            << what << ": vystupBB.txt is no prefix of the complete run's (" << run.BBCode.size()
            << " bytes)";
    }

    void ExpectComplete(const TRun& run, const std::string& what) {
        EXPECT_EQ(run.Process.ExitCode, complete.Process.ExitCode) << what;
        EXPECT_EQ(run.Process.Stdout, complete.Process.Stdout) << what;
        EXPECT_EQ(run.Process.Stderr, "") << what;
        EXPECT_TRUE(run.Plain == complete.Plain && run.BBCode == complete.BBCode)
            << what << ": the reports differ from the complete run's";
    }

    void ExpectError(const TRun& run, const std::string& message, const std::string& what) {
        EXPECT_EQ(run.Process.ExitCode, 2) << what;
        EXPECT_EQ(run.Process.Stdout, "") << what;
        // The error names the file it concerns, where one is known.
        const std::string& shown = run.Process.Stderr;
        EXPECT_TRUE(shown == message + "\n" || (shown.starts_with("kolbrant-scan: ") &&
                                                shown.ends_with(": " + message + "\n")))
            << what << ": " << shown;
        ExpectPrefixes(run, what);
    }

    // Ended by a signal: whole lines, the same findings in both reports.
    void ExpectInterrupted(const TRun& run, int signal, const std::string& what) {
        EXPECT_EQ(run.Process.ExitCode, 128 + signal) << what;
        EXPECT_EQ(run.Process.Stdout, "") << what;
        EXPECT_EQ(run.Process.Stderr,
                  "Prohledávání přerušeno (SIG" + std::string(::sigabbrev_np(signal)) + ").\n")
            << what;
        ExpectPrefixes(run, what);
        EXPECT_EQ(Lines(run.Plain), Lines(run.BBCode)) << what;
        EXPECT_TRUE(run.Plain.empty() || run.Plain.ends_with("\r\n")) << what;
        EXPECT_TRUE(run.BBCode.empty() || run.BBCode.ends_with("\r\n")) << what;
    }

    TTempDir root;
    TRun complete;
};

class FaultMatrix : public FaultRuns, public ::testing::WithParamInterface<std::string> {};

// The faults tried at each call, by call.
const std::map<std::string, std::vector<std::string>> kFaultsByCall = {
    {"open", {"EIO", "ENOSPC", "EINTR"}},
    {"fstat", {"EIO", "ENOSPC", "EINTR"}},
    {"read", {"EIO", "ENOSPC", "EINTR", "short", "SIGTERM"}},
    {"write", {"EIO", "ENOSPC", "EINTR", "partial", "SIGINT"}},
    {"close", {"EIO", "ENOSPC", "EINTR"}},
    {"opendir", {"EIO", "EINTR", "SIGHUP"}},
    {"readdir", {"EIO", "EINTR"}},
    {"fstatat", {"EIO", "EINTR"}},
    {"ftruncate", {"EIO", "EINTR"}},
};

TEST_P(FaultMatrix, EveryCallOfTheRun) {
    const std::string call = GetParam();
    long count = Counts()[call];
    ASSERT_GT(count, 0) << "the run makes no " << call << " call";
    const std::map<std::string, int> signals = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (long index = 1; index <= count; ++index)
        for (const std::string& fault : kFaultsByCall.at(call)) {
            std::string what = call + ":" + std::to_string(index) + ":" + fault;
            TRun run = Run(what);
            if (signals.count(fault))
                ExpectInterrupted(run, signals.at(fault), what);
            else if (fault == "EINTR" || fault == "short" || fault == "partial" ||
                     call == "fstatat") // a link that cannot be examined is listed all the same
                ExpectComplete(run, what);
            else
                ExpectError(run, fault == "EIO" ? "I/O error 1005." : "Disk full.", what);
        }
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultMatrix,
                         ::testing::Values("open", "fstat", "read", "write", "close", "opendir",
                                           "readdir", "fstatat", "ftruncate"),
                         [](const auto& info) { return info.param; });

// Threads the system will not start change nothing: the files are read by
// the readers it gives, or by the scan itself, and a large file's chunks by
// the scanning thread alone.
TEST_F(FaultRuns, ThreadsThatCannotStartChangeNothing) {
    long threads = Counts()["thread"];
    ASSERT_GE(threads, 3) << "two readers and the helper of the large file";
    for (long index = 1; index <= threads; ++index) {
        std::string what = "thread:" + std::to_string(index) + ":EAGAIN";
        ExpectComplete(Run(what), what);
    }
    ExpectComplete(Run("thread:1:EAGAIN,thread:2:EAGAIN,thread:3:EAGAIN"), "no thread at all");
}

// A read past the 0x1A that ends a file's text is one the scan need not make:
// whether it is made (a reader is ahead of the scan) and fails, the run is
// the same. A failed close of the file still fails the run.
TEST_F(FaultRuns, AFailedReadPastTheEndOfTextDoesNotCount) {
    ASSERT_EQ(::mkdir((root / "past").c_str(), 0755), 0);
    // The files, and the first read past the text's end: the small file's
    // text ends in its first read; the large one's in the first chunk after
    // its first piece.
    const std::vector<std::tuple<std::string, std::string, int>> files = {
        {"small", "{(}\x1A" + std::string(300 * 1024, ' '), 2},
        {"large", "{(}" + std::string(200 * 1024, ' ') + "\x1A" + std::string(9 << 20, ' '), 3},
    };
    for (const auto& [name, bytes, pastTheEnd] : files) {
        std::string folder = root / ("past/" + name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        WriteFile(folder + "/f.c", bytes);
        auto run = [&](const std::string& faults) {
            TProcessOptions options;
            options.Environment = {"LD_PRELOAD=" + kFaultShim, "KOLBRANT_FAULT_ROOT=" + root.Path(),
                                   "KOLBRANT_FAULT=" + faults,
                                   "ASAN_OPTIONS=verify_asan_link_order=0"};
            return RunProcess({kCommand, folder}, root / "work", options);
        };
        // A read past the end fails, or a read gives part of what it asked
        // for (a chunk then takes more than one) and the next one fails.
        for (int index = pastTheEnd; index <= pastTheEnd + 4; ++index) {
            const std::string at = std::to_string(index), next = std::to_string(index + 1);
            for (const std::string& faults :
                 {"read:" + at + ":EIO", "read:" + at + ":short,read:" + next + ":EIO"}) {
                TProcessResult result = run(faults);
                EXPECT_EQ(result.ExitCode, 1) << name << ", " << faults << ": " << result.Stderr;
                EXPECT_EQ(result.Stdout, "Počet nálezů: 1\n") << name << ", " << faults;
            }
        }
        if (name == "large") {
            // The first chunk after the first piece comes in two reads, the
            // text's end in the first; the second fails.
            const std::string chunk = std::to_string(128 * 1024);
            const std::string rest = std::to_string(128 * 1024 + 256 * 1024);
            TProcessResult result = run("readat:" + chunk + ":short,readat:" + rest + ":EIO");
            EXPECT_EQ(result.ExitCode, 1) << "the chunk's second read: " << result.Stderr;
            EXPECT_EQ(result.Stdout, "Počet nálezů: 1\n") << "the chunk's second read";
        }
        TProcessResult closed = run("close:1:EIO");
        EXPECT_EQ(closed.ExitCode, 2) << name;
        EXPECT_EQ(closed.Stderr, "kolbrant-scan: " + folder + "/f.c: I/O error 1005.\n") << name;
    }
}

// A large file written over while it is scanned (in place, as cp does, or
// cut short) fails the run with the sharing violation, naming the file: the
// chunks read ahead out of order, and the rest of a chunk with many braces
// read again later, would each see another version. The findings given
// before are those of the file as it was opened, a byte prefix of a run over
// it, so that the reports never hold the findings of a mix.
TEST(FaultRun, AFileChangedWhileScannedFailsWithTheFindingsOfOneReading) {
    TTempDir root;
    for (const char* folder : {"in", "work", "new", "shorter"})
        ASSERT_EQ(::mkdir((root / folder).c_str(), 0755), 0);
    // Large enough to be read in chunks (of 512 KiB, after the first 128 KiB):
    // the 17th chunk, at 8 MiB + 128 KiB, starts with a finding every four
    // bytes, and one every kilobyte follows. The versions written over it
    // lack other brackets, so that their findings tell which was read.
    auto version = [](const std::string& finding, std::size_t size) {
        std::string bytes((8 * 1024 + 128) * 1024, ' ');
        while (bytes.size() < (8 * 1024 + 228) * 1024)
            bytes += finding;
        while (bytes.size() < size)
            bytes += finding + std::string(1020, ' ');
        return bytes;
    };
    const std::string old = version("{(}\r", 10 << 20);
    const std::string file = root / "in/braces.c";
    WriteFile(root / "new/braces.c", version("{[}\r", 10 << 20));
    WriteFile(root / "shorter/braces.c", version("{]}\r", 9 << 20));
    auto run = [&](const std::string& faults, const std::string& rewrite) {
        TProcessOptions options;
        options.Environment = {"LD_PRELOAD=" + kFaultShim, "KOLBRANT_FAULT_ROOT=" + root.Path(),
                               "KOLBRANT_FAULT=" + faults, "KOLBRANT_FAULT_REWRITE=" + rewrite,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        TProcessResult process = RunProcess({kCommand, root / "in"}, root / "work", options);
        return TRun{process, ReadFile(root / "work/vystup.txt"),
                    ReadFile(root / "work/vystupBB.txt")};
    };
    WriteFile(file, old);
    const TRun whole = run("", "");
    ASSERT_EQ(whole.Process.ExitCode, 1) << whole.Process.Stderr;

    const std::string chunk18 = std::to_string((128 + 17 * 512) * 1024);
    struct TChangeCase {
        const char* Name;
        std::string Faults;
        std::string Rewrite; // the version written over the file, "" for none
    };
    const std::vector<TChangeCase> cases = {
        {"written over, the same size, as a chunk is read again", "reread:1:rewrite",
         root / "new/braces.c"},
        {"written over, the same size, as a chunk is read ahead", "readat:" + chunk18 + ":rewrite",
         root / "new/braces.c"},
        {"written over, shorter, as a chunk is read ahead", "readat:" + chunk18 + ":rewrite",
         root / "shorter/braces.c"},
        {"cut short as a chunk is read again", "reread:1:truncate", ""},
    };
    for (const TChangeCase& c : cases) {
        WriteFile(file, old);
        // Written an hour ago, as a file that cp writes over mostly was: its
        // new time differs even on a file system whose clock moves coarsely.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(1));
        TRun changed = run(c.Faults, c.Rewrite);
        ASSERT_NE(ReadFile(file), old) << c.Name << ": the file was not changed";
        EXPECT_EQ(changed.Process.ExitCode, 2) << c.Name;
        EXPECT_EQ(changed.Process.Stderr, "kolbrant-scan: " + file + ": I/O error 32.\n") << c.Name;
        EXPECT_TRUE(whole.Plain.starts_with(changed.Plain) &&
                    whole.BBCode.starts_with(changed.BBCode))
            << c.Name << ": the reports are no prefix of a run over the file as it was ("
            << Lines(changed.Plain) << " lines)";
        EXPECT_EQ(Lines(changed.Plain), Lines(changed.BBCode)) << c.Name;
    }
}

// A folder that cannot be read is named; a stop asked for while the folder is
// listed ends the command before any report is made.
TEST_F(FaultRuns, TheListingFailsOrStopsBeforeTheScan) {
    TRun denied = Run("opendir:1:EACCES");
    EXPECT_EQ(denied.Process.ExitCode, 2);
    EXPECT_EQ(denied.Process.Stderr, "kolbrant-scan: " + root / "in" + ": File access denied.\n");
    TRun stopped = Run("readdir:2:SIGINT");
    EXPECT_EQ(stopped.Process.ExitCode, 128 + SIGINT);
    EXPECT_EQ(stopped.Process.Stderr, "Prohledávání přerušeno (SIGINT).\n");
    EXPECT_FALSE(std::filesystem::exists(root / "work/vystup.txt"));
}

// A write that writes part of its bytes and then fails once: the part stays,
// and nothing is written again from the buffer's start.
TEST_F(FaultRuns, APartialWriteThenOneFailureNeverDoublesBytes) {
    long writes = Counts()["write"];
    ASSERT_GT(writes, 2);
    for (long index = 1; index < writes; ++index)
        for (const char* error : {"EIO", "ENOSPC"}) {
            std::string faults = "write:" + std::to_string(index) +
                                 ":partial,write:" + std::to_string(index + 1) + ":" + error;
            ExpectError(Run(faults), error == std::string("EIO") ? "I/O error 1005." : "Disk full.",
                        faults);
        }
}

// A second run started while the first writes (held still here by SIGSTOP)
// fails at once and changes nothing; the first then completes as usual.
TEST_F(FaultRuns, ASecondRunWhileTheFirstWritesChangesNothing) {
    TProcessResult second;
    std::string plainBefore, bbBefore, plainAfter, bbAfter;
    TProcessOptions options;
    options.WhileRunning = [&](pid_t first) {
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
        ASSERT_TRUE(WIFSTOPPED(status));
        plainBefore = ReadFile(root / "work/vystup.txt");
        bbBefore = ReadFile(root / "work/vystupBB.txt");
        second = RunProcess({kCommand, root / "in"}, root / "work");
        plainAfter = ReadFile(root / "work/vystup.txt");
        bbAfter = ReadFile(root / "work/vystupBB.txt");
        ::kill(first, SIGCONT);
    };
    TRun first = Run("read:3:SIGSTOP", options);
    EXPECT_EQ(second.ExitCode, 2);
    EXPECT_EQ(second.Stdout, "");
    EXPECT_EQ(second.Stderr, "kolbrant-scan: vystup.txt: I/O error 32.\n");
    EXPECT_EQ(plainAfter, plainBefore);
    EXPECT_EQ(bbAfter, bbBefore);
    ExpectComplete(first, "the first run");
}

// The command's own output is checked, and a report that fails to take its
// bytes gives the message of the cause: /dev/full, a FIFO whose reader left
// (EPIPE), the file size limit (EFBIG).
TEST_F(FaultRuns, FailedWritesOfTheOutputAndTheReports) {
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TProcessOptions toFull;
    toFull.StdoutFd = full;
    TRun run = Run("", toFull);
    EXPECT_EQ(run.Process.ExitCode, 2);
    EXPECT_EQ(run.Process.Stderr, "Disk full.\n");
    EXPECT_EQ(run.Plain, complete.Plain);

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    TProcessOptions toClosedPipe;
    toClosedPipe.StdoutFd = pipeEnds[1];
    run = Run("", toClosedPipe);
    ::close(pipeEnds[1]);
    EXPECT_EQ(run.Process.ExitCode, 2);
    EXPECT_EQ(run.Process.Stderr, "I/O error 1032.\n");

    // Standard error is checked too: an error that cannot be told still exits 2.
    TProcessOptions errorsToFull;
    errorsToFull.StderrFd = full;
    TProcessResult unheard = RunProcess({kCommand, root / "missing"}, root / "work", errorsToFull);
    EXPECT_EQ(unheard.ExitCode, 2);
    ::close(full);

    for (const char* report : {"vystup.txt", "vystupBB.txt"}) {
        std::string path = root / "work/" + report;
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
        TProcessResult process = RunProcess({kCommand, root / "in"}, root / "work");
        EXPECT_EQ(process.ExitCode, 2) << report;
        EXPECT_EQ(process.Stderr, "kolbrant-scan: " + std::string(report) + ": Disk full.\n")
            << report;
        ::unlink(path.c_str());
    }

    TProcessOptions limited;
    limited.FileSizeLimit = 1000;
    run = Run("", limited);
    ExpectError(run, "I/O error 1027.", "file size limit");
    EXPECT_EQ(run.BBCode.size(), 1000u);

    ::unlink((root / "work/vystup.txt").c_str());
    ASSERT_EQ(::mkfifo((root / "work/vystup.txt").c_str(), 0644), 0);
    int reader = ::open((root / "work/vystup.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    TProcessOptions readerLeaves;
    readerLeaves.WhileRunning = [&](pid_t) {
        // Leave once the report has started to arrive; it is larger than a pipe holds.
        struct pollfd wait {
            reader, POLLIN, 0
        };
        EXPECT_EQ(::poll(&wait, 1, 20000), 1);
        ::close(reader);
    };
    TProcessResult process = RunProcess({kCommand, root / "in"}, root / "work", readerLeaves);
    EXPECT_EQ(process.ExitCode, 2);
    EXPECT_EQ(process.Stderr, "kolbrant-scan: vystup.txt: I/O error 1032.\n");
}

TEST_F(FaultRuns, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized program allocates through the sanitizer, not through malloc";
#endif
    TProcessOptions options;
    options.Environment = {"LD_PRELOAD=" + kMemoryShim, "KOLBRANT_NO_MEMORY_FROM=65536"};
    TProcessResult process = RunProcess({kCommand, root / "in"}, root / "work", options);
    EXPECT_EQ(process.ExitCode, 2);
    EXPECT_EQ(process.Stderr, "Out of memory.\n");
}

// A small file whose reader finds no memory for its braces (5,000 "}" that
// each report, 320 KB of them) is scanned by the run itself, with the same
// findings.
TEST_F(FaultRuns, AReaderShortOfMemoryLeavesTheFileToTheScan) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized program allocates through the sanitizer, not through malloc";
#endif
    ASSERT_EQ(::mkdir((root / "braces").c_str(), 0755), 0);
    WriteFile(root / "braces/a.c", "{(" + std::string(5000, '}'));
    TProcessOptions options;
    options.Environment = {"LD_PRELOAD=" + kMemoryShim, "KOLBRANT_NO_MEMORY_FROM=300000",
                           "KOLBRANT_NO_MEMORY_TO=400000"};
    TProcessResult process = RunProcess({kCommand, root / "braces"}, root / "work", options);
    EXPECT_EQ(process.ExitCode, 1) << process.Stderr;
    EXPECT_EQ(process.Stdout, "Počet nálezů: 5000\n");
}

} // namespace
} // namespace kolbrant
