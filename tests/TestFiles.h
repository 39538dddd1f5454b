#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace kolbrant::test {

// The separator of the paths the tests build and the listing gives.
#ifdef _WIN32
inline constexpr const char* kPathSeparator = "\\";
#else
inline constexpr const char* kPathSeparator = "/";
#endif

// A fresh folder under the system's temporary folder, removed with all it
// holds. Its path is UTF-8 on Windows.
class TTempDir {
public:
    TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + kPathSeparator + name; }

private:
    std::string path_;
};

// Makes a folder the working directory for its lifetime.
class TWorkingDirectory {
public:
    explicit TWorkingDirectory(const std::string& path);
    TWorkingDirectory(const TWorkingDirectory&) = delete;
    TWorkingDirectory& operator=(const TWorkingDirectory&) = delete;
    ~TWorkingDirectory();

private:
    std::string previous_;
};

// Holds a file open for writing as a run that writes it does: with an open
// file description lock on POSIX, shared for reading only on Windows.
class TWriteLock {
public:
    explicit TWriteLock(const std::string& path);
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;
    ~TWriteLock();

private:
    std::intptr_t handle_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct TProcessResult {
    int ExitCode = -1; // -1 when the process did not exit normally
    int Signal = 0;    // the signal that ended it, if one did
    std::string Stdout;
    std::string Stderr;
};

struct TProcessOptions {
    // Bytes written into a pipe that is the process's standard input, then
    // closed; without them standard input is /dev/null (NUL).
    std::optional<std::string> Stdin;
#ifndef _WIN32
    std::vector<std::string> Environment;    // "NAME=value", added to the test's own
    int StdinFd = -1;                        // a given descriptor as standard input
    int StdoutFd = -1, StderrFd = -1;        // given descriptors instead of collecting the output
    bool StdoutClosed = false;               // no standard output, as a shell's ">&-" leaves it
    long FileSizeLimit = -1;                 // RLIMIT_FSIZE in bytes; -1 leaves it
    long OpenFileLimit = -1;                 // RLIMIT_NOFILE, none open past 2; -1 leaves it
    std::function<void(pid_t)> WhileRunning; // runs once the child is started
#endif
};

// Runs a program with these arguments in a working directory, standard input
// from /dev/null (NUL on Windows) unless options give it, and collects what
// it printed.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                          const TProcessOptions& options = {});

#ifdef _WIN32
// The path (UTF-8) of a file given relative to this test program's folder,
// where the build put the programs under test: a build folder's path is no
// Windows path under wine.
std::string BesideTestProgram(const std::string& relativePath);

// Makes folders of 50-letter names one in another under base (absolute) until
// the innermost one's path is longer than longerThan characters, and in it a
// file of this name and content; returns the innermost folder's path. Made
// through "\\?\" paths, so that no limit of the test program's own cuts them.
std::string DeepFolderWithFile(const std::string& base, std::size_t longerThan,
                               const std::string& name, const std::string& bytes);
#else
// Runs body in a child process that has dropped root rights (when it had
// them) and returns the child's exit code; for checks of access denied, which
// root would not get.
int RunUnprivileged(const std::string& workingDir, int (*body)());

// Whether a child process has ended (a zombie until it is waited for), or is
// gone.
bool HasEnded(pid_t child);
#endif

} // namespace kolbrant::test
