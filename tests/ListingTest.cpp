#include "FolderListing.h"
#include "IoError.h"
#include "TestFiles.h"
#ifdef _WIN32
#include "WideText.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolbrant {
namespace {

using test::TTempDir;
using test::WriteFile;

#ifdef _WIN32
// Explorer's view: files only, hidden and system files left out, in
// StrCmpLogicalW's order; names are UTF-8 and paths joined with "\".
TEST(FolderListing, ListsVisibleFilesInExplorersOrder) {
    TTempDir dir;
    for (const char* name : {"b", "a10", "A2", "a1", "\xC4\x8D.txt", "hidden", "system"})
        WriteFile(dir / name, "");
    ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(dir / "sub").c_str(), nullptr));
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(dir / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(dir / "system").c_str(), FILE_ATTRIBUTE_SYSTEM));

    EXPECT_EQ(ListFolderFiles(dir.Path()),
              (std::vector<std::string>{dir / "a1", dir / "A2", dir / "a10", dir / "b",
                                        dir / "\xC4\x8D.txt"}));
    EXPECT_EQ(ListFolderNames(dir.Path(), TEntryKind::Folders), std::vector<std::string>{"sub"});
    EXPECT_EQ(ListFolderFiles(dir.Path() + "\\"), ListFolderFiles(dir.Path()));
    EXPECT_EQ(NormalFolderPath(dir.Path() + "/sub/..\\."), dir.Path());
    EXPECT_EQ(NormalFolderPath(dir / "b"), std::nullopt);
}

// A folder whose path is longer than MAX_PATH is listed, found by a walk and
// folded as any other; the paths given carry no "\\?\" of their own.
TEST(FolderListing, ListsAFolderPastMaxPath) {
    TTempDir dir;
    std::string deep = test::DeepFolderWithFile(dir.Path(), 300, "a.c", "{(}");
    EXPECT_EQ(ListFolderFiles(deep), std::vector<std::string>{deep + "\\a.c"});
    EXPECT_EQ(ListFolderTreeFiles(dir.Path()).Paths, std::vector<std::string>{deep + "\\a.c"});
    std::size_t last = deep.rfind('\\');
    EXPECT_EQ(NormalFolderPath(deep + "\\..\\" + deep.substr(last + 1) + "\\."), deep);
}
#else
TEST(FolderListing, ListsVisibleRegularFilesAndLinksToThem) {
    TTempDir dir;
    WriteFile(dir / "plain", "");
    WriteFile(dir / ".hidden", "");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / ".hiddendir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("plain", (dir / "link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    WriteFile(dir / "raw\xFF", "");

    EXPECT_EQ(ListFolderFiles(dir.Path()),
              (std::vector<std::string>{dir / "link-to-file", dir / "plain", dir / "raw\xFF"}));
    EXPECT_EQ(ListFolderNames(dir.Path(), TEntryKind::Folders),
              (std::vector<std::string>{"link-to-folder", "sub"}));
    EXPECT_EQ(ListFolderFiles(dir.Path() + "/"), ListFolderFiles(dir.Path()));

    // The inode numbers come with the paths: a link's are its target's.
    TFolderFiles files = ListFolderFilesAndInodes(dir.Path());
    EXPECT_EQ(files.Paths, ListFolderFiles(dir.Path()));
    std::vector<ino_t> inodes;
    for (const std::string& path : files.Paths) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        inodes.push_back(info.st_ino);
    }
    EXPECT_EQ(files.Inodes, inodes);
}

// A link whose target cannot be examined for a reason other than its absence
// is listed, so that reading it fails with its own message; dangling links
// and loops are not.
TEST(FolderListing, ListsLinksWhoseTargetCannotBeExamined) {
    TTempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "closed").c_str(), 0700), 0);
    WriteFile(dir / "closed/secret", "");
    ASSERT_EQ(::symlink("closed/secret", (dir / "hidden-target").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("plain/x", (dir / "through-a-file").c_str()), 0);
    WriteFile(dir / "plain", "");
    // Run as a user without access to "closed" (root reads everything).
    int listed = test::RunUnprivileged(dir.Path(), [] {
        std::vector<std::string> names = ListFolderNames(".", TEntryKind::Files);
        return names == std::vector<std::string>{"hidden-target", "plain"} ? 0 : 1;
    });
    EXPECT_EQ(listed, 0);
}

#endif

TEST(FolderListing, MissingFolderIsAnIoError) {
    TTempDir dir;
#ifdef _WIN32
    const int missingFolder = 3; // ERROR_PATH_NOT_FOUND
#else
    const int missingFolder = 2; // ENOENT
#endif
    try {
        ListFolderFiles(dir / "missing");
        FAIL() << "a missing folder was listed";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), missingFolder);
    }
}

// What a file manager shows, in any locale: case-insensitive, numbers by value.
TEST(FolderListing, SortsLikeAFileManager) {
    std::vector<std::string> names = {"b", "a10", "A2", "a2", "a1", "B1", "a02"};
    SortLikeFileManager(names);
#ifndef _WIN32
    SCOPED_TRACE(std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "no LC_ALL");
#endif
    EXPECT_EQ(names[0], "a1");
    // "A2", "a2" and "a02" are alike but for case and zeros; raw bytes order them among
    // themselves only where the locale sees no difference, so just their place is fixed.
    EXPECT_EQ((std::vector<std::string>(names.begin() + 4, names.end())),
              (std::vector<std::string>{"a10", "b", "B1"}));
    std::vector<std::string> again = {"a02", "a2", "A2", "B1", "b", "a10", "a1"};
    SortLikeFileManager(again);
    EXPECT_EQ(again, names) << "the order must be total";
}

#ifndef _WIN32
// One order in every build, with or without the window's libraries: under
// Czech "ch" comes after "h" and accents and case stand below the letters;
// under C, the natural order of the bytes. Run once with each (LC_ALL).
TEST(FolderListing, OneOrderForTheLocale) {
    const char* locale = std::getenv("LC_ALL");
    const std::map<std::string, std::vector<std::string>> expected = {
        {"C", {".c",   "9.c",  "10.c",   "_x.c", "A1.c", "a2.c",  "a10.c", "b.c",
               "B2.c", "c.c",  "ch.c",   "d.c",  "h.c",  "x-1.c", "x1.c",  "Z.c",
               "z.c",  "~y.c", "Ábel.c", "á.c",  "Č.c",  "ř.c",   "ž.c",   "中.c"}},
        {"cs_CZ.UTF-8", {"_x.c",  ".c",     "~y.c",  "9.c",  "10.c", "á.c", "A1.c", "a2.c",
                         "a10.c", "Ábel.c", "b.c",   "B2.c", "c.c",  "Č.c", "d.c",  "h.c",
                         "ch.c",  "ř.c",    "x-1.c", "x1.c", "Z.c",  "z.c", "ž.c",  "中.c"}},
    };
    auto ordered = locale ? expected.find(locale) : expected.end();
    if (ordered == expected.end()) GTEST_SKIP() << "run under LC_ALL=C or cs_CZ.UTF-8";
    TTempDir folder;
    std::vector<std::string> names = ordered->second;
    std::reverse(names.begin(), names.end());
    for (const std::string& name : names)
        WriteFile(folder / name, "");
    std::vector<std::string> listed = ListFolderNames(folder.Path(), TEntryKind::Files);
    std::erase(listed, ".c"); // hidden, as every name starting with "."
    std::vector<std::string> shown = ordered->second;
    std::erase(shown, ".c");
    EXPECT_EQ(listed, shown);
    SortLikeFileManager(names);
    EXPECT_EQ(names, ordered->second);
}
#endif

TEST(FolderListing, NaturalOrderWithoutALocale) {
    const std::vector<std::string> ordered = {"",   "1",   "01a",  "2", "10",        "a",   "A1",
                                              "a2", "a10", "a10b", "B", "z\xC3\xA1", "\xFF"};
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(CompareNaturally(ordered[i], ordered[i + 1]), 0) << ordered[i];
        EXPECT_GT(CompareNaturally(ordered[i + 1], ordered[i]), 0) << ordered[i];
    }
    EXPECT_EQ(CompareNaturally("a01", "a1"), 0);
    EXPECT_EQ(CompareNaturally("Abc", "aBC"), 0);
}

} // namespace
} // namespace kolbrant
