#include "TestFiles.h"

#include "WideText.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace kolbrant::test {

namespace {

std::string TextOf(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A command-line argument quoted as CommandLineToArgvW and the C run-time
// split it again: backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    // A run of backslashes is held back until the next character shows whether a quote follows it.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1, so the quote stays literal: one backslash
        // then a quote turns into three backslashes then the quote. Elsewhere the run is kept as
        // it was.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted += L'"';
}

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
    // The handle is inheritable, so the child, started with inheritance on, gets its own copy as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a child's file");
    return handle;
}

} // namespace

TTempDir::TTempDir() {
    // The process id, tick count and counter keep names apart between threads and between test
    // processes. A name already taken makes create_directory return false, and the loop tries the
    // next one.
    static std::atomic<unsigned> made{0};
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path candidate =
            base / ("kolbrant-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(::GetTickCount64()) + "-" + std::to_string(made++));
        if (std::filesystem::create_directory(candidate)) {
            path_ = TextOf(candidate.make_preferred());
            return;
        }
    }
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    std::filesystem::path path(std::u8string(path_.begin(), path_.end()));
    // Files a test made read-only must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path, ignored);
}

// GENERIC_WRITE with only FILE_SHARE_READ lets others open the file to read but makes any open for
// writing fail while this handle lives; OPEN_ALWAYS creates a missing file.
TWriteLock::TWriteLock(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot hold " + path);
}

TWriteLock::~TWriteLock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDir,
                          const TProcessOptions& options) {
    TTempDir output;
    std::wstring outPath = WideFromUtf8(output / "stdout"),
                 errPath = WideFromUtf8(output / "stderr");
    HANDLE in = INVALID_HANDLE_VALUE, stdinWriteEnd = INVALID_HANDLE_VALUE;
    if (options.Stdin) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // The write end is made non-inheritable so the child holds only the read end; otherwise
        // the pipe could not reach end-of-file when the writer closes its copy.
        if (!::CreatePipe(&in, &stdinWriteEnd, &inherit, 0) ||
            !::SetHandleInformation(stdinWriteEnd, HANDLE_FLAG_INHERIT, 0))
            throw std::runtime_error("cannot make a child's standard input");
    } else {
        in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    }
    HANDLE out = InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    std::wstring commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(WideFromUtf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring folder = WideFromUtf8(workingDir);
    // Inheritance is on so the three standard handles pass to the child; the parent closes its
    // copies right after, whether or not the start succeeded.
    BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                    CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &process);
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    // Written while the process runs, which may read no more than a pipe holds.
    std::thread stdinWriter;
    if (options.Stdin)
        stdinWriter = std::thread([stdinWriteEnd, &bytes = *options.Stdin] {
            for (std::size_t done = 0; done < bytes.size();) {
                DWORD wrote = 0;
                if (!::WriteFile(stdinWriteEnd, bytes.data() + done,
                                 static_cast<DWORD>(bytes.size() - done), &wrote, nullptr))
                    break; // the process left without reading it all
                done += wrote;
            }
            ::CloseHandle(stdinWriteEnd);
        });
    // When the start failed, the only read end is already closed, so the writer's first write
    // fails and the join returns before the throw.
    if (!started) {
        if (stdinWriter.joinable()) stdinWriter.join();
        throw std::runtime_error("cannot start " + argv[0]);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    if (stdinWriter.joinable()) stdinWriter.join();
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    TProcessResult result;
    // Signal stays 0 here; ExitCode carries the process's exit code cast to int.
    result.ExitCode = static_cast<int>(exitCode);
    result.Stdout = ReadFile(output / "stdout");
    result.Stderr = ReadFile(output / "stderr");
    return result;
}

std::string DeepFolderWithFile(const std::string& base, std::size_t longerThan,
                               const std::string& name, const std::string& bytes) {
    std::string folder = base;
    // Each level adds a backslash and a 50-letter name: 48 d's and a two-digit level number up to
    // 99. From a 20-character base with longerThan 260, five levels reach 275 characters and the
    // loop stops.
    for (int level = 0; folder.size() <= longerThan; ++level) {
        folder += "\\" + std::string(48, 'd') + (level < 10 ? "0" : "") + std::to_string(level);
        if (!::CreateDirectoryW((L"\\\\?\\" + WideFromUtf8(folder)).c_str(), nullptr))
            throw std::runtime_error("cannot make " + folder);
    }
    // CREATE_NEW fails if the file already exists, and sharing mode 0 keeps others out while it is
    // written.
    HANDLE file =
        ::CreateFileW((L"\\\\?\\" + WideFromUtf8(folder + "\\" + name)).c_str(), GENERIC_WRITE, 0,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // Success needs a valid handle, a successful write and every byte written; the handle is
    // closed either way before any throw.
    bool done =
        file != INVALID_HANDLE_VALUE &&
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!done) throw std::runtime_error("cannot write " + name + " in " + folder);
    return folder;
}

std::string BesideTestProgram(const std::string& relativePath) {
    wchar_t self[MAX_PATH];
    // GetModuleFileNameW returns the number of characters copied, so the path is taken at that
    // length. lexically_normal then folds any .. in the relative part.
    DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::filesystem::path path = std::filesystem::path(std::wstring(self, length)).parent_path() /
                                 WideFromUtf8(relativePath);
    return TextOf(path.lexically_normal().make_preferred());
}

} // namespace kolbrant::test
