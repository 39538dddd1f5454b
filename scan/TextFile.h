#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kolbrant {

// Which file a name or descriptor leads to, whatever the path.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// A text file open for writing through a small buffer. Every open, write and
// close is checked and raises EInOutError. A regular file is locked against
// other writers (an open file description lock) from Open until it is closed.
// After a failed write nothing more is written, so that the file holds exactly
// the bytes that reached it before the failure and never a block twice. The
// destructor closes a file still open, flushing what it can (unless a write
// failed) and swallowing errors, so that a run that failed leaves what it had
// written on disk.
class TTextFileWriter {
public:
    TTextFileWriter() = default;
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;
    ~TTextFileWriter();

    // Opens the file (a name relative to the working directory or an absolute
    // path, as raw bytes) for writing without changing what it holds; creates
    // it when missing. Raises the sharing violation, code 32, when another
    // writer holds the file's lock.
    void Open(const std::string& path);

    // Empties the open file. Only a regular file has content to drop; a device
    // or FIFO is written as it is.
    void Truncate();

    // Open, then Truncate: the file is emptied only once it is locked.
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

    // The open file's identity, and whether it is a regular file.
    const TFileIdentity& Identity() const { return identity_; }
    bool IsRegularFile() const { return regular_; }

    // Whether the open file is the file with this identity.
    bool IsFile(const TFileIdentity& identity) const { return IsOpen() && identity == identity_; }

private:
    void WriteThrough(std::string_view bytes);
    void Flush();
    void WriteAll(const char* data, std::size_t size);

    int fd_ = -1;
    TFileIdentity identity_;
    bool regular_ = false;
    int failedCode_ = 0; // the code of a failed write; nothing is written after it
    std::string buffer_;
};

// Opens a file with these open(2) flags, retrying an interrupted open;
// raises EInOutError when it fails.
int OpenChecked(const std::string& path, int flags, mode_t mode = 0);

// Reads up to size bytes, retrying an interrupted read; returns 0 at the end
// of the file. Raises EInOutError when the read fails.
std::size_t ReadChecked(int fd, void* buffer, std::size_t size);

// Closes a descriptor and raises EInOutError when close reports an error. An
// interrupted close is not retried: Linux has released the descriptor by then,
// and closing the number again could close a file opened meanwhile.
void CloseChecked(int fd);

// The first line of a text file: its bytes up to the first CR, LF or 0x1A,
// or to the end of the file. Raises EInOutError when the file cannot be
// opened or read.
std::string ReadFirstLine(const std::string& path);

// Whether a regular file (or a link to one) of this name exists.
bool FileExists(const std::string& path);

} // namespace kolbrant
