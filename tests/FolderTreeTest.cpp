// The folder tree without its widget: what it holds, how a path is reached,
// how a folder's children are brought up to date, and what the widget is told.

#include "FolderTree.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kolbrant {
namespace {

// Keeps what a widget would be told, one line a call.
class TRecordingView : public TFolderTreeView {
public:
    std::vector<std::string> Told;

    void FolderAdded(TFolder& folder, std::size_t index) override {
        Told.push_back("added " + folder.Label + " at " + std::to_string(index) +
                       (folder.HasChildren ? ", arrow" : ""));
    }
    void FolderRemoved(TFolder& folder) override { Told.push_back("removed " + folder.Label); }
    void ChildrenReordered(TFolder& folder) override {
        Told.push_back("reordered " + folder.Label);
    }
    void FolderChanged(TFolder& folder) override {
        Told.push_back("changed " + folder.Label + (folder.HasChildren ? ", arrow" : ""));
    }
};

std::vector<std::string> Labels(const TFolder& folder) {
    std::vector<std::string> labels;
    for (const auto& child : folder.Children)
        labels.push_back(child->Label);
    return labels;
}

using TTold = std::vector<std::string>;

class FolderTree : public ::testing::Test {
protected:
    void Make(const std::string& relative) {
        ASSERT_EQ(::mkdir((base / relative).c_str(), 0755), 0) << relative;
    }
    void Remove(const std::string& relative) {
        ASSERT_EQ(::rmdir((base / relative).c_str()), 0) << relative;
    }
    // The root (base/root) read, with base/other as an entry of its own.
    TFolder& Root() {
        TFolder& root = tree.AddTop("root", base / "root");
        tree.Load(root);
        tree.AddRootEntry(root, "other", base / "other");
        view.Told.clear();
        return root;
    }

    test::TTempDir base;
    TRecordingView view;
    TFolderTree tree{view};
};

// Read when first opened: the listed folders in the listing's order, hidden
// ones left out, each with an arrow only where it holds a folder.
TEST_F(FolderTree, LoadsTheListedFoldersInOrder) {
    for (const char* name : {"root", "root/b", "root/a10", "root/a2", "root/a2/in", "root/.hid"})
        Make(name);
    TFolder& root = tree.AddTop("root", base / "root");
    EXPECT_TRUE(root.HasChildren);
    tree.Load(root);
    tree.Load(root);
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"a2", "a10", "b"}));
    EXPECT_EQ(view.Told, (TTold{"added root at 0, arrow", "added a2 at 0, arrow", "added a10 at 1",
                                "added b at 2"}))
        << "once";
    TFolder& empty = *root.Children[1];
    tree.Load(empty);
    EXPECT_FALSE(empty.HasChildren);
}

// A path is reached step by step through the deepest entry that holds it;
// a folder made since its parent was read takes its place in the order, a
// hidden one comes last; a path no entry holds is not reached.
TEST_F(FolderTree, ReachesAPathThroughTheDeepestEntry) {
    for (const char* name : {"root", "root/a", "root/c", "other", "other/x", "other/x/y"})
        Make(name);
    TFolder& root = Root();
    TFolder* y = tree.Reach(base / "other/x/y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->Path, base / "other/x/y");
    EXPECT_EQ(y->Parent->Parent->Label, "other") << "through the entry, not the root";
    EXPECT_TRUE(y->Parent->Parent->Loaded);
    EXPECT_EQ(tree.Reach(base / "root"), &root);

    Make("root/b");
    Make("root/.skryta");
    view.Told.clear();
    ASSERT_NE(tree.Reach(base / "root/b"), nullptr);
    EXPECT_EQ(view.Told, TTold{"added b at 1"});
    ASSERT_NE(tree.Reach(base / "root/.skryta"), nullptr);
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"a", "b", "c", "other", ".skryta"}));
    EXPECT_EQ(tree.Reach(base / "elsewhere"), nullptr);
    EXPECT_EQ(tree.Reach("/"), nullptr) << "above every entry";
}

// Read again, a folder keeps the children that stay (the same folders,
// what was read below them too), loses those gone, gains new ones in their
// places, and puts all in the listing's order, the root's entries and hidden
// folders after them; a folder not yet opened is only asked for its arrow.
TEST_F(FolderTree, ReloadBringsTheChildrenUpToDate) {
    for (const char* name : {"root", "root/b", "root/d", "root/d/in", "root/.h", "other"})
        Make(name);
    TFolder& root = Root();
    ASSERT_NE(tree.Reach(base / "root/d/in"), nullptr);
    tree.Reach(base / "root/.h");
    TFolder* b = root.Children[0].get();
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"b", "d", "other", ".h"}));

    Make("root/a");
    Make("root/c");
    Make("root/b/new");
    Remove("root/d/in");
    Remove("root/d");
    view.Told.clear();
    tree.ReloadAll();
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"a", "b", "c", "other", ".h"}));
    EXPECT_EQ(root.Children[1].get(), b) << "the folder that stays is the same";
    EXPECT_EQ(view.Told, (TTold{"removed d", "added a at 0", "added c at 2", "changed b, arrow"}));

    // A hidden folder that is gone goes too; an entry of the root stays.
    Remove("root/.h");
    Remove("other");
    tree.Reload(root, false);
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"a", "b", "c", "other"}));
}

// Children that come back in another order are told as one new order, and
// keep their folders: a link reached by its path while it led nowhere stood
// last; once it leads to a folder it is listed, in its place.
TEST_F(FolderTree, AChangedOrderIsToldOnce) {
    for (const char* name : {"root", "root/b", "other"})
        Make(name);
    ASSERT_EQ(::symlink((base / "target").c_str(), (base / "root/a").c_str()), 0);
    TFolder& root = Root();
    TFolder* a = tree.Reach(base / "root/a");
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"b", "other", "a"}));
    Make("target");
    view.Told.clear();
    tree.Reload(root, false);
    EXPECT_EQ(Labels(root), (std::vector<std::string>{"a", "b", "other"}));
    EXPECT_EQ(root.Children[0].get(), a);
    EXPECT_EQ(view.Told, TTold{"reordered root"});
}

// The selection's folder while it exists, else its nearest parent that does.
TEST_F(FolderTree, TheNearestFolderThatStillExists) {
    for (const char* name : {"root", "root/a", "root/a/b", "other"})
        Make(name);
    TFolder& root = Root();
    TFolder* b = tree.Reach(base / "root/a/b");
    EXPECT_EQ(TFolderTree::Existing(b), b);
    Remove("root/a/b");
    Remove("root/a");
    EXPECT_EQ(TFolderTree::Existing(b), &root);
    Remove("root");
    EXPECT_EQ(TFolderTree::Existing(b), &root) << "a top-level folder stays";
    EXPECT_EQ(TFolderTree::Existing(nullptr), nullptr);
}

} // namespace
} // namespace kolbrant
