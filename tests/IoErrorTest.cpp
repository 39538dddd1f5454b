// The one error type of failed file operations: the table's messages, the
// codes of each platform, the full-stop rule of the error box.

#include "IoError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

namespace kolbrant {
namespace {

#ifdef _WIN32
// Windows' codes are the table's as they are; only a full disk is renamed.
TEST(IoError, KeepsWindowsCodesButForAFullDisk) {
    // Each pair is a Windows code and the message it must give. A sharing violation keeps its own
    // number in "I/O error 32", while both disk-full codes give one message.
    const std::vector<std::pair<unsigned long, std::string>> cases = {
        {ERROR_FILE_NOT_FOUND, "File not found"},
        {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_ACCESS_DENIED, "File access denied"},
        {ERROR_SHARING_VIOLATION, "I/O error 32"},
        {ERROR_HANDLE_DISK_FULL, "Disk full"},
        {ERROR_DISK_FULL, "Disk full"},
        {ERROR_INVALID_NAME, "I/O error 123"},
    };
    // Streaming the code after a failed EXPECT names which case broke.
    for (const auto& [code, message] : cases)
        EXPECT_EQ(IoErrorFromWin32(code).what(), message) << code;
    // A full disk takes the table's code 101, not the Windows number, so callers see one code on
    // every platform.
    EXPECT_EQ(IoErrorFromWin32(ERROR_DISK_FULL).Code(), 101);
}
#else
TEST(IoError, MapsErrnoToTheTableAndNothingElseOntoIt) {
    // Several errno values fold into one table message. EIO has no entry of its own and keeps a
    // numbered message instead.
    const std::vector<std::pair<int, std::string>> cases = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"},
        {ELOOP, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {ENXIO, "File access denied"},
        {EISDIR, "File access denied"},
        {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},
        {EIO, "I/O error 1005"},
    };
    for (const auto& [errnoValue, message] : cases)
        EXPECT_EQ(IoErrorFromErrno(errnoValue).what(), message) << errnoValue;
}
#endif

// WithFullStop adds a period unless the text already ends in one or in a closing quote. Quoted
// paths are left as given, as the last two cases show.
TEST(IoError, MessagesAndFullStops) {
    EXPECT_EQ(IoErrorMessage(100), "Read beyond end of file");
    EXPECT_EQ(IoErrorMessage(106), "Invalid numeric input");
    EXPECT_EQ(WithFullStop("File not found"), "File not found.");
    EXPECT_EQ(WithFullStop("I/O error 32"), "I/O error 32.");
    EXPECT_EQ(WithFullStop("Error setting path: \"/x\""), "Error setting path: \"/x\"");
    EXPECT_EQ(WithFullStop("Done."), "Done.");
}

} // namespace
} // namespace kolbrant
