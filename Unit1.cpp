#include "Unit1.h"

#include "Application.h"
#include "IoError.h"
#include "ReportPath.h"
#include "TextFile.h"

namespace kolbrant {

TForm1* Form1 = nullptr;

namespace {

const std::string kTrailingSpaces(10, ' ');

// The remembered folder: one line and CR LF, in the working directory; the
// path is written as raw bytes (on Windows in the ANSI code page).
const std::string kConfName = "conf.ini";

// A display shows a new picture about 60 times a second.
constexpr std::chrono::milliseconds kFrame(16);

std::string ProgressText(std::int64_t filesDone, std::int64_t filesListed) {
    return "Prohledáno: " + std::to_string(filesDone) + " / " + std::to_string(filesListed) +
           kTrailingSpaces;
}

} // namespace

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
    ShellTreeView1->SetLinkedFileList(ShellListView1);

    Button1 = new TButton(this);
    Button1->SetCaption("Go!");
    PlaceControl(Button1, 8, 488, 273, 57, akLeft | akBottom);
    Button1->OnClick = [] { Form1->Button1Click(); };

    SetTabOrder({ShellTreeView1, ShellListView1, Button1});
}

void TForm1::FormCreate() {
    Form1->LoadRememberedFolder();
    Form1->Label5->SetCaption(DisplayPath(Form1->ShellTreeView1->Path()));
}

void TForm1::FormResize() {
    if (Form1->Width() < 640) Form1->SetWidth(640);
    if (Form1->Height() < 480) Form1->SetHeight(480);
}

void TForm1::FormClose() {
    Form1->SaveRememberedFolder();
}

// Reopens the folder of the last close. On a first start the file is created
// at once with the tree's initial folder. An empty line keeps that folder.
void TForm1::LoadRememberedFolder() {
    if (FileExists(kConfName)) {
        std::string line;
        try {
            line = ReadFirstLine(kConfName);
        } catch (EInOutError& error) {
            error.NameFile(kConfName);
            throw;
        }
        Form1->ShellTreeView1->SetPath(PathFromReportText(line));
        return;
    }
    SaveRememberedFolder();
}

void TForm1::SaveRememberedFolder() {
    try {
        TTextFileWriter conf;
        conf.Create(kConfName);
        std::string storage;
        conf.Write(FolderPathText(Form1->ShellTreeView1->Path(), storage));
        conf.Write("\r\n");
        conf.Close();
    } catch (EInOutError& error) {
        error.NameFile(kConfName);
        throw;
    }
}

void TForm1::ShellTreeView1Change() {
    ShowFolderChange();
}

void TForm1::ShowFolderChange() {
    int filesListed = Form1->ShellListView1->Count();
    Form1->Label2->SetCaption(ProgressText(0, filesListed));
    Form1->Gauge1->SetMaxValue(filesListed);
    Form1->Gauge1->SetProgress(0);
    Form1->Label5->SetCaption(DisplayPath(Form1->ShellTreeView1->Path()));
}

void TForm1::Button1Click() {
    Form1->Repaint();
    // A folder the list could not read is no clean folder: its error is
    // shown, and the last reports stay as they were.
    Form1->ShellListView1->RaiseListingError();
    Form1->shownAt_ = std::chrono::steady_clock::now();
    TScanOptions options;
    options.WhileScanning = [] { Form1->KeepShowing(); };
    RunBracketScan(
        Form1->ShellTreeView1->Path(), Form1->ShellListView1->ItemPaths(),
        [](const TScanProgress& progress) { Form1->ShowProgress(progress); }, options);
}

// Each file's count is set at once; the screen takes it with the next frame
// (KeepShowing), and the last at once.
void TForm1::ShowProgress(const TScanProgress& progress) {
    Form1->Label2->SetCaption(ProgressText(progress.FilesDone, progress.FilesListed));
    Form1->Gauge1->SetProgress(progress.FilesDone);
    Form1->progressDue_ = true;
    if (progress.FilesDone == progress.FilesListed) {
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
// count at once would cost far more than scanning small files.
void TForm1::KeepShowing() {
    auto now = std::chrono::steady_clock::now();
    if (now - Form1->shownAt_ < kFrame) return;
    Form1->shownAt_ = now;
    if (Form1->progressDue_) Form1->Label2->Repaint();
    Form1->progressDue_ = false;
    Application->HandleEventsButInput();
}

} // namespace kolbrant
