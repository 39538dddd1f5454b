#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolbrant {

// Which file a name or handle leads to, whatever the path: the device and
// inode number on POSIX, the volume serial number and file index on Windows.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Paths are byte strings: raw bytes on POSIX, UTF-8 on Windows (turned into
// UTF-16 for every call of the system).

// A text file open for writing through a small buffer. Every open, write and
// close is checked and raises EInOutError. A regular file is kept from other
// writers from Open until it is closed: by an open file description lock on
// POSIX, by its share mode (others may read only) on Windows. After a failed
// write nothing more is written, so that the file holds exactly the bytes that
// reached it before the failure and never a block twice. The destructor
// closes a file still open, flushing what it can (unless a write failed) and
// swallowing errors, so that a run that failed leaves what it had written on
// disk.
class TTextFileWriter {
public:
    TTextFileWriter() = default;
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;
    ~TTextFileWriter();

    // Opens the file (a name relative to the working directory or an absolute
    // path) for writing without changing what it holds; creates it when
    // missing. Raises the sharing violation, code 32, when another writer
    // holds the file.
    void Open(const std::string& path);

    // Empties the open file. Only a regular file has content to drop; a device
    // or FIFO is written as it is.
    void Truncate();

    // Open, then Truncate: the file is emptied only once it is held.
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

    bool IsOpen() const { return handle_ != kNoHandle; }

    // The open file's identity (where the platform gives one for the check
    // below), and whether it is a regular (disk) file.
    const TFileIdentity& Identity() const { return identity_; }
    bool IsRegularFile() const { return regular_; }

    // Whether the open file is the file with this identity.
    bool IsFile(const TFileIdentity& identity) const {
        return IsOpen() && regular_ && identity == identity_;
    }

private:
    // A descriptor on POSIX, a HANDLE on Windows; -1 (INVALID_HANDLE_VALUE
    // there) while no file is open.
    static constexpr std::intptr_t kNoHandle = -1;

    void WriteThrough(std::string_view bytes);
    void Flush();
    void WriteAll(const char* data, std::size_t size);
    void CloseHandleChecked();
    void CloseHandleQuietly() noexcept;

    std::intptr_t handle_ = kNoHandle;
    TFileIdentity identity_;
    bool regular_ = false;
    int failedCode_ = 0; // the code of a failed write; nothing is written after it
    std::string buffer_;
};

// One input file of a run, open read-only while it is scanned and shared with
// readers only. Only a regular (disk) file is accepted: anything else (a FIFO,
// a device such as CON or NUL, a pipe) fails with "File access denied" at once,
// never hangs. Every call raises EInOutError when it fails; the destructor
// closes a file still open.
class TInputFile {
public:
    explicit TInputFile(const std::string& path);
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    // Reads up to size bytes; returns 0 at the end of the file.
    std::size_t Read(unsigned char* buffer, std::size_t size);

    // Reads up to size bytes from this offset; returns 0 at the end of the
    // file. Threads may read one file at different offsets at once. Windows
    // moves the position Read reads from, POSIX does not: a file read with
    // ReadAt is read with ReadAt alone from then on.
    std::size_t ReadAt(unsigned char* buffer, std::size_t size, std::int64_t offset);

    // The file's size when it was opened.
    std::int64_t Size() const { return opened_.Size; }

    // Raises the sharing violation (code 32) when the file's size, its last
    // write time or (POSIX) its change time is no longer what it was when the
    // file was opened: another program wrote it meanwhile, and what was read
    // before and after need not be of one version. Raises the EInOutError of
    // a failed look too.
    void CheckUnchanged() const;

    // Whether a read that returned fewer bytes than asked for ended the file,
    // so that the read that would return 0 can be spared. Only a file with a
    // size on record counts: some (those of /proc) show size 0 yet hold text.
    bool EndedBy(std::size_t got, std::size_t asked) const {
        return EndedAt(position_, got, asked);
    }

    // The same for a read (ReadAt) that ended at this offset.
    bool EndedAt(std::int64_t end, std::size_t got, std::size_t asked) const {
        return got < asked && opened_.Size > 0 && end >= opened_.Size;
    }

    // The file's identity, where the run needs it to tell a report among its
    // inputs (POSIX); on Windows the share modes refuse a report open for
    // writing by themselves, and there is none.
    const std::optional<TFileIdentity>& Identity() const { return identity_; }

    void Close();

private:
    // What tells a file written over from the one opened: its size, last
    // write time and change time (0 where there is none), as the system
    // gives them.
    struct TVersion {
        std::int64_t Size = 0;
        std::int64_t WriteTime = 0;
        std::int64_t ChangeTime = 0;
        bool operator==(const TVersion&) const = default;
    };

    TVersion CurrentVersion() const;

    std::intptr_t handle_ = -1;
    std::int64_t position_ = 0;
    std::optional<TFileIdentity> identity_;
    TVersion opened_;
};

// A descriptor held back while files are read ahead of a scan, to be given
// up for the file the scan is about to read when no other is left (POSIX,
// RLIMIT_NOFILE). On Windows, whose handles a run does not run out of, it
// holds nothing.
class TSpareDescriptor {
public:
    TSpareDescriptor(); // holds one, when the system gives one
    TSpareDescriptor(const TSpareDescriptor&) = delete;
    TSpareDescriptor& operator=(const TSpareDescriptor&) = delete;
    ~TSpareDescriptor();

    // Closes the descriptor; returns whether one was held.
    bool Release() noexcept;

private:
    std::intptr_t handle_ = -1;
};

// The first line of a text file: its bytes up to the first CR, LF or 0x1A,
// or to the end of the file, but no more than mostBytes of them: reading
// stops there, however long the line. Raises EInOutError when the file
// cannot be opened or read.
std::string ReadFirstLine(const std::string& path, std::size_t mostBytes = SIZE_MAX);

// The most bytes a path the system takes can hold: PATH_MAX on POSIX; on
// Windows the long form's 32,767 UTF-16 units, each as up to three bytes.
extern const std::size_t kLongestPathBytes;

// Whether a regular file (or a link to one) of this name exists.
bool FileExists(const std::string& path);

// The identity of the regular file a name leads to (through links), or none
// when it names none or cannot be examined.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& path);

// The identity of the folder a name leads to (through links), or none when it
// names none or cannot be examined.
std::optional<TFileIdentity> FolderIdentity(const std::string& path);

// The identity of an open regular (disk) file, given by its descriptor on
// POSIX or its HANDLE on Windows; nothing for anything else (a terminal, a
// pipe, a device).
std::optional<TFileIdentity> OpenFileIdentity(std::intptr_t handle);

// Makes a folder the process's working directory. Raises EInOutError.
void ChangeWorkingDirectory(const std::string& path);

} // namespace kolbrant
