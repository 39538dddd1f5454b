/*
 * Shared file helpers for the tests. Paths travel as UTF-8 strings and pass through u8string into
 * std::filesystem paths and back, so a test names files the same way on each platform. Files are
 * written and read whole, as raw bytes.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kolbrant::test {

namespace {

// A path as the standard library takes it: the raw bytes on POSIX, UTF-8
// turned into UTF-16 on Windows.
std::filesystem::path FileSystemPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The reverse of FileSystemPath: the path's UTF-8 form as a plain string.
std::string TextOf(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

// The old directory is recorded before the switch, so the destructor can return to it; a failed
// switch throws std::filesystem's error.
TWorkingDirectory::TWorkingDirectory(const std::string& path)
    : previous_(TextOf(std::filesystem::current_path())) {
    std::filesystem::current_path(FileSystemPath(path));
}

TWorkingDirectory::~TWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(FileSystemPath(previous_), ignored);
}

// The file is truncated first, so it holds exactly these bytes; a failed open or write throws.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(FileSystemPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace kolbrant::test
