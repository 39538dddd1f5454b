#include "StdinScan.h"

#include "Console.h"
#include "IoError.h"
#include "PositionedFeed.h"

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
    TEditorCursor cursor;
    TEditorPosition blockStart;
    std::int64_t findings = 0;
    auto tell = [&](const TBracketFinding& finding, const TEditorPosition& at) {
        ++findings;
        onFinding(finding, at);
    };
    bool textEnded = false;
    // Errors of standard input name it as the findings do.
    NamingFile(name, [&] {
        while (std::size_t got = ReadStandardInput(block.get(), kBlockSize))
            if (!textEnded)
                textEnded =
                    FeedWithPositions(scanner, cursor, blockStart, block.get(), got, tell) < got;
    });
    return findings;
}

} // namespace kolbrant
