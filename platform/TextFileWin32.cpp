#include "TextFile.h"

#include "IoError.h"
#include "TextFileDetail.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>

namespace kolbrant {

namespace {

constexpr std::size_t kWriteBufferSize = 64 * 1024;
// The largest single ReadFile or WriteFile; their sizes are 32-bit.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Opens a file with these access rights, share mode and disposition. The
// share modes are those of the classic run-time's files: a file being read
// may be read by others, a file being written may be read but not written.
HANDLE OpenChecked(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw IoErrorFromWin32(::GetLastError());
    return handle;
}

// Only disk files are read or kept: a console (CON), the null device (NUL),
// a pipe or a serial port is refused with "File access denied", before a read
// could wait for input that never comes.
bool IsDiskFile(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

HANDLE OpenForReading(const std::string& path) {
    HANDLE handle = OpenChecked(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!IsDiskFile(handle)) {
        ::CloseHandle(handle);
        throw EInOutError(kAccessDenied);
    }
    return handle;
}

std::size_t ReadChecked(HANDLE handle, void* buffer, std::size_t size) {
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                    nullptr))
        throw IoErrorFromWin32(::GetLastError());
    return got;
}

void CloseChecked(HANDLE handle) {
    if (!::CloseHandle(handle)) throw IoErrorFromWin32(::GetLastError());
}

} // namespace

std::optional<TFileIdentity> IdentityOfHandle(void* handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                             info.nFileIndexLow};
}

void TTextFileWriter::Open(const std::string& path) {
    // OPEN_ALWAYS, not CREATE_ALWAYS: what the file holds is dropped only once
    // this open holds it, so that a writer that finds it in use changes nothing.
    HANDLE handle = OpenChecked(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
    // Only disk files are reports; NUL and the like are written as they are.
    regular_ = IsDiskFile(handle);
    identity_ = regular_ ? IdentityOfHandle(handle).value_or(TFileIdentity{}) : TFileIdentity{};
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    failedCode_ = 0;
    buffer_.clear();
    buffer_.reserve(kWriteBufferSize);
}

void TTextFileWriter::Truncate() {
    if (regular_ && !::SetEndOfFile(Handle(handle_))) throw IoErrorFromWin32(::GetLastError());
}

void TTextFileWriter::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(Handle(handle_), data, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                         &written, nullptr)) {
            // What was written stays; nothing after it may follow, or the
            // buffer would be written again from its start.
            failedCode_ = IoErrorCodeFromWin32(::GetLastError());
            buffer_.clear();
            throw EInOutError(failedCode_);
        }
        data += written;
        size -= written;
    }
}

void TTextFileWriter::CloseHandleChecked() {
    HANDLE handle = Handle(handle_);
    handle_ = kNoHandle;
    CloseChecked(handle);
}

void TTextFileWriter::CloseHandleQuietly() noexcept {
    ::CloseHandle(Handle(handle_));
    handle_ = kNoHandle;
}

namespace {

std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow);
}

std::int64_t TimeOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

} // namespace

TInputFile::TInputFile(const std::string& path) {
    HANDLE handle = OpenForReading(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        throw IoErrorFromWin32(error);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    opened_ = {SizeOf(info), TimeOf(info.ftLastWriteTime), 0};
}

// The share mode keeps other writers out while the file is open: the same
// look as on POSIX, for what passes it all the same.
TInputFile::TVersion TInputFile::CurrentVersion() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(handle_), &info))
        throw IoErrorFromWin32(::GetLastError());
    return {SizeOf(info), TimeOf(info.ftLastWriteTime), 0};
}

TInputFile::~TInputFile() {
    if (handle_ != -1) ::CloseHandle(Handle(handle_));
}

std::size_t TInputFile::Read(unsigned char* buffer, std::size_t size) {
    std::size_t got = ReadChecked(Handle(handle_), buffer, size);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t TInputFile::ReadAt(unsigned char* buffer, std::size_t size, std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (!::ReadFile(Handle(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                    &at)) {
        DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0; // an offset at or past the end
        throw IoErrorFromWin32(error);
    }
    return got;
}

TSpareDescriptor::TSpareDescriptor() = default;

TSpareDescriptor::~TSpareDescriptor() = default;

bool TSpareDescriptor::Release() noexcept {
    return false;
}

void TInputFile::Close() {
    HANDLE handle = Handle(handle_);
    handle_ = -1;
    CloseChecked(handle);
}

const std::size_t kLongestPathBytes = 32767 * 3;

std::string ReadFirstLine(const std::string& path, std::size_t mostBytes) {
    HANDLE handle = OpenForReading(path);
    std::string line;
    try {
        line = FirstLineOf(
            [&](char* buffer, std::size_t size) { return ReadChecked(handle, buffer, size); },
            mostBytes);
    } catch (const EInOutError&) {
        ::CloseHandle(handle);
        throw;
    }
    CloseChecked(handle);
    return line;
}

namespace {

// The identity of what a name leads to when it is a folder (wanted true) or a
// disk file. Opened, not asked for attributes: a link's attributes are its
// own, and its target decides, as on POSIX. Backup semantics open a folder
// too, and ask for no privilege when no access is asked for.
std::optional<TFileIdentity> IdentityOfPath(const std::string& path, bool folderWanted) {
    HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = ::GetFileInformationByHandle(handle, &info);
    bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    bool wanted = known && (folderWanted ? folder : !folder && IsDiskFile(handle));
    std::optional<TFileIdentity> identity = wanted ? IdentityOfHandle(handle) : std::nullopt;
    ::CloseHandle(handle);
    return identity;
}

} // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& path) {
    return IdentityOfPath(path, false);
}

std::optional<TFileIdentity> FolderIdentity(const std::string& path) {
    return IdentityOfPath(path, true);
}

void ChangeWorkingDirectory(const std::string& path) {
    if (!::SetCurrentDirectoryW(WideFromUtf8(path).c_str()))
        throw IoErrorFromWin32(::GetLastError());
}

std::optional<TFileIdentity> OpenFileIdentity(std::intptr_t handle) {
    auto file = reinterpret_cast<HANDLE>(handle);
    if (file == INVALID_HANDLE_VALUE || !file || !IsDiskFile(file)) return std::nullopt;
    return IdentityOfHandle(file);
}

} // namespace kolbrant
