#include "StdinScan.h"

#include "Console.h"
#include "EditorLines.h"
#include "IoError.h"

#include <memory>

namespace kolbrant {

std::int64_t ScanStandardInput(
    const std::string& name,
    const std::function<void(const TBracketFinding&, const TEditorPosition&)>& onFinding) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    auto block = std::make_unique_for_overwrite<unsigned char[]>(kBlockSize);
    TBracketScanner scanner;
    scanner.StartRun();
    scanner.BeginFile(name);
    // The places are counted only up to the findings, as the blocks pass.
    TEditorLines lines;
    std::int64_t findings = 0;
    auto tell = [&](const TBracketFinding& finding) {
        ++findings;
        onFinding(finding, lines.At(finding.Offset));
    };
    bool textEnded = false;
    // Errors of standard input name it as the findings do.
    NamingFile(name, [&] {
        while (std::size_t got = ReadStandardInput(block.get(), kBlockSize)) {
            if (textEnded) continue; // read to its end all the same
            lines.Block(block.get(), got);
            textEnded = scanner.FeedBlock(block.get(), got, tell) < got;
            lines.EndBlock(scanner.OpenBlockOffset());
        }
    });
    return findings;
}

} // namespace kolbrant
