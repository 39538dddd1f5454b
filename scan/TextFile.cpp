/*
 * Implements the buffered text writer and the checked open, read and first-line helpers over POSIX
 * descriptors, each failure raised as EInOutError built from errno. Write appends to a buffer of
 * fixed capacity, and WriteThrough flushes it before taking bytes that do not fit. Close and the
 * destructor flush the buffer before the descriptor is closed.
 */
#include "TextFile.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolbrant {

namespace {

// The buffer's capacity; a piece of this size or more bypasses the buffer.
constexpr std::size_t kWriteBufferSize = 64 * 1024;

// Loops because write may take only part of the bytes; EINTR is retried, any other failure raises.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

TTextFileWriter::~TTextFileWriter() {
    if (!IsOpen()) return;
    // A flush error is dropped so the descriptor is still closed and the destructor never throws.
    try {
        Flush();
    } catch (const EInOutError&) {
    }
    ::close(fd_);
}

int OpenChecked(const std::string& path, int flags, mode_t mode) {
    int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0) throw IoErrorFromErrno(errno);
    return fd;
}

std::size_t ReadChecked(int fd, void* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw IoErrorFromErrno(errno);
    }
}

void TTextFileWriter::Create(const std::string& path) {
    // Without O_NONBLOCK a FIFO that nobody reads would hang the open; such a
    // FIFO fails with ENXIO ("File access denied") instead, and a file that
    // opens writes as usual.
    int fd =
        OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(fd);
        throw IoErrorFromErrno(error);
    }
    fd_ = fd;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    buffer_.clear();
    buffer_.reserve(kWriteBufferSize);
}

// Flushing first keeps the order: with 60 KiB buffered and 10 KiB arriving, the 60 KiB are
// written, then the 10 KiB buffered.
void TTextFileWriter::WriteThrough(std::string_view bytes) {
    Flush();
    if (bytes.size() >= kWriteBufferSize)
        WriteAll(fd_, bytes.data(), bytes.size());
    else
        buffer_.append(bytes);
}

void TTextFileWriter::Flush() {
    WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

void TTextFileWriter::Close() {
    if (!IsOpen()) return;
    int fd = fd_;
    try {
        Flush();
    } catch (const EInOutError&) {
        // Marked closed before rethrowing, so a later Close or the destructor never closes the
        // number twice.
        fd_ = -1;
        ::close(fd);
        throw;
    }
    fd_ = -1;
    // close() may report a delayed write error (NFS, quota); its fd is gone either way.
    if (::close(fd) != 0 && errno != EINTR) throw IoErrorFromErrno(errno);
}

std::string ReadFirstLine(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO.
    int fd = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    std::string line;
    char buffer[4096];
    try {
        for (;;) {
            std::size_t got = ReadChecked(fd, buffer, sizeof buffer);
            std::string_view chunk(buffer, got);
            std::size_t end = chunk.find_first_of(std::string_view("\r\n\x1A", 3));
            line.append(chunk.substr(0, end));
            // A line longer than the buffer is gathered across reads until a terminator or end of
            // file.
            if (got == 0 || end != std::string_view::npos) break;
        }
    } catch (const EInOutError&) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return line;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts; a directory or missing name gives
    // false.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace kolbrant
