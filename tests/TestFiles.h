#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kolbrant::test {

// A fresh folder under the system's temporary folder, removed with all it holds.
class TTempDir {
public:
    TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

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

// Holds an open file description lock for writing on a file, as a run that
// writes it does.
class TWriteLock {
public:
    explicit TWriteLock(const std::string& path);
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;
    ~TWriteLock();

private:
    int fd_;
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
    std::vector<std::string> Environment;    // "NAME=value", added to the test's own
    int StdoutFd = -1, StderrFd = -1;        // given descriptors instead of collecting the output
    long FileSizeLimit = -1;                 // RLIMIT_FSIZE in bytes; -1 leaves it
    std::function<void(pid_t)> WhileRunning; // runs once the child is started
};

// Runs a program with these arguments in a working directory, standard input
// from /dev/null, and collects what it printed.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                          const TProcessOptions& options = {});

// Runs body in a child process that has dropped root rights (when it had
// them) and returns the child's exit code; for checks of access denied, which
// root would not get.
int RunUnprivileged(const std::string& workingDir, int (*body)());

} // namespace kolbrant::test
