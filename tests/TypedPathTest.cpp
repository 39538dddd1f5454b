// What a path typed or pasted after Ctrl+L means.

#include "TypedPath.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace kolbrant {
namespace {

TEST(TypedFolderPath, TakesThePathsUsersPaste) {
    test::TTempDir base;
    const std::string shown = base / "shown", home = base / "home";
    // The shown folder holds file.c, so typing that file's path, whole or relative, yields the
    // folder.
    ASSERT_EQ(::mkdir(shown.c_str(), 0755), 0);
    test::WriteFile(shown + "/file.c", "");
    // HOME is changed for the whole process, so its value is kept and set back after the cases.
    const char* savedHome = std::getenv("HOME");
    std::string previousHome = savedHome ? savedHome : "";
    ::setenv("HOME", home.c_str(), 1);

    // Outer whitespace and one pair of quotes are removed. "~" and "~/" expand from HOME, while
    // "~user" stays a relative name. File URIs are percent-decoded, with either case of scheme and
    // a "localhost" host; a '%' without hex digits stays. Relative paths join the shown folder
    // unnormalised.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/abs/folder", "/abs/folder"},
        {"  /abs/folder \n", "/abs/folder"},
        {"\"/abs/a folder\"", "/abs/a folder"},
        {" \"/abs/folder\"\r\n", "/abs/folder"},
        {"~", home},
        {"~/sub", home + "/sub"},
        {"~user", shown + "/~user"},
        {"file:///abs/a%20b%C3%A1", "/abs/a b\xC3\xA1"},
        {"FILE://localhost/abs/x", "/abs/x"},
        {"file:///abs/100%", "/abs/100%"},
        {"sub", shown + "/sub"},
        {"../other", shown + "/../other"},
        {shown + "/file.c", shown},
        {"file.c", shown},
        {"", ""},
        {" \n", ""},
        {"\"\"", ""},
    };
    for (const auto& [typed, path] : cases)
        EXPECT_EQ(TypedFolderPath(typed, shown), path) << "typed: " << typed;
    ::setenv("HOME", previousHome.c_str(), 1);
}

} // namespace
} // namespace kolbrant
