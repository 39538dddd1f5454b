// The folder remembered in conf.ini between two starts of the window.

#include "WindowFixture.h"

namespace kolbrant {
namespace {

// The folder current at the last close is reopened from "conf.ini" in the
// working directory.
class RememberedFolder : public MainWindow {
protected:
    std::string Folder(const std::string& name, int files) {
        std::string path = Desktop() + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
        for (int i = 0; i < files; ++i)
            WriteFile(path + "/f" + std::to_string(i), "");
        return path;
    }

    // Closes the window; whether it went.
    bool CloseWindow() { return Form1->close(); }

    void ExpectShows(const std::string& path, int files) {
        EXPECT_EQ(Form1->ShellTreeView1->Path(), path);
        EXPECT_EQ(Form1->Label5->Caption(), DisplayPath(path));
        EXPECT_EQ(Form1->ShellListView1->Count(), files);
        EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / " + std::to_string(files) + kTen);
        EXPECT_EQ(Form1->Gauge1->MaxValue(), files);
    }
};

TEST_F(RememberedFolder, FirstStartRecordsTheDesktopAtOnce) {
    OpenWindow();
    EXPECT_EQ(ReadFile("conf.ini"), Desktop() + "\r\n");
    ExpectShows(Desktop(), 0);
    EXPECT_TRUE(errors.empty());
}

// A first line longer than any path (a stray binary or minified file) is
// "Error setting path" at once: no more than a path can hold is read of it.
TEST_F(RememberedFolder, AFirstLineLongerThanAnyPathIsRefusedAtOnce) {
    WriteFile("conf.ini", "/" + std::string(3 << 20, 'x') + "\r\n");
    OpenWindow();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Error setting path: \"/xxx", 0), 0u);
    EXPECT_LE(errors[0].size(), kLongestPathBytes + 30) << "the line was read past a path's length";
    ExpectShows(Desktop(), 0);
    // The box shows it in a few hundred letters, the whole in its details.
    EXPECT_LE(ShownInBox(errors[0]).size(), 420u);
}

TEST_F(RememberedFolder, ReopensTheFirstLineAndRewritesOneLineAtClose) {
    std::string folder = Folder("projekt", 2);
    std::string other = Folder("jiny", 1);
    const std::vector<std::string> confs = {
        folder + "\r\n",
        folder + "\r\nsecond line\r\n",
        folder + "\nrest",
        folder + "\x1A"
                 "rest",
        folder,
    };
    for (const std::string& conf : confs) {
        WriteFile("conf.ini", conf);
        OpenWindow();
        ExpectShows(folder, 2);
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
        delete Form1;
        Form1 = nullptr;
    }
    OpenWindow();
    Form1->ShellTreeView1->SetPath(other);
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile("conf.ini"), other + "\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RememberedFolder, UnresolvablePathOpensTheDesktopAndIsReplacedAtClose) {
    WriteFile(Desktop() + "/a.txt", "");
    // A NUL byte would cut the path short for the file system: it names nothing.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"/gone/away", "/gone/away"},
        {"not absolute", "not absolute"},
        {Desktop() + "/a.txt", Desktop() + "/a.txt"},
        {"\xFF\xFE\x01garbage", "\xFF\xFE\x01garbage"},
        {Desktop() + std::string("\0zzz", 4), Desktop() + "\\0zzz"},
    };
    for (const auto& [path, shown] : bad) {
        WriteFile("conf.ini", path + "\r\n");
        errors.clear();
        OpenWindow();
        EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + shown + "\""});
        ExpectShows(Desktop(), 1);
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(ReadFile("conf.ini"), Desktop() + "\r\n");
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(RememberedFolder, EmptyPathKeepsTheDesktop) {
    for (const std::string& conf : {std::string(), std::string("\r\n/ignored\r\n")}) {
        WriteFile("conf.ini", conf);
        OpenWindow();
        EXPECT_TRUE(errors.empty());
        ExpectShows(Desktop(), 0);
        delete Form1;
        Form1 = nullptr;
    }
}

// A conf.ini that cannot be written shows its error, naming it, at start and
// once at the close, and the window still closes: a window that cannot be
// closed leaves the user nothing to do.
TEST_F(RememberedFolder, UnwritableConfIsToldAndTheWindowStillCloses) {
    ASSERT_EQ(::mkdir("conf.ini", 0755), 0);
    const std::string denied = "File access denied.\n" + work / "conf.ini";
    OpenWindow();
    EXPECT_EQ(errors, std::vector<std::string>{denied}) << "created at start";
    errors.clear();
    EXPECT_TRUE(CloseWindow());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(errors, std::vector<std::string>{denied});
    ASSERT_EQ(::rmdir("conf.ini"), 0);
}

TEST_F(RememberedFolder, PathBytesThatAreNotUtf8SurviveTheRoundTrip) {
    std::string folder = Folder("slo\xBEka\xFF", 3);
    WriteFile("conf.ini", folder + "\r\n");
    OpenWindow();
    EXPECT_TRUE(errors.empty());
    ExpectShows(folder, 3);
    EXPECT_EQ(Form1->ShellListView1->ItemPath(0), folder + "/f0");
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
}

} // namespace
} // namespace kolbrant
