// The folder tree and the file list in the window: what they show, F5, a
// folder that cannot be read.

#include "WindowFixture.h"

namespace kolbrant {
namespace {

// SetPath takes a trailing slash and a folder inside a dot-named one, and Path() gives both back
// without the slash; the root path "/" must also round-trip, with Label5 showing the same path.
TEST_F(MainWindow, SetPathOpensHiddenAndRootFolders) {
    std::string hidden = home / ".config/app";
    // The path is put in single quotes for the shell, and -p creates .config as well, so the
    // hidden parent need not exist first.
    ASSERT_EQ(std::system(("mkdir -p '" + hidden + "'").c_str()), 0);
    OpenWindow();
    Form1->ShellTreeView1->SetPath(hidden + "/");
    EXPECT_EQ(Form1->ShellTreeView1->Path(), hidden);
    Form1->ShellTreeView1->SetPath("/");
    EXPECT_EQ(Form1->ShellTreeView1->Path(), "/");
    EXPECT_EQ(Form1->Label5->Caption(), "/");
}

TEST_F(MainWindow, FileNamesShowWholeUpToTheListsWidth) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The last name is 239 characters, far wider than the list, so it is the one row that must
    // fall to the tooltip branch below.
    const std::vector<std::string> names = {
        "analyza_vstupu.cpp",          "hlavni_okno.cpp",    "hlavni_okno.h",
        "nastaveni_programu.h",        "pomocne_funkce.cpp", "zz.c",
        std::string(235, 'w') + ".txt"};
    for (const std::string& name : names)
        WriteFile(folder + "/" + name, "");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    TShellListView& list = *Form1->ShellListView1;
    // Widths are only measured once the view has laid out its first item; before that visualRect
    // gives an invalid rectangle.
    ASSERT_TRUE(WaitFor([&] { return list.visualRect(list.model()->index(0, 0)).isValid(); }));

    // The viewport width, not the widget's, is what an item may fill, since it excludes the frame
    // and scroll bar.
    const int listWidth = list.viewport()->width();
    for (int row = 0; row < list.Count(); ++row) {
        QModelIndex index = list.model()->index(row, 0);
        QString name = index.data().toString();
        QRect item = list.visualRect(index);
        // The needed width counts only text advance and icon width; spacing and padding are left
        // out, which the 40-pixel margin below allows for.
        int needed = list.fontMetrics().horizontalAdvance(name) + list.iconSize().width();
        SCOPED_TRACE(name.left(40).toStdString());
        EXPECT_LE(item.width(), listWidth);
        // A name within 40 pixels of the viewport width is not required to show whole, so padding
        // the measure above leaves out cannot fail the check.
        if (needed < listWidth - 40) {
            EXPECT_GE(item.width(), needed) << "shown whole";
        }

        // Only a name cut short explains itself in a tooltip.
        QHelpEvent help(QEvent::ToolTip, item.center(),
                        list.viewport()->mapToGlobal(item.center()));
        // Sending the help event straight to the viewport at the item's centre gives the list the
        // same tooltip request a hover would, without moving the mouse.
        QCoreApplication::sendEvent(list.viewport(), &help);
        if (needed > listWidth) {
            // Whole, in lines no wider than half the screen.
            EXPECT_TRUE(QToolTip::isVisible());
            QStringList lines = QToolTip::text().split('\n');
            EXPECT_GT(lines.size(), 1);
            // Joining the lines with nothing must give back the exact name, so the wrap breaks
            // inside the name without adding or dropping characters.
            EXPECT_EQ(lines.join(QString()), name);
            // Each wrapped line is held to 800 pixels of the list's own font.
            for (const QString& line : lines)
                EXPECT_LE(list.fontMetrics().horizontalAdvance(line), 800);
        } else {
            // A name that fits must not be repeated as a tooltip.
            EXPECT_NE(QToolTip::text(), name);
        }
    }
    // The tooltip is hidden so it cannot carry into the next test.
    QToolTip::hideText();
}

TEST_F(MainWindow, F5AndAClickOnTheSelectedFolderReadTheFoldersAgain) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/gone").c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    Form1->activateWindow();
    // The window is made active and waited on before F5 is pressed on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    TShellTreeView& tree = *Form1->ShellTreeView1;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    auto rootChildren = [&] {
        std::vector<QString> texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts.push_back(root->child(i)->text(0));
        return texts;
    };
    // The Desktop's subfolders come first in name order, then the home folder and file system
    // entries.
    ASSERT_EQ(rootChildren(),
              (std::vector<QString>{"gone", "src", "Domovská složka", "Systém souborů (/)"}));

    WriteFile(folder + "/b.c", "");
    ASSERT_EQ(::rmdir((Desktop() + "/gone").c_str()), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/nova").c_str(), 0755), 0);
    // A progress of 1 is set beforehand so that the check below shows F5 resets the gauge to 0.
    Form1->Gauge1->SetProgress(1);
    QTest::keyClick(Form1, Qt::Key_F5);
    EXPECT_EQ(tree.Path(), folder);
    EXPECT_EQ(Form1->ShellListView1->Count(), 2);
    // F5 re-reads the list: two files now, and the caption counts none of them scanned.
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 2" + kTen);
    EXPECT_EQ(Form1->Gauge1->MaxValue(), 2);
    EXPECT_EQ(Form1->Gauge1->Progress(), 0);
    // F5 re-reads the tree too: the removed folder is gone and the new one is in its sorted place.
    EXPECT_EQ(rootChildren(),
              (std::vector<QString>{"nova", "src", "Domovská složka", "Systém souborů (/)"}));

    // The run's own reports show up when the folder is read again.
    TWorkingDirectory inFolder(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QRect selected = tree.visualItemRect(tree.currentItem());
    // Clicking the item already selected reads the folder again, as F5 does.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, selected.center());
    EXPECT_EQ(Form1->ShellListView1->Count(), 4);
    EXPECT_EQ(Form1->Label2->Caption(), "Prohledáno: 0 / 4" + kTen);

    // A selected folder that is gone gives way to its parent.
    for (const char* name : {"a.c", "b.c", "vystup.txt", "vystupBB.txt"})
        ::unlink((folder + "/" + name).c_str());
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    QTest::keyClick(Form1, Qt::Key_F5);
    // F5 finds the selected folder gone and selects its parent, the Desktop.
    EXPECT_EQ(tree.Path(), Desktop());
    EXPECT_EQ(rootChildren(),
              (std::vector<QString>{"nova", "Domovská složka", "Systém souborů (/)"}));
    // The fixture's error list stays empty: a vanished folder is not reported as an error.
    EXPECT_TRUE(errors.empty());
}

// A folder without subfolders shows no expand arrow, before it is opened
// too, and F5 tells again; F5 keeps the selection in view when folders come
// above it, and a folder set by its path stands towards the tree's middle.
TEST_F(MainWindow, TheTreeShowsArrowsOnlyForFoldersWithSubfoldersAndKeepsItsPlace) {
    // Sixty folders make the tree taller than its view, so the scrolling checks below mean
    // something.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(::mkdir((Desktop() + "/m" + std::to_string(100 + i)).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/m100/inner").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Desktop() + "/m101/.hidden").c_str(), 0755), 0);
    OpenWindow();
    auto indicator = [](int row) {
        QTreeWidgetItem* item = Form1->ShellTreeView1->topLevelItem(0)->child(row);
        return item->childIndicatorPolicy();
    };
    EXPECT_EQ(indicator(0), QTreeWidgetItem::ShowIndicator) << "m100 holds a folder";
    // A subfolder whose name starts with a dot does not earn m101 an arrow.
    EXPECT_EQ(indicator(1), QTreeWidgetItem::DontShowIndicatorWhenChildless) << "m101, hidden";
    EXPECT_EQ(indicator(2), QTreeWidgetItem::DontShowIndicatorWhenChildless) << "m102, none";
    ASSERT_EQ(::mkdir((Desktop() + "/m102/new").c_str(), 0755), 0);
    // Until the tree is refreshed, m102 keeps the arrow policy read when the tree was filled.
    Form1->ShellTreeView1->Refresh();
    EXPECT_EQ(indicator(2), QTreeWidgetItem::ShowIndicator) << "F5 sees the new subfolder";

    QTreeWidget& tree = *Form1->ShellTreeView1;
    auto viewRect = [&] { return tree.viewport()->rect(); };
    auto shownAt = [&] { return tree.visualItemRect(tree.currentItem()); };
    Form1->ShellTreeView1->SetPath(Desktop() + "/m140");
    // The middle is the view with a quarter of its height trimmed from top and bottom.
    QRect middle = viewRect().adjusted(0, viewRect().height() / 4, 0, -viewRect().height() / 4);
    EXPECT_TRUE(middle.intersects(shownAt())) << shownAt().y() << " of " << viewRect().height();
    // Forty folders named a100 to a139 sort above m140 and push it down forty rows on refresh.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(::mkdir((Desktop() + "/a" + std::to_string(100 + i)).c_str(), 0755), 0);
    Form1->ShellTreeView1->Refresh();
    EXPECT_EQ(Form1->ShellTreeView1->Path(), Desktop() + "/m140");
    EXPECT_TRUE(viewRect().contains(shownAt())) << "F5 pushed the selection out of view";
}

// A folder made after the tree was read and reached by its path stands in
// the tree's order, as F5 leaves it; a folder whose only subfolders are links
// shows its arrow; a deep folder wider than the tree is scrolled to sideways.
TEST_F(MainWindow, TheTreeStaysInOrderAndScrollsSideways) {
    for (const char* name : {"a", "c", "links"})
        ASSERT_EQ(::mkdir((Desktop() + "/" + name).c_str(), 0755), 0);
    // links holds nothing but a symbolic link to a folder.
    ASSERT_EQ(::symlink((Desktop() + "/a").c_str(), (Desktop() + "/links/to-a").c_str()), 0);
    OpenWindow();
    TShellTreeView& tree = *Form1->ShellTreeView1;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    auto children = [&] {
        std::vector<QString> texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts.push_back(root->child(i)->text(0));
        return texts;
    };
    const std::vector<QString> ordered = {
        "a", "b", "c", "links", "Domovská složka", "Systém souborů (/)"};
    // b is made after the tree was read, so SetPath must place it between a and c rather than at
    // the end.
    ASSERT_EQ(::mkdir((Desktop() + "/b").c_str(), 0755), 0);
    tree.SetPath(Desktop() + "/b");
    EXPECT_EQ(children(), ordered);
    tree.Refresh();
    EXPECT_EQ(children(), ordered);
    EXPECT_EQ(tree.Path(), Desktop() + "/b");
    // Index 3 is "links" in the order above.
    EXPECT_EQ(root->child(3)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator)
        << "links holds a link to a folder";

    std::string deep = Desktop();
    // Twelve nested long names make the deepest item's indent and text wider than the tree.
    for (int depth = 0; depth < 12; ++depth) {
        deep += "/slozka_s_dlouhym_jmenem_" + std::to_string(depth);
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    tree.SetPath(deep);
    // Pending events are processed so the scroll bar range reflects the expanded, scrolled-to
    // item.
    QCoreApplication::processEvents();
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0) << "no way to the deep folder's name";
}

TEST_F(MainWindow, RefreshAddsAndRemovesSubfoldersAnywhereInTheTree) {
    for (const char* name : {"p", "p/m", "q", "q/old"})
        ASSERT_EQ(::mkdir((Desktop() + "/" + name).c_str(), 0755), 0);
    OpenWindow();
    TShellTreeView& tree = *Form1->ShellTreeView1;
    tree.SetPath(Desktop() + "/p/m");
    tree.SetPath(Desktop() + "/q/old");
    // Both branches were opened by the paths above, and the Desktop is then selected so neither
    // changed folder is the selection.
    tree.SetPath(Desktop());
    for (const char* name : {"p/a", "p/z", "q/new"})
        ASSERT_EQ(::mkdir((Desktop() + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(::rmdir((Desktop() + "/q/old").c_str()), 0);
    tree.Refresh();

    auto children = [](QTreeWidgetItem* item) {
        std::vector<QString> texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts.push_back(item->child(i)->text(0));
        return texts;
    };
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_GE(root->childCount(), 2);
    // The new folders of p are merged with the existing m in name order.
    EXPECT_EQ(children(root->child(0)), (std::vector<QString>{"a", "m", "z"}));
    EXPECT_EQ(children(root->child(1)), std::vector<QString>{"new"});
    // q keeps its arrow because new replaces the removed old.
    EXPECT_EQ(root->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(tree.Path(), Desktop());
}

TEST_F(MainWindow, HomeFolderAsTheRootIsShownOnce) {
    // With no Desktop folder, the home folder becomes the tree's root.
    ASSERT_EQ(::rmdir(Desktop().c_str()), 0);
    ASSERT_EQ(::mkdir((home / "projekty").c_str(), 0755), 0);
    OpenWindow();
    QTreeWidgetItem* root = Form1->ShellTreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Domovská složka");
    std::vector<QString> children;
    for (int i = 0; i < root->childCount(); ++i)
        children.push_back(root->child(i)->text(0));
    // The home folder is not listed again under itself.
    EXPECT_EQ(children, (std::vector<QString>{"projekty", "Systém souborů (/)"}));
}

// A list that cannot read its folder says why in its empty area.
std::string unreadableFolder;

// Returns 0 when the list shows no items and the access-denied hint, 1 otherwise, as the result
// test::RunUnprivileged hands back.
int UnreadableFolderHintIsShown() {
    TShellListView list(nullptr);
    list.ShowFolder(unreadableFolder);
    return list.Count() == 0 && list.EmptyHint() == "Složku nelze číst: přístup odepřen" ? 0 : 1;
}

TEST_F(MainWindow, UnreadableFolderShowsAHint) {
    std::string folder = Desktop() + "/zamceno";
    // A mode of 0 gives no one read permission on the folder.
    ASSERT_EQ(::mkdir(folder.c_str(), 0), 0);
    unreadableFolder = folder;
    EXPECT_EQ(test::RunUnprivileged("/", UnreadableFolderHintIsShown), 0);

    OpenWindow();
    // A folder that reads without error leaves the hint empty.
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "");
    Form1->ShellListView1->ShowFolder(Desktop() + "/missing");
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "Složku nelze číst: složka neexistuje");
    // The viewport is captured while the hint shows, to prove below that the hint was really
    // painted.
    QImage withHint = Form1->ShellListView1->viewport()->grab().toImage();
    Form1->ShellListView1->ShowFolder(Desktop());
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(), "");
    EXPECT_NE(Form1->ShellListView1->viewport()->grab().toImage(), withHint) << "hint painted";
}

// "Go!" on a folder the list could not read is no clean run: its error is
// shown, and the reports of the last run stay as they were.
TEST_F(MainWindow, GoOnAFolderThatCouldNotBeReadShowsItsError) {
    std::string folder = Desktop() + "/src";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/a.c", "{(}");
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    const std::string reports = ReadFile("vystup.txt");
    ASSERT_NE(reports.find("a.c"), std::string::npos);

    ASSERT_EQ(::unlink((folder + "/a.c").c_str()), 0);
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    // The tree drops the vanished folder, but the list is made to show it again, as it stood
    // before the folder went.
    Form1->ShellTreeView1->Refresh();
    Form1->ShellListView1->ShowFolder(folder); // the list as it was before the folder went
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The run stops with the path error instead of scanning.
    EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + folder + "\""});
    // The previous run's report is left byte for byte as it was.
    EXPECT_EQ(ReadFile("vystup.txt"), reports);
}

} // namespace
} // namespace kolbrant
