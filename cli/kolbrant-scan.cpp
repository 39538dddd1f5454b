// kolbrant-scan [FOLDER]: the "Go!" run without a window, for batch and CI use.

#include "FolderListing.h"
#include "IoError.h"
#include "ScanRun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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

class ESettingPath : public std::runtime_error {
public:
    explicit ESettingPath(const std::string& path)
        : std::runtime_error("Error setting path: \"" + path + "\"") {}
};

bool SameFile(const std::string& a, const std::string& b) {
    struct stat infoA {}, infoB {};
    return ::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// The folder's absolute path with "." and ".." and repeated slashes folded.
// Where folding ".." lexically would name another folder (a ".." after a
// symbolic link), the physical path is taken instead.
std::string FolderPathOf(const std::string& argument) {
    struct stat info {};
    if (argument.empty() || ::stat(argument.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw ESettingPath(argument);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    if (error) throw ESettingPath(argument);
    std::string folded = absolute.lexically_normal().string();
    while (folded.size() > 1 && folded.back() == '/') folded.pop_back();
    if (SameFile(folded, argument)) return folded;
    std::filesystem::path physical = std::filesystem::canonical(argument, error);
    if (error) throw ESettingPath(argument);
    return physical.string();
}

void ShowProgress(const TScanProgress& progress) {
    std::fprintf(stderr, "\rProhledáno: %lld / %lld", static_cast<long long>(progress.FilesDone),
                 static_cast<long long>(progress.FilesListed));
    std::fflush(stderr);
}

int Scan(const std::string& argument) {
    std::string folderPath = FolderPathOf(argument);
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
