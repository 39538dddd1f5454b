#include "Application.h"
#include "Contrast.h"
#include "FindingsWindow.h"
#include "ScanRun.h"
#include "TestFiles.h"
#include "TextFile.h"
#include "TypedPath.h"
#include "Unit1.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

namespace kolbrant {

void PrintTo(const TBounds& b, std::ostream* out) {
    *out << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
}

namespace {

using test::ReadFile;
using test::TTempDir;
using test::TWorkingDirectory;
using test::TWriteLock;
using test::WriteFile;

const std::string kTen(10, ' ');

std::string KnownDesktop() {
    PWSTR path = nullptr;
    EXPECT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path)));
    std::string desktop = Utf8FromWide(path);
    ::CoTaskMemFree(path);
    return desktop;
}

void MakeFolder(const std::string& path) {
    ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) << path;
}

// A control's bounds in its form's client area, as the window system has them.
TBounds BoundsOf(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
    wchar_t text[512] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 512;
    TreeView_GetItem(tree, &data);
    return Utf8FromWide(text);
}

std::vector<std::string> TreeChildTexts(HWND tree, HTREEITEM item) {
    std::vector<std::string> texts;
    for (HTREEITEM child = TreeView_GetChild(tree, item); child;
         child = TreeView_GetNextSibling(tree, child))
        texts.push_back(TreeItemText(tree, child));
    return texts;
}

std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> texts;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        wchar_t text[512] = {};
        ListView_GetItemText(list, i, 0, text, 512);
        texts.push_back(Utf8FromWide(text));
    }
    return texts;
}

// Calls back each time a window gets a message, before the window handles it.
class TMessageWatch {
public:
    TMessageWatch(HWND window, UINT message, std::function<void()> onMessage)
        : window_(window), message_(message), onMessage_(std::move(onMessage)) {
        ::SetWindowSubclass(window_, Procedure, reinterpret_cast<UINT_PTR>(this),
                            reinterpret_cast<DWORD_PTR>(this));
    }
    ~TMessageWatch() {
        ::RemoveWindowSubclass(window_, Procedure, reinterpret_cast<UINT_PTR>(this));
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
        auto* watch = reinterpret_cast<TMessageWatch*>(data);
        if (message == watch->message_) watch->onMessage_();
        return ::DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    UINT message_;
    std::function<void()> onMessage_;
};

// Calls back at each paint of a window, seen before the window paints itself.
class TPaintWatch : public TMessageWatch {
public:
    TPaintWatch(HWND window, std::function<void()> onPaint)
        : TMessageWatch(window, WM_PAINT, std::move(onPaint)) {}
};

// A drop as the shell delivers it: DROPFILES and the paths after it.
HGLOBAL DropOf(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    std::size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(header + 1, wide.c_str(), wide.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    return memory;
}

// The clipboard's Unicode text, in UTF-8; empty when it holds none.
std::string ClipboardText() {
    std::string copied;
    if (!::OpenClipboard(nullptr)) return copied;
    if (HANDLE text = ::GetClipboardData(CF_UNICODETEXT)) {
        copied = Utf8FromWide(static_cast<const wchar_t*>(::GlobalLock(text)));
        ::GlobalUnlock(text);
    }
    ::CloseClipboard();
    return copied;
}

// Each test works in a folder of its own, which a conf.ini in its working
// directory opens; error boxes are recorded, never shown.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Application->SetErrorBoxHook([this](const std::string& m) { errors.push_back(m); });
    }

    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        Application->SetErrorBoxHook(nullptr);
        Application->SetDesktopHooks({});
    }

    // The documents the window opens are recorded in opened, not opened.
    void RecordOpenedDocuments() {
        Application->SetDesktopHooks({[this](const std::string& path) {
                                          opened.push_back(path);
                                          return true;
                                      },
                                      nullptr, nullptr});
    }

    void OpenWindow() {
        Application->CreateForm(Form1);
        Application->ProcessMessages();
    }

    // A folder of files under the test's own, named f0, f1, ...
    std::string Folder(const std::string& name, int files) {
        std::string path = files_ / name;
        MakeFolder(path);
        for (int i = 0; i < files; ++i)
            WriteFile(path + "\\f" + std::to_string(i), "");
        return path;
    }

    void OpenWindowOn(const std::string& folder) {
        WriteFile("conf.ini", folder + "\r\n");
        OpenWindow();
    }

    void ExpectShows(const std::string& path, int files) {
        EXPECT_EQ(Form1->ShellTreeView1->Path(), path);
        EXPECT_EQ(WindowTextOf(Form1->Label5->Handle()), path);
        EXPECT_EQ(ListView_GetItemCount(Form1->ShellListView1->Handle()), files);
        EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()),
                  "Prohledáno: 0 / " + std::to_string(files) + kTen);
        EXPECT_EQ(Form1->Gauge1->MaxValue(), files);
    }

    bool CloseWindow() {
        ::SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        return Form1->Handle() == nullptr;
    }

    TTempDir files_, work_;
    TWorkingDirectory cwd_{work_.Path()};
    std::vector<std::string> errors;
    std::vector<std::string> opened;
};

TEST_F(MainWindow, StartsOnTheDesktopWithTheDesignLayout) {
    OpenWindow();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(WindowTextOf(Form1->Handle()), "Vemarik - Kolbrant v0.3");
    EXPECT_EQ(Form1->ClientWidth(), 862);
    EXPECT_EQ(Form1->ClientHeight(), 606);
    std::string desktop = KnownDesktop();
    HWND tree = Form1->ShellTreeView1->Handle();
    HTREEITEM root = TreeView_GetRoot(tree);
    EXPECT_EQ(TreeView_GetSelection(tree), root);
    SHFILEINFOW shellName{};
    PIDLIST_ABSOLUTE namespaceRoot = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &namespaceRoot)));
    ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(namespaceRoot), 0, &shellName, sizeof shellName,
                     SHGFI_PIDL | SHGFI_DISPLAYNAME);
    ::CoTaskMemFree(namespaceRoot);
    EXPECT_EQ(TreeItemText(tree, root), Utf8FromWide(shellName.szDisplayName));
    std::vector<std::string> underRoot = TreeChildTexts(tree, root);
    EXPECT_TRUE(std::any_of(underRoot.begin(), underRoot.end(), [](const std::string& text) {
        return text.find("C:") != std::string::npos;
    })) << "the drives stand under the desktop";
    ExpectShows(desktop, Form1->ShellListView1->Count());
    EXPECT_EQ(ReadFile("conf.ini"), desktop + "\r\n") << "a first start records the desktop";

    const std::vector<std::pair<TControl*, TBounds>> layout = {
        {Form1->ShellTreeView1, {8, 8, 313, 473}},
        {Form1->ShellListView1, {328, 32, 521, 449}},
        {Form1->Button1, {8, 488, 273, 57}},
        {Form1->Gauge1, {8, 568, 841, 25}},
    };
    for (const auto& [control, bounds] : layout)
        EXPECT_EQ(BoundsOf(control->Handle()), bounds);
    EXPECT_EQ(BoundsOf(Form1->Label2->Handle()).Left, 8);
    EXPECT_EQ(BoundsOf(Form1->Label2->Handle()).Top, 552);
    EXPECT_EQ(BoundsOf(Form1->Label5->Handle()).Left, 328);
    EXPECT_EQ(WindowTextOf(Form1->Button1->Handle()), "&Go!") << "shown as Go!, Alt+G pressing it";
    EXPECT_EQ(::GetFocus(), tree) << "the keys go to the tree from the start";
    // Tab goes from the tree to the list to the button.
    HWND next = ::GetNextDlgTabItem(Form1->Handle(), tree, FALSE);
    EXPECT_EQ(next, Form1->ShellListView1->Handle());
    EXPECT_EQ(::GetNextDlgTabItem(Form1->Handle(), next, FALSE), Form1->Button1->Handle());
}

TEST_F(MainWindow, KeepsItsMinimumSizeAndMovesControlsWithTheEdges) {
    OpenWindow();
    MINMAXINFO limits{};
    ::SendMessageW(Form1->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 640);
    EXPECT_EQ(limits.ptMinTrackSize.y, 480);
    ::SetWindowPos(Form1->Handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Form1->Width(), 640);
    EXPECT_EQ(Form1->Height(), 480);
    ::SetWindowPos(Form1->Handle(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Form1->Width(), 1000);
    EXPECT_EQ(Form1->Height(), 700);
    const int dx = Form1->ClientWidth() - 862, dy = Form1->ClientHeight() - 606;
    EXPECT_GT(dx, 100);
    const std::vector<std::pair<TControl*, TBounds>> layout = {
        {Form1->ShellTreeView1, {8, 8, 313 + dx, 473 + dy}},
        {Form1->ShellListView1, {328 + dx, 32, 521, 449 + dy}},
        {Form1->Button1, {8, 488 + dy, 273, 57}},
        {Form1->Gauge1, {8, 568 + dy, 841 + dx, 25}},
    };
    for (const auto& [control, bounds] : layout)
        EXPECT_EQ(BoundsOf(control->Handle()), bounds);
    EXPECT_EQ(BoundsOf(Form1->Label2->Handle()).Top, 552 + dy);
    EXPECT_EQ(BoundsOf(Form1->Label5->Handle()).Left, 328 + dx);
}

TEST_F(MainWindow, TheFocusedControlKeepsTheFocusOverAnotherWindowsTurn) {
    OpenWindow();
    ::SetFocus(Form1->Button1->Handle());
    ::SendMessageW(Form1->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    ::SetFocus(nullptr);
    ::SendMessageW(Form1->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(::GetFocus(), Form1->Button1->Handle());
}

// A window larger than the screen is made smaller by the system as it is
// created; the controls tied to the bottom and right edges stay inside it.
TEST(Form, ControlsStayInsideAWindowTheScreenMadeSmaller) {
    class TLargeForm : public TForm {
    public:
        TButton* Corner = nullptr;

    protected:
        void CreateControls() override {
            SetClientSize(4000, 3000);
            Corner = new TButton(this);
            PlaceControl(Corner, 3900, 2950, 90, 40, akRight | akBottom);
        }
    };
    TLargeForm form;
    form.Create();
    ASSERT_LT(form.ClientWidth(), 4000) << "the screen is smaller than the window";
    TBounds corner = BoundsOf(form.Corner->Handle());
    EXPECT_EQ(corner.Left + 90 + 10, form.ClientWidth());
    EXPECT_EQ(corner.Top + 40 + 10, form.ClientHeight());
}

// At a scale that makes the screen's area small, the whole window is on it;
// on a screen smaller than the window's minimum, below the minimum, and the
// minimum the user can drag it to keeps to the screen.
TEST_F(MainWindow, FitsAScreenSmallerThanItsDesign) {
    OpenWindow();
    for (const RECT& area : {RECT{0, 0, 1067, 640}, RECT{0, 0, 683, 360}}) {
        SCOPED_TRACE(area.right);
        Form1->FitInto(area);
        RECT window{};
        ::GetWindowRect(Form1->Handle(), &window);
        EXPECT_TRUE(window.left >= 0 && window.top >= 0 && window.right <= area.right &&
                    window.bottom <= area.bottom)
            << window.left << ", " << window.top << ", " << window.right << ", " << window.bottom;
        EXPECT_GE(Form1->Width(), std::min<int>(640, area.right));
        EXPECT_GE(Form1->Height(), std::min<int>(480, area.bottom));
        MINMAXINFO limits{};
        ::SendMessageW(Form1->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.y, std::min<int>(480, area.bottom));
    }
}

// A path longer than the room over the file list is elided in the middle;
// the label's window text, which a screen reader reads, stays whole.
TEST_F(MainWindow, ALongPathIsElidedOverTheFileList) {
    std::string folder = files_.Path();
    for (int depth = 0; depth < 6; ++depth) {
        folder += "\\slozka_s_dlouhym_jmenem_" + std::to_string(depth);
        MakeFolder(folder);
    }
    OpenWindowOn(files_.Path());
    EXPECT_FALSE(Form1->Label5->IsElided());
    Form1->ShellTreeView1->SetPath(folder);
    EXPECT_TRUE(Form1->Label5->IsElided());
    EXPECT_EQ(WindowTextOf(Form1->Label5->Handle()), folder);
    TBounds label = BoundsOf(Form1->Label5->Handle());
    TBounds list = BoundsOf(Form1->ShellListView1->Handle());
    EXPECT_LE(label.Left + label.Width, list.Left + list.Width);
}

TEST_F(MainWindow, RunShowsProgressAfterEachFileAndWritesTheReports) {
    std::string folder = files_ / "src";
    MakeFolder(folder);
    WriteFile(folder + "\\one.c", "{(}\r\n");
    WriteFile(folder + "\\two.c", "{[]}");
    WriteFile(folder + "\\three.c", "\r\n{]}");
    OpenWindowOn(folder);
    ExpectShows(folder, 3);

    // Each file's count is set when the file is done: the gauge, which
    // repaints at once on each whole percent, shows it with its own.
    std::vector<std::pair<std::string, std::string>> frames;
    {
        TPaintWatch watch(Form1->Gauge1->Handle(), [&] {
            frames.emplace_back(WindowTextOf(Form1->Label2->Handle()), Form1->Gauge1->Text());
        });
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    }
    EXPECT_TRUE(errors.empty());
    // The whole window is painted before the run, then the gauge after each file.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Prohledáno: 0 / 3" + kTen, "0%"},
        {"Prohledáno: 1 / 3" + kTen, "33%"},
        {"Prohledáno: 2 / 3" + kTen, "66%"},
        {"Prohledáno: 3 / 3" + kTen, "100%"},
    };
    EXPECT_EQ(frames, expected);

    std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    TTempDir direct;
    TWorkingDirectory directCwd(direct.Path());
    RunBracketScan(folder, {folder + "\\one.c", folder + "\\three.c", folder + "\\two.c"}, nullptr);
    EXPECT_EQ(plain, ReadFile("vystup.txt"));
    EXPECT_EQ(bbcode, ReadFile("vystupBB.txt"));
    EXPECT_NE(plain.find("one.c"), std::string::npos);
}

// The box names the file an error concerns; a close whose conf.ini cannot be
// written shows its error once, and the window still closes.
TEST_F(MainWindow, ErrorsReachTheErrorBoxAndACloseThatFailsStillCloses) {
    std::string gone = files_ / "nic";
    WriteFile("conf.ini", gone + "\r\n");
    OpenWindow();
    ASSERT_EQ(errors, (std::vector<std::string>{"Error setting path: \"" + gone + "\""}));
    ExpectShows(KnownDesktop(), Form1->ShellListView1->Count());
    errors.clear();

    std::string folder = Folder("f", 2);
    Form1->ShellTreeView1->SetPath(folder);
    {
        TWriteLock report("vystup.txt");
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(errors, std::vector<std::string>{"I/O error 32.\n" + work_ / "vystup.txt" +
                                               "\nZprávu má otevřenou jiný program."});
    errors.clear();

    WriteFile("conf.ini", "another window\r\n");
    {
        TWriteLock conf("conf.ini");
        EXPECT_TRUE(CloseWindow());
    }
    EXPECT_EQ(errors, std::vector<std::string>{"I/O error 32.\n" + work_ / "conf.ini"});
    EXPECT_EQ(ReadFile("conf.ini"), "another window\r\n");
}

// A first line longer than any path (a stray binary or minified file) is
// "Error setting path" at once: no more than a path can hold is read of it.
TEST_F(MainWindow, AFirstLineLongerThanAnyPathIsRefusedAtOnce) {
    WriteFile("conf.ini", "C:\\" + std::string(1 << 20, 'x') + "\r\n");
    OpenWindow();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Error setting path: \"C:\\xxx", 0), 0u);
    EXPECT_LE(errors[0].size(), kLongestPathBytes + 30) << "the line was read past a path's length";
    ExpectShows(KnownDesktop(), Form1->ShellListView1->Count());
}

TEST_F(MainWindow, ReopensTheFirstLineInTheCodePageAndRewritesOneLineAtClose) {
    // "é" is the same byte in every Latin code page.
    std::string folder = Folder("kavárna é", 2), other = Folder("jiny", 1);
    WriteFile("conf.ini", folder + "\r\n" + other + "\r\n");
    std::string ansi = ReadFile("conf.ini");
    ansi.replace(ansi.find(folder), folder.size(), AnsiFromUtf8(folder));
    WriteFile("conf.ini", ansi);
    OpenWindow();
    EXPECT_TRUE(errors.empty());
    ExpectShows(folder, 2);
    HWND tree = Form1->ShellTreeView1->Handle();
    EXPECT_EQ(TreeItemText(tree, TreeView_GetSelection(tree)), "kavárna é");
    Form1->ShellTreeView1->SetPath(other);
    ExpectShows(other, 1);
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile("conf.ini"), AnsiFromUtf8(other) + "\r\n");
}

TEST_F(MainWindow, AFolderTheCodePageCannotSpellIsRememberedByItsShortPath) {
    std::string folder = Folder("složka 中文", 1);
    OpenWindow();
    Form1->ShellTreeView1->SetPath(folder);
    EXPECT_TRUE(CloseWindow());
    std::string conf = ReadFile("conf.ini");
    EXPECT_EQ(conf.find('?'), std::string::npos) << conf;
    delete Form1;
    Form1 = nullptr;
    OpenWindow();
    EXPECT_TRUE(errors.empty()) << errors[0];
    ExpectShows(folder, 1);
}

TEST_F(MainWindow, EnterPressesTheFocusedButtonAndInputDuringARunIsDropped) {
    std::string folder = Folder("src", 3);
    OpenWindowOn(folder);
    ::SetFocus(Form1->Button1->Handle());
    ::PostMessageW(Form1->Button1->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Application->ProcessMessages();
    EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), "Prohledáno: 3 / 3" + kTen) << "Enter ran it";

    // A click and a key made while the run holds the window start no second
    // run; a close asked for meanwhile still closes the window.
    int firstFiles = 0, listFrameClicks = 0;
    TMessageWatch listWatch(Form1->ShellListView1->Handle(), WM_NCLBUTTONDOWN,
                            [&] { ++listFrameClicks; });
    {
        TPaintWatch watch(Form1->Gauge1->Handle(), [&] {
            if (WindowTextOf(Form1->Label2->Handle()) != "Prohledáno: 1 / 3" + kTen) return;
            if (firstFiles++ > 0) return;
            HWND button = Form1->Button1->Handle();
            ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ::PostMessageW(button, WM_KEYDOWN, VK_RETURN, 1);
            // A click on the list's scroll bar, its frame.
            ::PostMessageW(Form1->ShellListView1->Handle(), WM_NCLBUTTONDOWN, HTNOWHERE, 0);
            ::PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        });
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
        Application->ProcessMessages();
    }
    EXPECT_EQ(firstFiles, 1);
    EXPECT_EQ(listFrameClicks, 0);
    EXPECT_EQ(Form1->Handle(), nullptr) << "the close went through";
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
}

// Enter in the tree or the list starts a run, as on a dialog's default
// button; a focused button that a folder change disables hands the focus to
// "Go!", and the window's keys still work.
TEST_F(MainWindow, TheKeyboardNeverDeadEnds) {
    std::string folder = Folder("src", 0), other = Folder("jiny", 0);
    WriteFile(folder + "\\f0", "{(}");
    OpenWindowOn(folder);
    EXPECT_TRUE(::GetWindowLongW(Form1->Button1->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
    const std::string done = "Prohledáno: 1 / 1" + kTen;
    for (HWND focused : {Form1->ShellTreeView1->Handle(), Form1->ShellListView1->Handle()}) {
        ::unlink("vystup.txt");
        Form1->Label2->SetCaption("");
        ::SetFocus(focused);
        ::PostMessageW(focused, WM_KEYDOWN, VK_RETURN, 1);
        Application->ProcessMessages();
        EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), done);
        EXPECT_NE(ReadFile("vystup.txt").find("f0"), std::string::npos);
    }
    // The report gone, a folder change disables the button that opens it.
    ::SetFocus(Form1->OpenReportButton->Handle());
    ASSERT_EQ(::GetFocus(), Form1->OpenReportButton->Handle());
    ASSERT_TRUE(::DeleteFileW(L"vystup.txt"));
    Form1->ShellTreeView1->SetPath(other);
    EXPECT_FALSE(Form1->OpenReportButton->Enabled());
    EXPECT_EQ(::GetFocus(), Form1->Button1->Handle());
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_F5, 1); // a window's key, from the focus
    Application->ProcessMessages();
    EXPECT_EQ(Form1->ShellTreeView1->Path(), other);
}

// During a run the window takes no drops, so that the shell tells a drag's
// source at once; a drop handed on meanwhile changes nothing then or after.
TEST_F(MainWindow, ADropDuringARunIsTurnedDown) {
    std::string folder = Folder("src", 3), other = Folder("jiny", 0);
    OpenWindowOn(folder);
    auto takesDrops = [] {
        return (::GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
    };
    ASSERT_TRUE(takesDrops());
    for (const std::string& dropped : {other, files_ / "nic"}) {
        SCOPED_TRACE(dropped);
        bool tookDrops = true;
        int firstFiles = 0;
        {
            TPaintWatch watch(Form1->Gauge1->Handle(), [&] {
                if (WindowTextOf(Form1->Label2->Handle()) != "Prohledáno: 1 / 3" + kTen) return;
                if (firstFiles++ > 0) return;
                tookDrops = takesDrops();
                ::PostMessageW(Form1->Handle(), WM_DROPFILES,
                               reinterpret_cast<WPARAM>(DropOf(dropped)), 0);
            });
            ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
            Application->ProcessMessages();
        }
        EXPECT_EQ(firstFiles, 1);
        EXPECT_FALSE(tookDrops);
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
        EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), "Prohledáno: 3 / 3" + kTen);
    }
    EXPECT_TRUE(takesDrops()) << "after the run drops are taken again";
}

// During a run the window keeps pace with the display: the progress text is
// painted at most once a frame, a count that stands while a large file is
// scanned is on the screen meanwhile, and what else needs painting is painted.
TEST_F(MainWindow, ARunPaintsOnceAFrameAndKeepsTheWindowPainted) {
    std::string folder = Folder("src", 0);
    for (int i = 0; i < 300; ++i)
        WriteFile(folder + "\\a" + std::to_string(1000 + i) + ".c", "{(}");
    // Last in the list: zeros that take a while to scan.
    HANDLE large = ::CreateFileW(WideFromUtf8(folder + "\\zz.bin").c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(large, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 256 << 20;
    ASSERT_TRUE(::SetFilePointerEx(large, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(large));
    ::CloseHandle(large);
    OpenWindowOn(folder);

    const std::string standing = "Prohledáno: 300 / 301" + kTen;
    int labelPaints = 0, treePaintsWhileStanding = 0;
    bool treeInvalidated = false;
    DWORD ran = 0;
    {
        TPaintWatch label(Form1->Label2->Handle(), [&] {
            ++labelPaints;
            if (WindowTextOf(Form1->Label2->Handle()) == standing && !treeInvalidated) {
                treeInvalidated = true;
                ::InvalidateRect(Form1->ShellTreeView1->Handle(), nullptr, TRUE);
            }
        });
        TPaintWatch tree(Form1->ShellTreeView1->Handle(), [&] {
            if (WindowTextOf(Form1->Label2->Handle()) == standing) ++treePaintsWhileStanding;
        });
        DWORD start = ::GetTickCount();
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
        ran = ::GetTickCount() - start;
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), "Prohledáno: 301 / 301" + kTen);
    EXPECT_TRUE(treeInvalidated) << "the count stood for the large file unseen";
    EXPECT_GT(treePaintsWhileStanding, 0) << "the window was not painted during the run";
    EXPECT_LE(labelPaints, static_cast<int>(ran / 16 + 4))
        << labelPaints << " paints in " << ran << " ms";
}

// A folder of small files and, last, zeros that take a while to scan.
std::string FolderWithALargeFileLast(const std::string& folder, int smallFiles) {
    MakeFolder(folder);
    for (int i = 0; i < smallFiles; ++i)
        WriteFile(folder + "\\a" + std::to_string(1000 + i) + ".c", "{(}");
    HANDLE large = ::CreateFileW(WideFromUtf8(folder + "\\zz.bin").c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(large, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 512 << 20;
    EXPECT_TRUE(::SetFilePointerEx(large, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(large));
    ::CloseHandle(large);
    return folder;
}

// A run is stopped by "Zastavit", its Alt key or Esc, within the large file
// it is in, which the result line names: the result line then says what was
// done, the reports hold whole lines of it, and the window is at rest again.
TEST_F(MainWindow, StopEscAndAltZStopARun) {
    std::string folder = FolderWithALargeFileLast(files_ / "src", 3);
    OpenWindowOn(folder);
    Form1->SlowFile = std::chrono::milliseconds(0);
    EXPECT_FALSE(Form1->StopButton->Enabled()) << "at rest";
    HWND stop = Form1->StopButton->Handle();
    struct TInput {
        const char* What;
        HWND Window;
        UINT Message;
        WPARAM WParam;
        LPARAM LParam;
    };
    const std::vector<TInput> stops = {
        {"Zastavit", stop, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)},
        {"Esc", Form1->Button1->Handle(), WM_KEYDOWN, VK_ESCAPE, 1},
        {"Alt+Z", Form1->Button1->Handle(), WM_SYSKEYDOWN, 'Z', 1 | (1 << 29)},
    };
    for (const TInput& input : stops) {
        SCOPED_TRACE(input.What);
        bool posted = false, stopEnabled = false;
        std::string fileLine;
        {
            TPaintWatch watch(Form1->ResultLabel->Handle(), [&] {
                std::string line = WindowTextOf(Form1->ResultLabel->Handle());
                if (posted || line.rfind("Prohledávám", 0) != 0) return;
                posted = true;
                stopEnabled = Form1->StopButton->Enabled();
                fileLine = line;
                ::PostMessageW(input.Window, input.Message, input.WParam, input.LParam);
            });
            ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
        }
        EXPECT_TRUE(posted) << "the large file was never shown";
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(stopEnabled);
        EXPECT_EQ(fileLine.rfind("Prohledávám zz.bin — ", 0), 0u) << fileLine;
        EXPECT_EQ(WindowTextOf(Form1->ResultLabel->Handle()),
                  "Přerušeno — Prohledáno 3 z 4 souborů");
        EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), "Prohledáno: 3 / 4" + kTen);
        EXPECT_FALSE(Form1->StopButton->Enabled());
        std::string plain = ReadFile("vystup.txt");
        EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 4) << "the header, three findings";
    }
}

// A close asked for during a run stops it, and the window closes as any
// close does, conf.ini written.
TEST_F(MainWindow, ACloseDuringARunStopsItAndCloses) {
    std::string folder = FolderWithALargeFileLast(files_ / "src", 2);
    OpenWindowOn(folder);
    Form1->SlowFile = std::chrono::milliseconds(0);
    bool posted = false;
    {
        TPaintWatch watch(Form1->ResultLabel->Handle(), [&] {
            if (posted || WindowTextOf(Form1->ResultLabel->Handle()).rfind("Prohledávám", 0) != 0)
                return;
            posted = true;
            ::PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        });
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
        Application->ProcessMessages();
    }
    EXPECT_TRUE(posted);
    EXPECT_EQ(Form1->Handle(), nullptr) << "the window closed";
    EXPECT_EQ(ReadFile("conf.ini"), folder + "\r\n");
    std::string plain = ReadFile("vystup.txt");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 3) << "stopped in the large file";
}

// After a run the window tells its result and where the reports are, and
// offers to open the plain report and to copy the BBCode one; a failed run
// says so, and a folder change clears it all.
TEST_F(MainWindow, TheResultOfARunAndWhatCanBeDoneWithIt) {
    std::string folder = Folder("src", 0), clean = Folder("cisty", 0);
    WriteFile(folder + "\\a.c", "{(}\r\n{]}");
    WriteFile(clean + "\\b.c", "{()}");
    RecordOpenedDocuments();
    OpenWindowOn(folder);
    HWND result = Form1->ResultLabel->Handle();
    EXPECT_EQ(WindowTextOf(result), "");
    EXPECT_FALSE(Form1->OpenReportButton->Enabled());

    const std::string where = " — vystup.txt a vystupBB.txt v " + work_.Path();
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(WindowTextOf(result), "Nalezeno: 2" + where) << "read by screen readers";
    EXPECT_TRUE(Form1->OpenReportButton->Enabled());
    EXPECT_EQ(::GetNextDlgTabItem(Form1->Handle(), Form1->Button1->Handle(), FALSE),
              Form1->OpenReportButton->Handle())
        << "after Go! in the tab order";
    ::SendMessageW(Form1->OpenReportButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(opened, std::vector<std::string>{work_ / "vystup.txt"});

    // The BBCode report as Unicode text: its Windows-1250 phrases decoded.
    ::SendMessageW(Form1->CopyBBCodeButton->Handle(), BM_CLICK, 0, 0);
    std::string copied = ClipboardText();
    EXPECT_EQ(copied, "[color=#008040][b][u]*** Výstup pro adresář: " + folder +
                          "[/u][/b][/color]\r\n"
                          " - V souboru \"[color=#FF8000]" +
                          folder +
                          "\\a.c[/color]\" v NODu, "
                          "který začíná na řádce [b]1[/b] chybí [b]1x[/b] pravá kulatá závorka - "
                          "[color=#FF0000][b])[/b][/color] .\r\n"
                          " - V souboru \"[color=#FF8000]" +
                          folder +
                          "\\a.c[/color]\" v NODu, "
                          "který začíná na řádce [b]2[/b] chybí [b]1x[/b] levá hranatá závorka - "
                          "[color=#FF0000][b][[/b][/color] .\r\n");

    Form1->ShellTreeView1->SetPath(clean);
    EXPECT_EQ(WindowTextOf(result), "") << "a folder change clears the result";
    EXPECT_TRUE(Form1->CopyBBCodeButton->Enabled()) << "the reports are still there";
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(WindowTextOf(result), "Bez nálezů" + where);
    ASSERT_TRUE(::DeleteFileW(WideFromUtf8(clean + "\\b.c").c_str()));
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(WindowTextOf(result), "Prohledávání selhalo, zprávy jsou neúplné");
}

// Presses keys as the window gets them, with Ctrl held where asked.
void PressKey(HWND window, UINT key, bool withControl) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = withControl ? 0x80 : 0;
    ::SetKeyboardState(keys);
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    Application->ProcessMessages();
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
}

// The findings of a run in a window of their own, a row a finding at the
// line an editor shows it; a column's head sorts, Enter opens the row's
// file, Ctrl+C copies the selected rows as --format=gnu lines.
TEST_F(MainWindow, TheFindingsInAWindowOfTheirOwn) {
    std::string folder = Folder("src", 0);
    WriteFile(folder + "\\b.c", "int x;\n\n  {(\n}\n");
    WriteFile(folder + "\\a.c", "{]}\r\n{[}");
    RecordOpenedDocuments();
    OpenWindowOn(folder);
    EXPECT_FALSE(Form1->FindingsButton->Enabled()) << "no run yet";
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(Form1->FindingsButton->Enabled());
    ::SendMessageW(Form1->FindingsButton->Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();
    ASSERT_TRUE(Form1->FindingsWindow && Form1->FindingsWindow->Visible());
    TFindingsWindow& window = *Form1->FindingsWindow;
    EXPECT_EQ(WindowTextOf(window.Handle()), "Nálezy — 3");
    EXPECT_EQ(::GetWindow(window.Handle(), GW_OWNER), Form1->Handle());
    HWND view = window.View();
    auto row = [&](int r) {
        std::string text;
        for (int column = 0; column < 3; ++column) {
            wchar_t cell[200] = {};
            ListView_GetItemText(view, r, column, cell, 200);
            text += (column ? " " : "") + Utf8FromWide(cell);
        }
        return text;
    };
    ASSERT_EQ(ListView_GetItemCount(view), 3);
    EXPECT_EQ(row(0), "a.c 1 1x levá hranatá závorka - [");
    EXPECT_EQ(row(1), "a.c 2 1x pravá hranatá závorka - ]");
    EXPECT_EQ(row(2), "b.c 3 1x pravá kulatá závorka - )") << "the line an editor shows";
    auto clickHead = [&](int column) {
        NMLISTVIEW click{};
        click.hdr = {view, static_cast<UINT_PTR>(::GetDlgCtrlID(view)), LVN_COLUMNCLICK};
        click.iItem = -1;
        click.iSubItem = column;
        ::SendMessageW(window.Handle(), WM_NOTIFY, click.hdr.idFrom,
                       reinterpret_cast<LPARAM>(&click));
    };
    clickHead(0);
    EXPECT_EQ(row(0), "a.c 1 1x levá hranatá závorka - [");
    clickHead(0);
    EXPECT_EQ(row(0), "b.c 3 1x pravá kulatá závorka - )") << "a second click: the other way";

    ::SetFocus(view);
    PressKey(view, VK_RETURN, false);
    EXPECT_EQ(opened, std::vector<std::string>{folder + "\\b.c"});
    PressKey(view, 'A', true);
    PressKey(view, 'C', true);
    std::string copied = ClipboardText();
    EXPECT_EQ(copied,
              folder + "\\b.c:3:3: warning: blok chybí 1x pravá kulatá závorka - )\r\n" + folder +
                  "\\a.c:1:1: warning: blok chybí 1x levá hranatá závorka - [\r\n" + folder +
                  "\\a.c:2:1: warning: blok chybí 1x pravá hranatá závorka - ]\r\n");
    EXPECT_EQ(WindowTextOf(view), "Nálezy") << "what screen readers name it by";
    PressKey(view, VK_ESCAPE, false);
    EXPECT_FALSE(window.Visible()) << "Esc hides it";
    EXPECT_TRUE(::IsWindow(window.Handle()));
}

// A run that cannot start, over a folder deleted since it was shown or with
// a report another program holds, names what failed, says that the last
// reports stay, and leaves them byte for byte.
TEST_F(MainWindow, ARunThatCannotStartLeavesTheLastReports) {
    std::string folder = Folder("src", 0);
    WriteFile(folder + "\\a.c", "{(}");
    OpenWindowOn(folder);
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(errors.empty());
    const std::string plain = ReadFile("vystup.txt"), bbcode = ReadFile("vystupBB.txt");
    ASSERT_NE(plain.find("a.c"), std::string::npos);
    HWND result = Form1->ResultLabel->Handle();

    std::string empty = files_ / "prazdna", full = files_ / "plna";
    std::unique_ptr<TWriteLock> held;
    struct TCase {
        const char* What;
        std::function<std::string()> Break; // makes the fault; the error expected
    };
    const std::vector<TCase> cases = {
        {"an empty folder deleted",
         [&] {
             MakeFolder(empty);
             Form1->ShellTreeView1->SetPath(empty);
             EXPECT_TRUE(::RemoveDirectoryW(WideFromUtf8(empty).c_str()));
             return "Error setting path: \"" + empty + "\"";
         }},
        {"a folder of files deleted",
         [&] {
             MakeFolder(full);
             WriteFile(full + "\\b.c", "{[}");
             Form1->ShellTreeView1->SetPath(full);
             EXPECT_TRUE(::DeleteFileW(WideFromUtf8(full + "\\b.c").c_str()));
             EXPECT_TRUE(::RemoveDirectoryW(WideFromUtf8(full).c_str()));
             return "Error setting path: \"" + full + "\"";
         }},
        {"a report held by another program",
         [&] {
             Form1->ShellTreeView1->SetPath(folder);
             held = std::make_unique<TWriteLock>("vystup.txt");
             return "I/O error 32.\n" + work_ / "vystup.txt" +
                    "\nZprávu má otevřenou jiný program.";
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        errors.clear();
        std::string expected = c.Break();
        ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
        held.reset();
        EXPECT_EQ(errors, std::vector<std::string>{expected});
        EXPECT_EQ(WindowTextOf(result), "Prohledávání se nespustilo, zprávy zůstaly beze změny");
        EXPECT_EQ(ReadFile("vystup.txt"), plain);
        EXPECT_EQ(ReadFile("vystupBB.txt"), bbcode);
    }
}

// The working directory scanned twice: the second run lists the reports of
// the first, and leaves them out, counting them as done.
TEST_F(MainWindow, ItsOwnWorkingDirectoryCanBeScannedAgain) {
    WriteFile("a.c", "{(}");
    OpenWindowOn(work_.Path());
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(errors.empty());
    const std::string plain = ReadFile("vystup.txt");
    ::PostMessageW(Form1->ShellTreeView1->Handle(), WM_KEYDOWN, VK_F5, 1);
    Application->ProcessMessages();
    ASSERT_EQ(Form1->ShellListView1->Count(), 4); // a.c conf.ini vystup.txt vystupBB.txt
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ReadFile("vystup.txt"), plain);
    EXPECT_EQ(WindowTextOf(Form1->Label2->Handle()), "Prohledáno: 4 / 4" + kTen);
    EXPECT_EQ(WindowTextOf(Form1->ResultLabel->Handle()),
              "Nalezeno: 1 — vystup.txt a vystupBB.txt v " + work_.Path());
}

// What a screen reader learns through the system's accessible objects
// (MSAA): the labels are text, the gauge a progress bar whose value is the
// files done, and the gauge, the tree and the list are named.
TEST_F(MainWindow, ScreenReadersKnowWhatEachControlIs) {
    std::string folder = Folder("src", 3);
    OpenWindowOn(folder);
    struct TSeen {
        long Role = 0;
        std::string Name, Value;
    };
    auto seen = [](HWND window) {
        TSeen result;
        IAccessible* object = nullptr;
        if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&object))))
            return result;
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT role{};
        if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4)
            result.Role = role.lVal;
        BSTR text = nullptr;
        if (SUCCEEDED(object->get_accName(self, &text)) && text) result.Name = Utf8FromWide(text);
        ::SysFreeString(text);
        text = nullptr;
        if (SUCCEEDED(object->get_accValue(self, &text)) && text) result.Value = Utf8FromWide(text);
        ::SysFreeString(text);
        object->Release();
        return result;
    };
    TSeen progress = seen(Form1->Label2->Handle());
    EXPECT_EQ(progress.Role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(progress.Name, "Prohledáno: 0 / 3" + kTen);
    EXPECT_EQ(seen(Form1->ResultLabel->Handle()).Role, ROLE_SYSTEM_STATICTEXT);
    TSeen gauge = seen(Form1->Gauge1->Handle());
    EXPECT_EQ(gauge.Role, ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(gauge.Name, "Prohledané soubory");
    EXPECT_EQ(gauge.Value, "0");
    EXPECT_EQ(seen(Form1->ShellTreeView1->Handle()).Name, "Složky");
    EXPECT_EQ(seen(Form1->ShellListView1->Handle()).Name, "Soubory");
    ::SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(seen(Form1->Gauge1->Handle()).Value, "3");
    EXPECT_EQ(seen(Form1->ResultLabel->Handle()).Name,
              "Bez nálezů — vystup.txt a vystupBB.txt v " + work_.Path());
}

// A file of a type the system knows no program for opens in Notepad.
TEST_F(MainWindow, ADocumentWithoutAProgramOpensInNotepad) {
    std::string file = files_ / "zprava.kolbrant-bez-programu";
    WriteFile(file, "text");
    Application->OpenDocument(file);
    HWND notepad = nullptr;
    for (int attempt = 0; attempt < 200 && !notepad; ++attempt) {
        ::Sleep(50);
        for (HWND window = nullptr;
             (window = ::FindWindowExW(nullptr, window, L"Notepad", nullptr));)
            if (WindowTextOf(window).find("zprava.kolbrant-bez-programu") != std::string::npos)
                notepad = window;
    }
    ASSERT_NE(notepad, nullptr) << "no Notepad showed the file";
    ::PostMessageW(notepad, WM_CLOSE, 0, 0);
}

// A folder is reached by dropping it (a file: its folder) or by typing its
// path after Ctrl+L; F1 tells what the program is and its keys.
TEST_F(MainWindow, FoldersReachedByDropOrTypedPathAndTheAboutBox) {
    std::string folder = Folder("hluboko", 0), file = folder + "\\soubor.c";
    WriteFile(file, "{(}");
    std::vector<std::string> asked, told;
    std::optional<std::string> answer;
    Application->SetDesktopHooks({nullptr,
                                  [&](const std::string& title, const std::string& text) {
                                      told = {title, text};
                                  },
                                  [&](const std::string& title, const std::string& initial) {
                                      asked = {title, initial};
                                      return answer;
                                  }});
    OpenWindowOn(files_.Path());
    auto drop = [](const std::string& path) {
        ::SendMessageW(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(path)), 0);
    };
    drop(file);
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder) << "a dropped file selects its folder";
    ExpectShows(folder, 1);
    drop(files_.Path());
    EXPECT_EQ(Form1->ShellTreeView1->Path(), files_.Path());

    answer = folder;
    PressKey(Form1->ShellTreeView1->Handle(), 'L', true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Přejít do složky", files_.Path()}));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    // As Explorer's "Copy as path" gives it; a file, for its folder.
    Form1->ShellTreeView1->SetPath(files_.Path());
    answer = "\"" + file + "\"";
    PressKey(Form1->ShellTreeView1->Handle(), 'L', true);
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // A mistake is shown again the next time, to be mended.
    answer = "nic";
    PressKey(Form1->ShellTreeView1->Handle(), 'L', true);
    EXPECT_EQ(errors, std::vector<std::string>{"Error setting path: \"" + folder + "\\nic\""});
    answer.reset();
    PressKey(Form1->ShellTreeView1->Handle(), 'L', true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Přejít do složky", "nic"}));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder);

    PressKey(Form1->ShellTreeView1->Handle(), VK_F1, false);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "O programu");
    for (const std::string& part : {std::string("Kolbrant 0.3"), work_.Path(),
                                    std::string("conf.ini"), std::string("Ctrl+L")})
        EXPECT_NE(told[1].find(part), std::string::npos) << part;
    Application->SetDesktopHooks({});
}

TEST(TypedFolderPath, TakesThePathsUsersPaste) {
    TTempDir base;
    const std::string shown = base / "shown";
    MakeFolder(shown);
    WriteFile(shown + "\\file.c", "");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"KOLBRANT_TEST_FOLDER", WideFromUtf8(shown).c_str()));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Users\\x", "C:\\Users\\x"},
        {"  \"C:\\a folder\"\r\n", "C:\\a folder"},
        {"C:", "C:\\"},
        {"%KOLBRANT_TEST_FOLDER%\\sub", shown + "\\sub"},
        {"%KOLBRANT_NO_SUCH_VARIABLE%", shown + "\\%KOLBRANT_NO_SUCH_VARIABLE%"},
        {"file:///C:/a%20b/c", "C:\\a b\\c"},
        {"file://server/share/x", "\\\\server\\share\\x"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"sub", shown + "\\sub"},
        {shown + "\\file.c", shown},
        {"file.c", shown},
        {" ", ""},
    };
    for (const auto& [typed, path] : cases)
        EXPECT_EQ(TypedFolderPath(typed, shown), path) << "typed: " << typed;
    ::SetEnvironmentVariableW(L"KOLBRANT_TEST_FOLDER", nullptr);
}

TEST_F(MainWindow, FolderTreeLoadsOnOpeningAndF5ReadsTheFoldersAgain) {
    std::string folder = Folder("p", 0);
    MakeFolder(folder + "\\a");
    MakeFolder(folder + "\\b");
    OpenWindowOn(folder);
    HWND tree = Form1->ShellTreeView1->Handle();
    HTREEITEM selected = TreeView_GetSelection(tree);
    TreeView_Expand(tree, selected, TVE_EXPAND);
    EXPECT_EQ(TreeChildTexts(tree, selected), (std::vector<std::string>{"a", "b"}));

    MakeFolder(folder + "\\a2");
    ASSERT_TRUE(::RemoveDirectoryW(WideFromUtf8(folder + "\\b").c_str()));
    // Renamed in case only (made anew: wine renames in case as a no-op): the
    // same folder, under its new name.
    ASSERT_TRUE(::RemoveDirectoryW(WideFromUtf8(folder + "\\a").c_str()));
    MakeFolder(folder + "\\A");
    WriteFile(folder + "\\new.txt", "");
    ::PostMessageW(tree, WM_KEYDOWN, VK_F5, 1);
    Application->ProcessMessages();
    EXPECT_EQ(TreeView_GetSelection(tree), selected);
    EXPECT_EQ(TreeChildTexts(tree, selected), (std::vector<std::string>{"A", "a2"}));
    ExpectShows(folder, 1);
}

// A folder made after the tree was read and reached by its path stands in
// the tree's order, and F5 puts every folder back in it; the selected folder
// stays plain to see when the tree has no focus.
TEST_F(MainWindow, TheTreeStaysInOrderAndItsSelectionSeen) {
    std::string folder = Folder("p", 0);
    for (const char* name : {"a", "c"})
        MakeFolder(folder + "\\" + name);
    OpenWindowOn(folder);
    HWND tree = Form1->ShellTreeView1->Handle();
    HTREEITEM parent = TreeView_GetSelection(tree);
    TreeView_Expand(tree, parent, TVE_EXPAND);
    MakeFolder(folder + "\\b");
    Form1->ShellTreeView1->SetPath(folder + "\\b");
    EXPECT_EQ(TreeChildTexts(tree, parent), (std::vector<std::string>{"a", "b", "c"}));
    // Renamed from the last place to the first: F5 moves it there.
    ASSERT_TRUE(
        ::MoveFileW(WideFromUtf8(folder + "\\c").c_str(), WideFromUtf8(folder + "\\0").c_str()));
    ::PostMessageW(tree, WM_KEYDOWN, VK_F5, 1);
    Application->ProcessMessages();
    EXPECT_EQ(TreeChildTexts(tree, parent), (std::vector<std::string>{"0", "a", "b"}));
    EXPECT_EQ(Form1->ShellTreeView1->Path(), folder + "\\b");

    ::SetFocus(Form1->Button1->Handle());
    ::RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT text{};
    ASSERT_TRUE(TreeView_GetItemRect(tree, TreeView_GetSelection(tree), &text, TRUE));
    HDC context = ::GetDC(tree);
    COLORREF selected = ::GetPixel(context, text.left + 1, (text.top + text.bottom) / 2);
    COLORREF background = ::GetPixel(context, text.right + 8, (text.top + text.bottom) / 2);
    ::ReleaseDC(tree, context);
    auto rgb = [](COLORREF c) { return TRgb{GetRValue(c), GetGValue(c), GetBValue(c)}; };
    EXPECT_GE(ContrastRatio(rgb(selected), rgb(background)), 3.0)
        << std::hex << selected << " on " << background;
}

// A folder without subfolders shows no expand button before it is opened, and
// F5 tells again; a folder set by its path stands towards the tree's middle.
TEST_F(MainWindow, TheTreeShowsButtonsOnlyForFoldersWithSubfolders) {
    std::string folder = Folder("p", 0);
    for (int i = 0; i < 60; ++i)
        MakeFolder(folder + "\\m" + std::to_string(100 + i));
    MakeFolder(folder + "\\m100\\inner");
    OpenWindowOn(folder);
    HWND tree = Form1->ShellTreeView1->Handle();
    HTREEITEM selected = TreeView_GetSelection(tree);
    TreeView_Expand(tree, selected, TVE_EXPAND);
    auto hasButton = [&](int row) {
        HTREEITEM item = TreeView_GetChild(tree, selected);
        for (int i = 0; i < row; ++i)
            item = TreeView_GetNextSibling(tree, item);
        TVITEMW data{};
        data.mask = TVIF_CHILDREN;
        data.hItem = item;
        TreeView_GetItem(tree, &data);
        return data.cChildren != 0;
    };
    EXPECT_TRUE(hasButton(0)) << "m100 holds a folder";
    EXPECT_FALSE(hasButton(1)) << "m101 holds none";
    MakeFolder(folder + "\\m101\\new");
    ::PostMessageW(tree, WM_KEYDOWN, VK_F5, 1);
    Application->ProcessMessages();
    EXPECT_TRUE(hasButton(1)) << "F5 sees the new subfolder";

    Form1->ShellTreeView1->SetPath(folder + "\\m140");
    RECT item{}, view{};
    ASSERT_TRUE(TreeView_GetItemRect(tree, TreeView_GetSelection(tree), &item, TRUE));
    ::GetClientRect(tree, &view);
    EXPECT_GT(item.top, view.bottom / 4);
    EXPECT_LT(item.bottom, view.bottom * 3 / 4);
}

TEST_F(MainWindow, FileListShowsNamesInOrderAndWhole) {
    std::string folder = files_ / "src";
    MakeFolder(folder);
    const std::vector<std::string> names = {"a10.txt", "a2.txt", "B.txt",
                                            "dlouhý název souboru se mnoha slovy.txt"};
    for (const std::string& name : names)
        WriteFile(folder + "\\" + name, "");
    OpenWindowOn(folder);
    HWND list = Form1->ShellListView1->Handle();
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"a2.txt", "a10.txt", "B.txt", names[3]}));
    int widest = ListView_GetStringWidth(list, WideFromUtf8(names[3]).c_str());
    EXPECT_GT(ListView_GetColumnWidth(list, 0), widest + 16) << "the longest name shows whole";

    Form1->ShellListView1->ShowFolder(files_ / "nic");
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    EXPECT_EQ(Form1->ShellListView1->EmptyHint(),
              "Složku nelze číst: cesta neexistuje nebo je neplatná")
        << "Windows gives a missing folder's path as not found";
}

TEST(Gauge, RepaintsAtOnceOnEachWholePercent) {
    TForm form;
    TGauge& gauge = *new TGauge(&form); // the form owns its controls
    gauge.SetBounds({0, 0, 400, 25});
    ::ShowWindow(form.Handle(), SW_SHOWNA);
    Application->ProcessMessages();
    int paints = 0;
    TPaintWatch watch(gauge.Handle(), [&] { ++paints; });
    gauge.SetMaxValue(1000);
    for (int progress = 1; progress <= 1000; ++progress)
        gauge.SetProgress(progress);
    EXPECT_EQ(paints, 100) << "1% to 100%, each at once";
    EXPECT_EQ(gauge.Text(), "100%");
    gauge.SetMaxValue(0);
    EXPECT_EQ(gauge.Text(), "0%");
}

// The program itself, started as a user starts it, driven from outside.
class WindowProgram : public ::testing::Test {
protected:
    struct TWindows {
        HWND Form = nullptr, Button = nullptr, Progress = nullptr;
    };

    // The program's main window and two of its controls, once it shows them.
    TWindows WaitForWindow(DWORD processId) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            TWindows found;
            std::pair<DWORD, TWindows*> search{processId, &found};
            ::EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto* search = reinterpret_cast<std::pair<DWORD, TWindows*>*>(data);
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(window, &owner);
                    if (owner != search->first || !::IsWindowVisible(window) ||
                        WindowTextOf(window) != "Vemarik - Kolbrant v0.3")
                        return TRUE;
                    search->second->Form = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            if (found.Form) {
                found.Button = ::FindWindowExW(found.Form, nullptr, L"BUTTON", L"&Go!");
                for (HWND label = nullptr;
                     (label = ::FindWindowExW(found.Form, label, L"KolbrantLabel", nullptr));)
                    if (WindowTextOf(label).rfind("Prohledáno", 0) == 0) found.Progress = label;
                if (found.Button && found.Progress) return found;
            }
            ::Sleep(100);
        }
        return {};
    }

    // Starts the program in the test's working folder, presses "Go!" once its
    // window shows a folder of this many files, closes the window and
    // returns the program's exit code; -1 when the window never came or the
    // program did not end.
    int RunOnce(int files) {
        std::wstring program = WideFromUtf8(test::BesideTestProgram(KOLBRANT_WINDOW_PROGRAM));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring commandLine = L"kolbrant.exe";
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, WideFromUtf8(work_.Path()).c_str(), &startup, &process))
            return -1;
        TWindows windows = WaitForWindow(process.dwProcessId);
        DWORD exitCode = static_cast<DWORD>(-1);
        if (windows.Form && windows.Button && windows.Progress) {
            const std::string count = std::to_string(files);
            EXPECT_EQ(WindowTextOf(windows.Progress), "Prohledáno: 0 / " + count + kTen);
            // The click's handler runs the whole scan before the call returns.
            ::SendMessageW(windows.Button, BM_CLICK, 0, 0);
            EXPECT_EQ(WindowTextOf(windows.Progress),
                      "Prohledáno: " + count + " / " + count + kTen);
            ::PostMessageW(windows.Form, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
                ::GetExitCodeProcess(process.hProcess, &exitCode);
        }
        if (exitCode == static_cast<DWORD>(-1)) ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return static_cast<int>(exitCode);
    }

    TTempDir files_, work_;
};

TEST_F(WindowProgram, ScansTheRememberedFolderAndSavesItAtClose) {
    std::string folder = files_ / "src";
    MakeFolder(folder);
    WriteFile(folder + "\\one.c", "{(}\r\n");
    WriteFile(folder + "\\two.c", "{[]}");
    WriteFile(work_ / "conf.ini", folder + "\r\n");
    EXPECT_EQ(RunOnce(2), 0);

    std::string plain = ReadFile(work_ / "vystup.txt");
    EXPECT_NE(plain.find(AnsiFromUtf8(folder + "\\one.c")), std::string::npos) << plain;
    EXPECT_EQ(plain.find("two.c"), std::string::npos) << "balanced blocks make no finding";
    EXPECT_FALSE(ReadFile(work_ / "vystupBB.txt").empty());
    EXPECT_EQ(ReadFile(work_ / "conf.ini"), AnsiFromUtf8(folder) + "\r\n");
}

// A folder whose path is longer than MAX_PATH opens, is scanned and is
// remembered as any other.
TEST_F(WindowProgram, ScansAFolderPastMaxPath) {
    std::string deep = test::DeepFolderWithFile(files_.Path(), 300, "a.c", "{(}");
    WriteFile(work_ / "conf.ini", deep + "\r\n");
    EXPECT_EQ(RunOnce(1), 0);
    std::string plain = ReadFile(work_ / "vystup.txt");
    EXPECT_NE(plain.find("\"" + deep + "\\a.c\""), std::string::npos) << plain;
    EXPECT_EQ(ReadFile(work_ / "conf.ini"), deep + "\r\n");
}

} // namespace
} // namespace kolbrant

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kolbrant::TApplication application(argc, argv);
    application.Initialize();
    return RUN_ALL_TESTS();
}
