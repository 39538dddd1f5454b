#include "TextFile.h"

#include "IoError.h"
#include "TextFileDetail.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolbrant {

namespace {

constexpr std::size_t kWriteBufferSize = 64 * 1024;

// Opens a file with these open(2) flags, retrying an interrupted open.
int OpenChecked(const std::string& path, int flags, mode_t mode = 0) {
    int fd = RetryInterrupted([&] { return ::open(path.c_str(), flags, mode); });
    if (fd < 0) throw IoErrorFromErrno(errno);
    return fd;
}

// Reads up to size bytes, retrying an interrupted read; 0 at the end.
std::size_t ReadChecked(int fd, void* buffer, std::size_t size) {
    ssize_t got = RetryInterrupted([&] { return ::read(fd, buffer, size); });
    if (got < 0) throw IoErrorFromErrno(errno);
    return static_cast<std::size_t>(got);
}

// An interrupted close is not retried: Linux has released the descriptor by
// then, and closing the number again could close a file opened meanwhile.
void CloseChecked(int fd) {
    if (::close(fd) != 0 && errno != EINTR) throw IoErrorFromErrno(errno);
}

// Locks the whole file for writing, without waiting. An open file description
// lock belongs to this open of the file, so that it also keeps out a second
// run inside the same process, and it goes when the descriptor is closed.
void LockForWriting(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (RetryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); }) == 0) return;
    if (errno == EAGAIN || errno == EACCES) throw EInOutError(kSharingViolation);
    throw IoErrorFromErrno(errno);
}

struct stat StatChecked(int fd) {
    struct stat info {};
    if (RetryInterrupted([&] { return ::fstat(fd, &info); }) != 0) throw IoErrorFromErrno(errno);
    return info;
}

TFileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

} // namespace

void TTextFileWriter::Open(const std::string& path) {
    // Without O_NONBLOCK a FIFO that nobody reads would hang the open; such a
    // FIFO fails with ENXIO ("File access denied") instead, and a file that
    // opens writes as usual. No O_TRUNC: what the file holds is dropped only
    // once it is locked, so that a writer that finds it in use changes nothing.
    int fd = OpenChecked(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    try {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
            throw IoErrorFromErrno(errno);
        struct stat info = StatChecked(fd);
        // Only a regular file is locked: a device such as /dev/null is shared by
        // every program, and a FIFO keeps nothing to protect.
        if (S_ISREG(info.st_mode)) LockForWriting(fd);
        identity_ = IdentityOf(info);
        regular_ = S_ISREG(info.st_mode);
    } catch (const EInOutError&) {
        ::close(fd);
        throw;
    }
    handle_ = fd;
    failedCode_ = 0;
    buffer_.clear();
    buffer_.reserve(kWriteBufferSize);
}

void TTextFileWriter::Truncate() {
    if (regular_ && RetryInterrupted([&] { return ::ftruncate(Fd(handle_), 0); }) != 0)
        throw IoErrorFromErrno(errno);
}

void TTextFileWriter::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = RetryInterrupted([&] { return ::write(Fd(handle_), data, size); });
        if (written < 0) {
            // What was written stays; nothing after it may follow, or the
            // buffer would be written again from its start.
            failedCode_ = IoErrorCodeFromErrno(errno);
            buffer_.clear();
            throw EInOutError(failedCode_);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TTextFileWriter::CloseHandleChecked() {
    int fd = Fd(handle_);
    handle_ = kNoHandle;
    // close() may report a delayed write error (NFS, quota).
    CloseChecked(fd);
}

void TTextFileWriter::CloseHandleQuietly() noexcept {
    ::close(Fd(handle_));
    handle_ = kNoHandle;
}

TInputFile::TInputFile(const std::string& path) {
    // Opened without blocking, so that a FIFO without a writer cannot hang the
    // run; only a regular file is accepted.
    int fd = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    int statResult = RetryInterrupted([&] { return ::fstat(fd, &info); });
    int statErrno = errno;
    if (statResult != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (statResult != 0) throw IoErrorFromErrno(statErrno);
        throw EInOutError(kAccessDenied);
    }
    handle_ = fd;
    identity_ = IdentityOf(info);
    opened_ = {info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

TInputFile::TVersion TInputFile::CurrentVersion() const {
    struct stat info = StatChecked(Fd(handle_));
    return {info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

TInputFile::~TInputFile() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

std::size_t TInputFile::Read(unsigned char* buffer, std::size_t size) {
    std::size_t got = ReadChecked(Fd(handle_), buffer, size);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t TInputFile::ReadAt(unsigned char* buffer, std::size_t size, std::int64_t offset) {
    ssize_t got = RetryInterrupted([&] { return ::pread(Fd(handle_), buffer, size, offset); });
    if (got < 0) throw IoErrorFromErrno(errno);
    return static_cast<std::size_t>(got);
}

TSpareDescriptor::TSpareDescriptor()
    : handle_(RetryInterrupted([] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); })) {}

TSpareDescriptor::~TSpareDescriptor() {
    Release();
}

bool TSpareDescriptor::Release() noexcept {
    if (handle_ < 0) return false;
    ::close(Fd(handle_));
    handle_ = -1;
    return true;
}

void TInputFile::Close() {
    int fd = Fd(handle_);
    handle_ = -1;
    CloseChecked(fd);
}

const std::size_t kLongestPathBytes = PATH_MAX;

std::string ReadFirstLine(const std::string& path, std::size_t mostBytes) {
    int fd = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    std::string line;
    try {
        line = FirstLineOf(
            [&](char* buffer, std::size_t size) { return ReadChecked(fd, buffer, size); },
            mostBytes);
    } catch (const EInOutError&) {
        ::close(fd);
        throw;
    }
    CloseChecked(fd);
    return line;
}

namespace {

// The identity of what a name leads to (through links), when its type is this
// one (S_IFREG, S_IFDIR).
std::optional<TFileIdentity> IdentityOfPath(const std::string& path, mode_t type) {
    struct stat info {};
    if (RetryInterrupted([&] { return ::stat(path.c_str(), &info); }) != 0 ||
        (info.st_mode & S_IFMT) != type)
        return std::nullopt;
    return IdentityOf(info);
}

} // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& path) {
    return IdentityOfPath(path, S_IFREG);
}

std::optional<TFileIdentity> FolderIdentity(const std::string& path) {
    return IdentityOfPath(path, S_IFDIR);
}

void ChangeWorkingDirectory(const std::string& path) {
    if (RetryInterrupted([&] { return ::chdir(path.c_str()); }) != 0) throw IoErrorFromErrno(errno);
}

std::optional<TFileIdentity> OpenFileIdentity(std::intptr_t handle) {
    struct stat info {};
    if (::fstat(Fd(handle), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return IdentityOf(info);
}

} // namespace kolbrant
