#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kolbrant {

// A text file open for writing through a small buffer. Every create, write
// and close is checked and raises EInOutError. The destructor closes a file
// still open, flushing what it can and swallowing errors, so that a run that
// failed leaves what it had written on disk.
class TTextFileWriter {
public:
    TTextFileWriter() = default;
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;
    ~TTextFileWriter();

    // Creates or truncates the file (a name relative to the working directory
    // or an absolute path, as raw bytes).
    void Create(const std::string& path);

    // Appends bytes; they reach the file when the buffer fills or at Close.
    void Write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() <= buffer_.capacity())
            buffer_.append(bytes);
        else
            WriteThrough(bytes);
    }

    // Flushes and closes; raises the first error of either.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }

    // Whether the open file is the file with this device and inode.
    bool IsFile(dev_t device, ino_t inode) const {
        return IsOpen() && device == device_ && inode == inode_;
    }

private:
    void WriteThrough(std::string_view bytes);
    void Flush();

    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string buffer_;
};

// Opens a file with these open(2) flags, raising EInOutError when it fails.
int OpenChecked(const std::string& path, int flags, mode_t mode = 0);

// Reads up to size bytes, retrying an interrupted read; returns 0 at the end
// of the file. Raises EInOutError when the read fails.
std::size_t ReadChecked(int fd, void* buffer, std::size_t size);

// The first line of a text file: its bytes up to the first CR, LF or 0x1A,
// or to the end of the file. Raises EInOutError when the file cannot be
// opened or read.
std::string ReadFirstLine(const std::string& path);

// Whether a regular file (or a link to one) of this name exists.
bool FileExists(const std::string& path);

} // namespace kolbrant
