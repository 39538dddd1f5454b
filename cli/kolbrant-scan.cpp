// kolbrant-scan [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "FolderListing.h"
#include "IoError.h"
#include "ScanRun.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace kolbrant;

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitError = 2;

constexpr const char* kUsage =
    "Použití: kolbrant-scan [SLOŽKA]\n"
    "Prohledá soubory ve SLOŽCE (výchozí: aktuální adresář) a zapíše vystup.txt a vystupBB.txt "
    "do aktuálního adresáře.\n"
    "Návratový kód: 0 bez nálezů, 1 nalezeny chybějící závorky, 2 chyba.\n";

// Rewrites the progress line in place. A terminal shows no more than a few
// dozen lines a second, so a line is written at most every 20 ms, and always
// for the last file.
void ShowProgress(const TScanProgress& progress) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastShown;
    Clock::time_point now = Clock::now();
    if (progress.FilesDone < progress.FilesListed &&
        now - lastShown < std::chrono::milliseconds(20))
        return;
    lastShown = now;
    std::fprintf(stderr, "\rProhledáno: %lld / %lld", static_cast<long long>(progress.FilesDone),
                 static_cast<long long>(progress.FilesListed));
    std::fflush(stderr);
}

int Scan(const std::string& argument) {
    std::optional<std::string> normal = NormalFolderPath(argument);
    if (!normal) throw ESettingPath(argument);
    const std::string& folderPath = *normal;
    std::vector<std::string> files = ListFolderFiles(folderPath);
    bool progressShown = ::isatty(STDERR_FILENO) && !files.empty();
    std::int64_t findings = 0;
    try {
        findings = RunBracketScan(folderPath, files, progressShown ? ShowProgress : nullptr);
    } catch (...) {
        if (progressShown) std::fputc('\n', stderr);
        throw;
    }
    if (progressShown) std::fputc('\n', stderr);
    std::printf("Počet nálezů: %lld\n", static_cast<long long>(findings));
    return findings == 0 ? kExitClean : kExitFindings;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = ".";
    int operands = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            std::fputs(kUsage, stdout);
            return kExitClean;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if ((!optionsEnded && argument.size() > 1 && argument[0] == '-') || ++operands > 1) {
            std::fputs(kUsage, stderr);
            return kExitError;
        }
        folder = argument;
    }
    try {
        return Scan(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", WithFullStop(error.what()).c_str());
        return kExitError;
    }
}
