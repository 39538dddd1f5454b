/*
 * Holds the platform-independent half of the writer and input file: buffering, flushing, closing,
 * the version check and first-line scanning. Write fills buffer_, and WriteThrough flushes before
 * writing past it, while failedCode_ makes every later Flush fail alike.
 */
#include "TextFile.h"

#include "IoError.h"
#include "TextFileDetail.h"

#include <algorithm>

namespace kolbrant {

// The buffer's part of the writer; the platform files open, write and close.

TTextFileWriter::~TTextFileWriter() {
    if (!IsOpen()) return;
    try {
        // Flushing only when no write failed avoids a second throw; any flush error is dropped so
        // the handle still gets closed.
        if (failedCode_ == 0) Flush();
    } catch (const EInOutError&) {
    }
    CloseHandleQuietly();
}

void TTextFileWriter::Create(const std::string& path) {
    Open(path);
    Truncate();
}

void TTextFileWriter::WriteThrough(std::string_view bytes) {
    Flush();
    // The buffer is empty after Flush, so a chunk at least its capacity (64 KiB reserved) goes
    // straight to the file rather than being copied.
    if (bytes.size() >= buffer_.capacity())
        WriteAll(bytes.data(), bytes.size());
    else
        buffer_.append(bytes);
}

void TTextFileWriter::Flush() {
    // A writer whose write failed writes nothing more and fails again alike.
    if (failedCode_ != 0) throw EInOutError(failedCode_);
    WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void TTextFileWriter::Close() {
    if (!IsOpen()) return;
    try {
        Flush();
    } catch (const EInOutError&) {
        // The handle is closed even when flushing fails, and the flush error is the one raised.
        CloseHandleQuietly();
        throw;
    }
    CloseHandleChecked();
}

void TInputFile::CheckUnchanged() const {
    if (CurrentVersion() == opened_) return;
    EInOutError error(kSharingViolation);
    error.AddDetail("Soubor se během čtení změnil.");
    throw error;
}

std::string FirstLineOf(const std::function<std::size_t(char*, std::size_t)>& read,
                        std::size_t mostBytes) {
    std::string line;
    char buffer[4096];
    while (line.size() < mostBytes) {
        // Each read asks for no more than is still allowed, so the line never exceeds mostBytes;
        // with mostBytes 10 and "abc\ndef" it yields "abc".
        std::size_t got = read(buffer, std::min(sizeof buffer, mostBytes - line.size()));
        std::string_view chunk(buffer, got);
        std::size_t end = chunk.find_first_of(std::string_view("\r\n\x1A", 3));
        line.append(chunk.substr(0, end));
        // A read of 0 bytes ends the file.
        if (got == 0 || end != std::string_view::npos) break;
    }
    return line;
}

bool FileExists(const std::string& path) {
    return RegularFileIdentity(path).has_value();
}

} // namespace kolbrant
