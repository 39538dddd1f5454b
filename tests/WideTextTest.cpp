#include "WideText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace kolbrant {
namespace {

// The form of a path each file call takes: as given while it is short, else
// whole and in the extended form, which no "/", "." or ".." may stay in.
TEST(SystemPath, ExtendedFormOnlyPastTheLimit) {
    const std::string name(100, 'n');
    const std::string deep = "C:\\" + name + "\\" + name + "\\" + name; // 305 characters
    const struct {
        std::string Path;
        std::wstring Expected;
    } cases[] = {
        {"C:\\short\\a.c", L"C:\\short\\a.c"},
        {"NUL", L"NUL"},
        {"", L""},
        {deep, L"\\\\?\\" + WideFromUtf8(deep)},
        {"C:/" + name + "/x/../" + name + "/./" + name, L"\\\\?\\" + WideFromUtf8(deep)},
        {"\\\\server\\share\\" + name + "\\" + name + "\\" + name,
         L"\\\\?\\UNC\\server\\share\\" + WideFromUtf8(name + "\\" + name + "\\" + name)},
        {"\\\\?\\C:\\" + name + "/.", L"\\\\?\\C:\\" + WideFromUtf8(name) + L"/."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemPath(c.Path), c.Expected) << c.Path;
}

TEST(SystemPath, ARelativePathIsLongAsTheWorkingDirectoryMakesIt) {
    test::TTempDir dir;
    test::TWorkingDirectory cwd(dir.Path());
    EXPECT_EQ(SystemPath("a.c"), L"a.c");
    const std::string name(120, 'r');
    std::string relative = name + "\\" + name + "\\a.c";
    EXPECT_EQ(SystemPath(relative), L"\\\\?\\" + WideFromUtf8(dir / relative));
}

} // namespace
} // namespace kolbrant
