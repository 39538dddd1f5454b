#include "Unit1.h"

#include "Application.h"
#include "FindingsList.h"
#include "FindingsWindow.h"
#include "IoError.h"
#include "Path.h"
#include "ReportGuard.h"
#include "ReportPath.h"
#include "ScanReports.h"
#include "ScanStop.h"
#include "ShellFolders.h"
#include "TextFile.h"
#include "TypedPath.h"

namespace kolbrant {

TForm1* Form1 = nullptr;

namespace {

const std::string kTrailingSpaces(10, ' ');

// The remembered folder: one line and CR LF, in the working directory; the
// path is written as raw bytes (on Windows in the ANSI code page).
const std::string kConfName = "conf.ini";

// A failed run tells whether it cost the last reports.
const char* const kRunFailed = "Prohledávání selhalo, zprávy jsou neúplné";
const char* const kRunNotStarted = "Prohledávání se nespustilo, zprávy zůstaly beze změny";

// A display shows a new picture about 60 times a second.
constexpr std::chrono::milliseconds kFrame(16);

// "Prohledáno 1032 z 100000 souborů": the run's counts on the result line.
std::string RunCountsText(const TScanProgress& progress) {
    return "Prohledáno " + std::to_string(progress.FilesDone) + " z " +
           std::to_string(progress.FilesListed) +
           (progress.FilesListed == 1 ? " souboru" : " souborů");
}

std::string ProgressText(std::int64_t filesDone, std::int64_t filesListed) {
    return "Prohledáno: " + std::to_string(filesDone) + " / " + std::to_string(filesListed) +
           kTrailingSpaces;
}

// The files a run scans: the listed ones but the window's own reports, which
// a folder that is the working directory lists (the run would find them held
// for writing), with the number of listed files done after each; the
// reports count as done when passed.
struct TFilesToScan {
    std::vector<std::string> Paths;
    std::vector<std::int64_t> ListedDone;
};

TFilesToScan FilesToScan(std::vector<std::string> listed) {
    std::vector<std::size_t> own = OwnReportEntries(listed);
    TFilesToScan files;
    files.Paths.reserve(listed.size());
    files.ListedDone.reserve(listed.size());
    for (std::size_t i = 0, next = 0; i < listed.size(); ++i) {
        if (next < own.size() && own[next] == i) {
            ++next;
            continue;
        }
        files.Paths.push_back(std::move(listed[i]));
        files.ListedDone.push_back(static_cast<std::int64_t>(i) + 1);
    }
    return files;
}

} // namespace

TForm1::TForm1() = default;
TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    SetCaption("Vemarik - Kolbrant v0.3");
    SetPosition(191, 114);
    SetClientSize(862, 606);
    SetMinOuterSize(640, 480);
    SetColor(clBtnFace);
    SetFont("MS Sans Serif", -11);
    OnCreate = [] { Form1->FormCreate(); };
    OnResize = [] { Form1->FormResize(); };
    OnClose = [] { Form1->FormClose(); };

    Label2 = new TLabel(this);
    Label2->SetCaption("Prohledáno: 0 / 0" + kTrailingSpaces);
    PlaceControl(Label2, 8, 552, akLeft | akBottom);

    Gauge1 = new TGauge(this);
    PlaceControl(Gauge1, 8, 568, 841, 25, akLeft | akRight | akBottom);
    // For screen readers: what the gauge counts, what the tree and list hold.
    SetAccessibleName(Gauge1, "Prohledané soubory");

    Label5 = new TLabel(this);
    Label5->SetCaption("   ");
    PlaceControl(Label5, 328, 8, akTop | akRight);
    // A long path is elided in the middle over the file list, whose edges
    // the label keeps, and shown whole in its tooltip.
    Label5->SetMaxWidth(521);

    ShellTreeView1 = new TShellTreeView(this);
    PlaceControl(ShellTreeView1, 8, 8, 313, 473, akLeft | akTop | akRight | akBottom);
    ShellTreeView1->OnChange = [] { Form1->ShellTreeView1Change(); };

    ShellListView1 = new TShellListView(this);
    PlaceControl(ShellListView1, 328, 32, 521, 449, akTop | akRight | akBottom);
    SetAccessibleName(ShellTreeView1, "Složky");
    SetAccessibleName(ShellListView1, "Soubory");
    ShellTreeView1->SetLinkedFileList(ShellListView1);

    Button1 = new TButton(this);
    // Alt+G, and Enter in the tree or the list, press it.
    Button1->SetCaption("&Go!");
    PlaceControl(Button1, 8, 488, 273, 57, akLeft | akBottom);
    Button1->OnClick = [] { Form1->Button1Click(); };

    ResultLabel = new TLabel(this);
    ResultLabel->SetCaption("");
    PlaceControl(ResultLabel, 290, 492, akLeft | akBottom);
    ResultLabel->SetMaxWidth(559);

    OpenReportButton = new TButton(this);
    OpenReportButton->SetCaption("&Otevřít zprávu");
    PlaceControl(OpenReportButton, 290, 514, 140, 28, akLeft | akBottom);
    OpenReportButton->OnClick = [] { Form1->OpenReportButtonClick(); };

    CopyBBCodeButton = new TButton(this);
    CopyBBCodeButton->SetCaption("&Kopírovat BBCode");
    PlaceControl(CopyBBCodeButton, 436, 514, 140, 28, akLeft | akBottom);
    CopyBBCodeButton->OnClick = [] { Form1->CopyBBCodeButtonClick(); };
    OpenReportButton->SetEnabled(false);
    CopyBBCodeButton->SetEnabled(false);

    // The last run's findings in a window of their own.
    FindingsButton = new TButton(this);
    FindingsButton->SetCaption("&Nálezy");
    PlaceControl(FindingsButton, 582, 514, 100, 28, akLeft | akBottom);
    FindingsButton->OnClick = [] { Form1->FindingsButtonClick(); };
    FindingsButton->SetEnabled(false);

    // Stops a run (as Esc and a close do), the one input a run takes.
    StopButton = new TButton(this);
    StopButton->SetCaption("&Zastavit");
    PlaceControl(StopButton, 688, 514, 100, 28, akLeft | akBottom);
    StopButton->OnClick = [] { Form1->StopButtonClick(); };
    StopButton->SetEnabled(false);
    Application->TakeWhileHolding(StopButton);

    AddShortcut("Ctrl+L", [] { Form1->GoToTypedFolder(); });
    AddShortcut("F1", [] { Form1->ShowAbout(); });
    SetOnDropPath([](const std::string& path) { Form1->GoToDroppedPath(path); });

    SetTabOrder(
        {ShellTreeView1, ShellListView1, Button1, OpenReportButton, CopyBBCodeButton, StopButton});
    SetDefaultButton(Button1);
}

void TForm1::FormCreate() {
    Form1->LoadRememberedFolder();
    Form1->Label5->SetCaption(DisplayPath(Form1->ShellTreeView1->Path()));
}

// The last reports can be opened and copied whenever the working directory
// holds them, also those of an earlier start.
// "Nálezy" needs a run of this session that found something.
void TForm1::ShowReportButtons() {
    Form1->OpenReportButton->SetEnabled(FileExists(kPlainReportName));
    Form1->CopyBBCodeButton->SetEnabled(Form1->lastRun_ || FileExists(kBBCodeReportName));
    Form1->FindingsButton->SetEnabled(Form1->lastRun_ && Form1->lastRun_->Count() > 0);
}

void TForm1::FindingsButtonClick() {
    if (!Form1->lastRun_) return;
    if (!Form1->FindingsWindow) Form1->FindingsWindow = std::make_unique<TFindingsWindow>(Form1);
    Form1->FindingsWindow->ShowFindings(std::make_unique<TFindingsList>(Form1->lastRun_));
}

// The window is never smaller than 640 x 480, but on a screen whose free
// area is smaller (a small screen at a large scale): then it keeps to that.
void TForm1::FormResize() {
    int minWidth = MinimumWithin(640, Form1->WorkAreaWidth());
    int minHeight = MinimumWithin(480, Form1->WorkAreaHeight());
    if (Form1->Width() < minWidth) Form1->SetWidth(minWidth);
    if (Form1->Height() < minHeight) Form1->SetHeight(minHeight);
}

void TForm1::FormClose() {
    Form1->SaveRememberedFolder();
}

// Reopens the folder of the last close. On a first start the file is created
// at once with the tree's initial folder. An empty line keeps that folder.
void TForm1::LoadRememberedFolder() {
    if (FileExists(kConfName)) {
        // A first line longer than any path (a stray binary or minified file)
        // names no folder: said at once, without reading the rest of it.
        std::string line =
            NamingFile(kConfName, [] { return ReadFirstLine(kConfName, kLongestPathBytes + 1); });
        if (line.size() > kLongestPathBytes) throw ESettingPath(PathFromReportText(line));
        Form1->ShellTreeView1->SetPath(PathFromReportText(line));
        return;
    }
    SaveRememberedFolder();
}

void TForm1::SaveRememberedFolder() {
    NamingFile(kConfName, [] {
        TTextFileWriter conf;
        conf.Create(kConfName);
        std::string storage;
        conf.Write(FolderPathText(Form1->ShellTreeView1->Path(), storage));
        conf.Write("\r\n");
        conf.Close();
    });
}

void TForm1::ShellTreeView1Change() {
    ShowFolderChange();
}

void TForm1::ShowFolderChange() {
    Form1->ResultLabel->SetCaption("");
    Form1->ShowReportButtons();
    int filesListed = Form1->ShellListView1->Count();
    Form1->Label2->SetCaption(ProgressText(0, filesListed));
    Form1->Gauge1->SetMaxValue(filesListed);
    Form1->Gauge1->SetProgress(0);
    Form1->Label5->SetCaption(DisplayPath(Form1->ShellTreeView1->Path()));
}

void TForm1::Button1Click() {
    Form1->Repaint();
    Form1->shownAt_ = Form1->fileStarted_ = std::chrono::steady_clock::now();
    bool reportsEmptied = false;
    TRunFindings run(Form1->ShellTreeView1->Path());
    TScanOptions options;
    options.WhileScanning = [](const TFileProgress& file) { Form1->KeepShowing(&file); };
    options.OnReportsEmptied = [&] {
        reportsEmptied = true;
        Form1->lastRun_.reset();
    };
    options.OnFindingWritten = [&](const TBracketFinding& finding) { run.Add(finding); };
    // Stop takes its clicks during the run alone, and goes when it ends.
    Form1->StopButton->SetEnabled(true);
    struct TStopEnds {
        ~TStopEnds() {
            Form1->StopButton->SetEnabled(false);
            Form1->ShowReportButtons();
        }
    } stopEnds;
    std::int64_t findings = 0;
    try {
        // A folder the list could not read, or one deleted or shut since, is
        // no clean folder: its error is shown, and the last reports stay.
        Form1->ShellListView1->RaiseListingError();
        if (std::exception_ptr error = FolderListingError(Form1->ShellTreeView1->Path()))
            std::rethrow_exception(error);
        const std::int64_t listed = Form1->ShellListView1->Count();
        Form1->runProgress_ = {0, listed};
        Form1->ResultLabel->SetCaption(RunCountsText(Form1->runProgress_));
        TFilesToScan files = FilesToScan(Form1->ShellListView1->ItemPaths());
        findings = RunBracketScan(
            Form1->ShellTreeView1->Path(), files.Paths,
            [&](const TScanProgress& progress) {
                Form1->ShowProgress({files.ListedDone[progress.FilesDone - 1], listed});
            },
            options);
        if (files.ListedDone.empty() || files.ListedDone.back() < listed)
            Form1->ShowProgress({listed, listed});
    } catch (const EScanInterrupted& stop) {
        // Stopped in the window: the reports hold whole lines of what was
        // done. A signal's stop ends the program.
        if (stop.Signal() != kStopAsked) throw;
        ClearScanStop();
        Form1->lastRun_ = std::make_shared<const TRunFindings>(std::move(run));
        Form1->ResultLabel->SetCaption("Přerušeno — " + RunCountsText(Form1->runProgress_));
        Form1->ResultLabel->Repaint();
        return;
    } catch (...) {
        Form1->ResultLabel->SetCaption(reportsEmptied ? kRunFailed : kRunNotStarted);
        throw;
    }
    Form1->lastRun_ = std::make_shared<const TRunFindings>(std::move(run));
    Form1->ShowRunResult(findings);
}

// Stop, Esc or a close during a run: the run ends between two blocks.
void TForm1::StopButtonClick() {
    RequestScanStop(kStopAsked);
}

namespace {

// The working directory, where the reports and conf.ini are.
std::string WorkingDirectory() {
    return NormalFolderPath(".").value_or(".");
}

} // namespace

// The result of a run that wrote its reports, and the actions on them.
void TForm1::ShowRunResult(std::int64_t findings) {
    Form1->ResultLabel->SetCaption(
        (findings == 0 ? std::string("Bez nálezů") : "Nalezeno: " + std::to_string(findings)) +
        " — vystup.txt a vystupBB.txt v " + DisplayPath(WorkingDirectory()));
    Form1->ShowReportButtons();
}

void TForm1::OpenReportButtonClick() {
    Application->OpenDocument(JoinPath(WorkingDirectory(), kPlainReportName));
}

// The BBCode report as text, ready to be pasted into a forum post: made from
// the last run's findings, so that every name is the one the window shows,
// else read from the report as it stands. No forum takes a post larger than
// kMostCopied; a larger report is not copied, and a box says so.
void TForm1::CopyBBCodeButtonClick() {
    constexpr std::size_t kMostCopied = 64 << 20;
    auto shown = [](std::string_view path) { return DisplayPath(std::string(path)); };
    std::optional<std::string> text;
    if (Form1->lastRun_) {
        text = BBCodeReportText(*Form1->lastRun_, shown, kMostCopied);
    } else {
        std::string report;
        bool whole = NamingFile(kBBCodeReportName, [&] {
            TInputFile file(kBBCodeReportName);
            unsigned char buffer[64 * 1024];
            while (std::size_t got = file.Read(buffer, sizeof buffer)) {
                report.append(reinterpret_cast<const char*>(buffer), got);
                if (report.size() > kMostCopied) return false;
            }
            file.Close();
            return true;
        });
        if (whole)
            text = BBCodeReportText(report, [](std::string_view bytes) {
                return DisplayPath(PathFromReportText(bytes));
            });
    }
    if (!text || text->size() > kMostCopied) {
        Application->ShowInformation(
            "Kopírovat BBCode",
            "Zpráva vystupBB.txt je větší než 64 MiB, tolik žádné fórum nepřijme. "
            "Otevřete ji a zkopírujte jen část, kterou potřebujete.");
        return;
    }
    Application->CopyText(*text);
}

// Ctrl+L: a folder reached by typing or pasting its path, in the forms users
// paste (TypedFolderPath). After a mistake the box shows the text again.
void TForm1::GoToTypedFolder() {
    std::string initial =
        Form1->retyped_.empty() ? DisplayPath(Form1->ShellTreeView1->Path()) : Form1->retyped_;
    Form1->retyped_.clear();
    std::optional<std::string> typed =
        Application->AskText("Přejít do složky", "Cesta ke složce:", initial);
    if (!typed) return;
    std::string path = TypedFolderPath(PathFromDisplay(*typed), Form1->ShellTreeView1->Path());
    try {
        if (path.empty()) throw ESettingPath(path);
        Form1->ShellTreeView1->SetPath(path);
    } catch (...) {
        Form1->retyped_ = *typed;
        throw;
    }
}

// A folder dropped from a file manager becomes the current one; a file, its folder.
void TForm1::GoToDroppedPath(const std::string& path) {
    Form1->ShellTreeView1->SetPath(NormalFolderPath(path) ? path : ParentFolder(path));
}

void TForm1::ShowAbout() {
    Application->ShowInformation(
        "O programu",
        "Kolbrant 0.3\n\n"
        "Hledá v textových souborech bloky ve složených závorkách { }, kterým chybí "
        "kulatá ( ) nebo hranatá [ ] závorka.\n\n"
        "Zprávy vystup.txt a vystupBB.txt a soubor conf.ini se zapisují do pracovní složky:\n" +
            DisplayPath(WorkingDirectory()) +
            "\n\n"
            "Licence: MIT\n\n"
            "Klávesy:\n"
            "F5 – znovu načte složky\n"
            "Ctrl+L – přejde do složky podle cesty\n"
            "F1 – tyto informace\n"
            "Alt+G, nebo Enter ve stromu, v seznamu či na „Go!“ – spustí prohledávání\n"
            "Alt+Z nebo Esc – zastaví prohledávání\n"
            "Alt+N – ukáže nálezy; v jejich okně Enter otevře soubor, Ctrl+C zkopíruje řádky");
}

// Each file's count is set at once; the screen takes it with the next frame
// (KeepShowing), and the last at once.
void TForm1::ShowProgress(const TScanProgress& progress) {
    Form1->Label2->SetCaption(ProgressText(progress.FilesDone, progress.FilesListed));
    Form1->Gauge1->SetProgress(progress.FilesDone);
    Form1->runProgress_ = progress;
    Form1->fileStarted_ = std::chrono::steady_clock::now();
    Form1->progressDue_ = true;
    if (progress.FilesDone == progress.FilesListed) {
        Form1->ResultLabel->SetCaption(RunCountsText(progress));
        Form1->Label2->Repaint();
        Form1->progressDue_ = false;
        return;
    }
    Form1->KeepShowing();
}

// Called after each file and between the blocks of a large one: at most once
// a frame, the progress text is painted and the window's other events but
// input are handled (paints, the window manager's pings), so that the window
// keeps pace with the display and never looks hung. Painting each file's
// count at once would cost far more than scanning small files. The result
// line, made then too, tells the run's counts, or for a file scanned for
// more than a second how far it is.
void TForm1::KeepShowing(const TFileProgress* file) {
    auto now = std::chrono::steady_clock::now();
    if (now - Form1->shownAt_ < kFrame) return;
    Form1->shownAt_ = now;
    if (file && file->Size > 0 && now - Form1->fileStarted_ >= Form1->SlowFile) {
        std::string name(file->Path.substr(file->Path.find_last_of("/\\") + 1));
        Form1->ResultLabel->SetCaption("Prohledávám " + DisplayPath(name) + " — " +
                                       std::to_string(file->BytesDone * 100 / file->Size) + " %");
        Form1->progressDue_ = true;
    } else if (Form1->progressDue_) {
        Form1->ResultLabel->SetCaption(RunCountsText(Form1->runProgress_));
    }
    if (Form1->progressDue_) {
        Form1->Label2->Repaint();
        Form1->ResultLabel->Repaint();
    }
    Form1->progressDue_ = false;
    Application->HandleEventsButInput();
}

} // namespace kolbrant
