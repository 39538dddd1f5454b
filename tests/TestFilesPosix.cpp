/*
 * POSIX side of the test helpers: temporary folders from mkdtemp, a lock held through an open file
 * description, and children started by fork and execv. RunProcess wires the child's standard
 * streams to a pipe, a given descriptor, /dev/null or files in its own temporary folder. It
 * applies limits, then waits and reads those files back, while a thread feeds the pipe.
 */
#include "TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kolbrant::test {

TTempDir::TTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kolbrant-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the edited pattern becomes the path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // Folders a test made read-only must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    // The root gets the same rights, since the loop visits only what lies below it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

TWriteLock::TWriteLock(const std::string& path)
    : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    // A zeroed flock has l_start and l_len 0, which locks the whole file; F_OFD_SETLK fails at
    // once instead of waiting when another description holds a lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (handle_ < 0 || ::fcntl(static_cast<int>(handle_), F_OFD_SETLK, &lock) != 0)
        throw std::runtime_error("cannot lock " + path);
}

TWriteLock::~TWriteLock() {
    ::close(static_cast<int>(handle_));
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                          const TProcessOptions& options) {
    TTempDir output;
    std::string outPath = output / "stdout", errPath = output / "stderr";
    int stdinPipe[2] = {-1, -1};
    if (options.Stdin && ::pipe2(stdinPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Standard input comes from the pipe's read end when bytes are given, else from a given
        // descriptor, else /dev/null. Pipe ends carry O_CLOEXEC, so after execv the child keeps
        // only descriptor 0 and sees end-of-file once the writer closes.
        int in = options.Stdin          ? ::dup(stdinPipe[0])
                 : options.StdinFd >= 0 ? options.StdinFd
                                        : ::open("/dev/null", O_RDONLY);
        int out = options.StdoutFd >= 0
                      ? options.StdoutFd
                      : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = options.StderrFd >= 0
                      ? options.StderrFd
                      : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any failure to set the child up ends it with 127, as does a failed execv below.
        if (in < 0 || out < 0 || err < 0 || ::chdir(workingDir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (options.StdoutClosed) ::close(1);
        if (options.FileSizeLimit >= 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.FileSizeLimit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
        }
        if (options.OpenFileLimit >= 0) {
            // Descriptors the test left open would count against the limit.
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.OpenFileLimit);
            // With every descriptor above 2 closed, a limit of 4 leaves room for exactly one file
            // beyond the standard streams.
            if (::close_range(3, ~0u, 0) != 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(127);
        }
        for (const std::string& variable : options.Environment)
            ::putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // execv takes argv[0] as the program's path, with no PATH search, and needs the null at
        // the end.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    std::thread stdinWriter;
    if (options.Stdin) {
        ::close(stdinPipe[0]);
        // A process that leaves without reading it all makes the write fail
        // (EPIPE) rather than end the test.
        std::signal(SIGPIPE, SIG_IGN);
        // Written while the process runs, which may read no more than a pipe holds.
        stdinWriter = std::thread([fd = stdinPipe[1], &bytes = *options.Stdin] {
            for (std::size_t done = 0; done < bytes.size();) {
                ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) break; // the process left without reading it all
                done += static_cast<std::size_t>(wrote);
            }
            ::close(fd);
        });
    }
    if (options.WhileRunning) options.WhileRunning(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The writer is joined after waitpid; it ends once all bytes are written or a write fails
    // because the child is gone.
    if (stdinWriter.joinable()) stdinWriter.join();
    TProcessResult result;
    // A child killed by a signal gets ExitCode -1 and its signal; a normal exit leaves Signal 0.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Output is read back only where it went to the temporary files, which vanish with output on
    // return.
    if (options.StdoutFd < 0) result.Stdout = ReadFile(outPath);
    if (options.StderrFd < 0) result.Stderr = ReadFile(errPath);
    return result;
}

bool HasEnded(pid_t child) {
    std::ifstream in("/proc/" + std::to_string(child) + "/stat");
    std::string stat(std::istreambuf_iterator<char>(in), {});
    std::size_t name = stat.rfind(')');
    // The state letter sits two bytes after the last ')', which closes the command name even when
    // the name holds brackets. In "123 (a b) Z ..." that letter is Z. A missing file reads as
    // empty and counts as gone.
    return name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] == 'Z';
}

int RunUnprivileged(const std::string& workingDir, int (*body)()) {
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is dropped before the user, since a process no longer root cannot change its
        // group. Exit code 126 means dropping failed; 125 means the folder could not be entered.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
        if (::chdir(workingDir.c_str()) != 0) ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kolbrant::test
