// The findings as the findings window lists them.

#include "FindingsList.h"

#include "ScanRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace kolbrant {
namespace {

// A run's findings of these files (name, bytes) in a folder.
TFindingsList ListOf(const test::TTempDir& folder,
                     const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        test::WriteFile(folder / name, bytes);
        paths.push_back(folder / name);
    }
    test::TTempDir work;
    test::TWorkingDirectory cwd(work.Path());
    TRunFindings findings(folder.Path());
    TScanOptions options;
    options.OnFindingWritten = [&](const TBracketFinding& f) { findings.Add(f); };
    RunBracketScan(folder.Path(), paths, nullptr, options);
    return TFindingsList(std::make_shared<const TRunFindings>(std::move(findings)));
}

// Each row names its file below the folder, the line and column where an
// editor shows it (line ends of every kind counted), what is missing, and its
// line as kolbrant-scan --format=gnu prints it.
TEST(FindingsList, PlacesEachFindingAsAnEditorShowsIt) {
    test::TTempDir folder;
    TFindingsList list = ListOf(folder, {{"a.c", "x\n\n  {((\n}\r\n{]]}"}, {"b.c", "\r}"}});
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.FileName(0), "a.c");
    EXPECT_EQ(list.FilePath(0), folder / "a.c");
    EXPECT_EQ(list.Line(0), 3);
    EXPECT_EQ(list.Column(0), 3);
    EXPECT_EQ(list.MissingText(0), "2x pravá kulatá závorka - )");
    EXPECT_EQ(list.Line(1), 5);
    EXPECT_EQ(list.MissingText(1), "2x levá hranatá závorka - [");
    // The "}" with no "{" on record, after a lone CR, where the balances left
    // by a.c report.
    EXPECT_EQ(list.FileName(2), "b.c");
    EXPECT_EQ(list.Line(2), 2);
    EXPECT_EQ(list.Column(2), 1);
    EXPECT_EQ(list.GnuLine(0),
              folder / "a.c" + ":3:3: warning: blok chybí 2x pravá kulatá závorka - )");
}

// Sorted by a column, up or down, rows alike keep the reports' order.
TEST(FindingsList, SortsByEachColumn) {
    test::TTempDir folder;
    TFindingsList list =
        ListOf(folder, {{"b.c", "{(}\n\n{[}"}, {"a.c", "\n{]}\n{)}"}, {"c.c", "{((}"}});
    auto rows = [&] {
        std::vector<std::string> shown;
        for (std::size_t row = 0; row < list.Count(); ++row)
            shown.push_back(list.FileName(row) + ":" + std::to_string(list.Line(row)));
        return shown;
    };
    using TRows = std::vector<std::string>;
    EXPECT_EQ(rows(), (TRows{"b.c:1", "b.c:3", "a.c:2", "a.c:3", "c.c:1"}));
    list.SortBy(TFindingsList::kFileColumn, true);
    EXPECT_EQ(rows(), (TRows{"a.c:2", "a.c:3", "b.c:1", "b.c:3", "c.c:1"}));
    list.SortBy(TFindingsList::kLineColumn, false);
    EXPECT_EQ(rows(), (TRows{"b.c:3", "a.c:3", "a.c:2", "b.c:1", "c.c:1"}));
    list.SortBy(TFindingsList::kMissingColumn, true);
    EXPECT_EQ(list.MissingText(0), "1x pravá kulatá závorka - )");
    EXPECT_EQ(list.MissingText(1), "2x pravá kulatá závorka - )");
    EXPECT_EQ(list.MissingText(4), "1x levá hranatá závorka - [");
}

// A file shorter now than when it was scanned keeps its findings, placed
// nowhere.
TEST(FindingsList, AFindingTheFileNoLongerHoldsIsPlacedNowhere) {
    test::TTempDir folder;
    test::WriteFile(folder / "a.c", std::string(300000, 'x') + "{(}");
    TRunFindings findings(folder.Path());
    {
        test::TTempDir work;
        test::TWorkingDirectory cwd(work.Path());
        TScanOptions options;
        options.OnFindingWritten = [&](const TBracketFinding& f) { findings.Add(f); };
        RunBracketScan(folder.Path(), {folder / "a.c"}, nullptr, options);
    }
    test::WriteFile(folder / "a.c", "{(}");
    TFindingsList list(std::make_shared<const TRunFindings>(std::move(findings)));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Line(0), 0);
}

} // namespace
} // namespace kolbrant
