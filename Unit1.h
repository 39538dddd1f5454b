#pragma once

#include "Form.h"
#include "Gauge.h"
#include "ShellControls.h"
#include "StdControls.h"

#include "RunFindings.h"
#include "ScanRun.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kolbrant {

class TFindingsWindow;

// The main window: a folder tree, its file list, the "Go!" button, the
// progress text and gauge, and the current folder's path.
class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    TLabel* Label2 = nullptr;
    TGauge* Gauge1 = nullptr;
    TLabel* Label5 = nullptr;
    TShellTreeView* ShellTreeView1 = nullptr;
    TShellListView* ShellListView1 = nullptr;
    TButton* Button1 = nullptr;

    // Ours, in the free area to the right of "Go!": the last run's result,
    // and what the user can do with its reports.
    TLabel* ResultLabel = nullptr;
    TButton* OpenReportButton = nullptr;
    TButton* CopyBBCodeButton = nullptr;
    TButton* FindingsButton = nullptr;               // after a run with findings
    TButton* StopButton = nullptr;                   // enabled during a run
    std::unique_ptr<TFindingsWindow> FindingsWindow; // once opened

    // How long one file is scanned before the result line tells how far in it
    // the run is.
    std::chrono::milliseconds SlowFile{1000};

    void FormCreate();
    void FormResize();
    void FormClose();
    void ShellTreeView1Change();
    void Button1Click();

protected:
    void CreateControls() override;

private:
    void LoadRememberedFolder();
    void SaveRememberedFolder();
    void ShowFolderChange();
    void ShowProgress(const TScanProgress& progress);
    void KeepShowing(const TFileProgress* file = nullptr);
    void ShowRunResult(std::int64_t findings);
    void ShowReportButtons();
    void StopButtonClick();
    void FindingsButtonClick();
    void OpenReportButtonClick();
    void CopyBBCodeButtonClick();
    void GoToTypedFolder();
    void GoToDroppedPath(const std::string& path);
    void ShowAbout();

    // What the screen shows of a run: when it was last brought up to date,
    // and whether the progress text has changed since.
    std::chrono::steady_clock::time_point shownAt_;
    bool progressDue_ = false;
    // The run's counts as the result line shows them during the run, and
    // since when the file in progress is scanned.
    TScanProgress runProgress_;
    std::chrono::steady_clock::time_point fileStarted_;
    // A path typed after Ctrl+L that could not be reached, shown again next time.
    std::string retyped_;
    // The findings of the last run that wrote its reports whole, when there was one.
    std::shared_ptr<const TRunFindings> lastRun_;
};

// The one main window; set before its creation code runs.
extern TForm1* Form1;

} // namespace kolbrant
