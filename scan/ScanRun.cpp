#include "ScanRun.h"

#include "BracketScanner.h"
#include "Directory.h"
#include "IoError.h"
#include "ScanReports.h"
#include "ScanStop.h"
#include "TextFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kolbrant {

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

// One input file, open read-only while it is scanned.
class TInputFile {
public:
    // Opens without blocking, so that a FIFO without a writer cannot hang the
    // run; only a regular file that is not one of the run's own reports is
    // accepted.
    TInputFile(const std::string& path, const TScanReports& reports) {
        fd_ = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info {};
        if (RetryInterrupted([&] { return ::fstat(fd_, &info); }) != 0)
            Fail(IoErrorFromErrno(errno));
        if (!S_ISREG(info.st_mode)) Fail(EInOutError(kAccessDenied));
        if (reports.IsReport({info.st_dev, info.st_ino})) Fail(EInOutError(kSharingViolation));
        size_ = info.st_size;
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Reads up to size bytes; returns 0 at the end of the file.
    std::size_t Read(unsigned char* buffer, std::size_t size) {
        std::size_t got = ReadChecked(fd_, buffer, size);
        position_ += static_cast<off_t>(got);
        return got;
    }

    // Whether a read that returned fewer bytes than asked for ended the file,
    // so that the read that would return 0 can be spared. Only a file with a
    // size on record counts: some (those of /proc) show size 0 yet hold text.
    bool EndedBy(std::size_t got, std::size_t asked) const {
        return got < asked && size_ > 0 && position_ >= size_;
    }

    void Close() {
        int fd = fd_;
        fd_ = -1;
        CloseChecked(fd);
    }

private:
    [[noreturn]] void Fail(const EInOutError& error) {
        ::close(fd_);
        fd_ = -1;
        throw error;
    }

    int fd_ = -1;
    off_t size_ = 0;
    off_t position_ = 0;
};

// The inode number of each listed file as its folder's entries give it, for a
// caller that has none: one read of a folder costs a small part of examining
// each of its files (a stat walks the path and reads the inode). 0, to be
// examined, for a link (only its target counts) and for a name not found.
std::vector<ino_t> InodesFromFolders(const std::vector<std::string>& paths) {
    std::vector<ino_t> inodes(paths.size(), 0);
    std::map<std::string, std::unordered_map<std::string_view, std::size_t>> byFolder;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string_view path = paths[i];
        std::size_t slash = path.rfind('/');
        std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(path.substr(0, slash));
        byFolder[folder][path.substr(slash + 1)] = i;
    }
    for (const auto& [folder, names] : byFolder) {
        try {
            TDirectory dir(folder);
            while (const dirent* entry = dir.Next()) {
                auto named = names.find(entry->d_name);
                if (named != names.end() && entry->d_type == DT_REG)
                    inodes[named->second] = entry->d_ino;
            }
        } catch (const EInOutError&) {
            // The files of a folder that cannot be read are examined one by one.
        }
    }
    return inodes;
}

// Whether one of the listed files is one of these files. A file whose inode
// number is known and none of theirs is not examined; one that cannot be
// examined is none of them: its own open fails later with its own message.
bool ListsAnyOf(const std::vector<std::string>& paths, const std::vector<ino_t>& inodes,
                const std::vector<TFileIdentity>& files) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto sameInode = [&](const TFileIdentity& file) { return file.Inode == inodes[i]; };
        if (inodes[i] != 0 && std::none_of(files.begin(), files.end(), sameInode)) continue;
        struct stat info {};
        if (RetryInterrupted([&] { return ::stat(paths[i].c_str(), &info); }) != 0) continue;
        TFileIdentity identity{info.st_dev, info.st_ino};
        if (std::find(files.begin(), files.end(), identity) != files.end()) return true;
    }
    return false;
}

// Follows where an editor is in a file, byte by byte.
class TEditorCursor {
public:
    const TEditorPosition& Position() const { return position_; }

    void Pass(std::uint8_t b) {
        if (b == '\n' && afterCr_) {
            afterCr_ = false; // the LF of a CR LF: the line ended at the CR
            return;
        }
        afterCr_ = b == '\r';
        if (b == '\r' || b == '\n') {
            ++position_.Line;
            position_.Column = 1;
        } else {
            ++position_.Column;
        }
    }

private:
    TEditorPosition position_;
    bool afterCr_ = false;
};

// Feeds a block byte by byte, as FeedBlock would, telling each finding where
// an editor shows it. Returns how many bytes were fed.
template <class TOnFinding>
std::size_t FeedWithPositions(TBracketScanner& scanner, TEditorCursor& cursor,
                              TEditorPosition& blockStart, const unsigned char* bytes,
                              std::size_t length, TOnFinding& onFinding) {
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t b = bytes[i];
        if (b == 0x1A) return i;
        if (b == '{') blockStart = cursor.Position();
        const TEditorPosition here = cursor.Position();
        scanner.FeedByte(b, [&](const TBracketFinding& finding) {
            onFinding(finding, finding.BlockStartLine != 0 ? blockStart : here);
        });
        cursor.Pass(b);
    }
    return length;
}

std::int64_t Run(std::string_view folderPath, const std::vector<std::string>& filePaths,
                 const TScanProgressCallback& onProgress, const TScanOptions& options) {
    if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
    const std::vector<ino_t>* fileInodes = options.FileInodes;
    TScanReports reports(options.WriteReports);
    reports.OpenReports([&](const std::vector<TFileIdentity>& files) {
        if (fileInodes && fileInodes->size() == filePaths.size())
            return ListsAnyOf(filePaths, *fileInodes, files);
        return ListsAnyOf(filePaths, InodesFromFolders(filePaths), files);
    });
    reports.WriteHeader(folderPath);

    const auto filesListed = static_cast<std::int64_t>(filePaths.size());
    TBracketScanner scanner;
    scanner.StartRun();
    std::int64_t findings = 0;
    auto writeFinding = [&](const TBracketFinding& finding) {
        reports.WriteFinding(finding);
        ++findings;
    };
    auto buffer = std::make_unique<unsigned char[]>(kReadBufferSize);
    // Between two blocks every finding fed so far stands whole in both reports.
    auto stopWhenAsked = [&] {
        if (int signal = PendingScanStop()) {
            reports.CloseReports();
            throw EScanInterrupted(signal);
        }
    };

    for (std::int64_t i = 0; i < filesListed; ++i) {
        stopWhenAsked();
        const std::string& path = filePaths[static_cast<std::size_t>(i)];
        try {
            TInputFile file(path, reports);
            scanner.BeginFile(path);
            TEditorCursor cursor;
            TEditorPosition blockStart;
            auto feed = [&](std::size_t got) {
                if (!options.OnFinding) return scanner.FeedBlock(buffer.get(), got, writeFinding);
                auto tell = [&](const TBracketFinding& finding, const TEditorPosition& at) {
                    writeFinding(finding);
                    options.OnFinding(finding, at);
                };
                return FeedWithPositions(scanner, cursor, blockStart, buffer.get(), got, tell);
            };
            for (;;) {
                std::size_t got = file.Read(buffer.get(), kReadBufferSize);
                // The text ends at the first 0x1A; it and what follows are never fed.
                if (feed(got) < got) break;
                if (got == 0 || file.EndedBy(got, kReadBufferSize)) break;
                stopWhenAsked();
                if (options.WhileScanning) options.WhileScanning();
            }
            file.Close();
        } catch (EInOutError& error) {
            // A report's error has named the report already.
            error.NameFile(path);
            throw;
        }
        if (onProgress) onProgress(TScanProgress{i + 1, filesListed});
    }
    reports.CloseReports();
    return findings;
}

} // namespace

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress) {
    return Run(folderPath, filePaths, onProgress, TScanOptions{});
}

std::int64_t RunBracketScan(std::string_view folderPath, const std::vector<std::string>& filePaths,
                            const TScanProgressCallback& onProgress, const TScanOptions& options) {
    return Run(folderPath, filePaths, onProgress, options);
}

} // namespace kolbrant
