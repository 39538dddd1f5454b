#include "ChunkedFeed.h"

#include "DetachedScan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kolbrant {

namespace {

constexpr std::size_t kChunkSize = 512 * 1024;
// A chunk is scanned a slice at a time, so that one of nothing but "}" stops
// early: past kMaxBraces braces the rest of it is fed in order instead.
constexpr std::size_t kSliceSize = 64 * 1024;
constexpr std::size_t kMaxBraces = 16 * 1024;
constexpr std::uint64_t kAhead = 6; // chunks scanned ahead of the one applied
// Threads that scan chunks besides the one that applies them: two where the
// processor has cores for them (a large file's scan is then bound by the
// reading of it, not by the kernel), one on a processor of two cores.
constexpr unsigned kMostHelpers = 2;

struct TChunk {
    std::uint64_t Index = 0;
    bool Ready = false;
    std::size_t Read = 0;         // bytes read: fewer than kChunkSize at the end of the file
    std::size_t Scanned = 0;      // of them scanned: fewer at a 0x1A or past kMaxBraces
    bool EndOfText = false;       // the scan stopped at a 0x1A
    std::exception_ptr Error;     // raised before the chunk's findings
    std::exception_ptr ReadError; // a read that failed after Read bytes: raised after them
    TDetachedScan Scan;
    // Where the applying thread places findings: the line ends of the
    // bytes read, found by the thread that read them. The bytes themselves
    // stay in that thread's buffer, in its cache: passing them to the
    // applying thread made the next read into them several times slower.
    TLineEnds Lines;

    bool EndsTheFile() const { return Error || ReadError || EndOfText || Read < kChunkSize; }
};

class TChunkedFeed {
public:
    TChunkedFeed(TBracketScanner& scanner, TInputFile& file, std::int64_t offset, bool findLines)
        : scanner_(scanner), file_(file), offset_(offset), findLines_(findLines),
          buffer_(std::make_unique_for_overwrite<unsigned char[]>(kChunkSize)) {
        try {
            unsigned helpers =
                std::clamp(std::thread::hardware_concurrency(), 2u, kMostHelpers + 1) - 1;
            for (unsigned i = 0; i < helpers; ++i)
                helpers_.emplace_back([this] { Help(); });
        } catch (const std::exception&) {
            // Without helpers this thread scans every chunk itself.
        }
    }

    ~TChunkedFeed() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& helper : helpers_)
            helper.join();
    }

    void Run(const std::function<void(const TBracketFinding&)>& onFinding,
             const std::function<void()>& betweenChunks,
             const std::function<void(const TLineEnds&)>& chunkLines) {
        std::unique_lock lock(mutex_);
        for (;;) {
            TChunk& next = chunks_[applied_ % kAhead];
            if (next.Ready && next.Index == applied_) {
                lock.unlock();
                bool endsTheFile = next.EndsTheFile();
                if (chunkLines && !next.Error) chunkLines(next.Lines);
                if (Apply(next, onFinding) || endsTheFile) return;
                betweenChunks();
                lock.lock();
                next.Ready = false;
                ++applied_;
                changed_.notify_all();
            } else if (CanClaim()) {
                ScanClaimed(lock, buffer_.get());
            } else {
                changed_.wait(lock);
            }
        }
    }

private:
    std::int64_t OffsetOf(std::uint64_t index) const {
        return offset_ + static_cast<std::int64_t>(index * kChunkSize);
    }

    // A chunk past the size the file had when opened is read only once the
    // chunk before it came full (the file grew), so that a file that stays
    // as it was takes no read beyond the one that finds its end.
    bool CanClaim() const {
        if (ended_ || claimed_ >= applied_ + kAhead) return false;
        if (claimed_ == 0 || OffsetOf(claimed_) < file_.Size()) return true;
        const TChunk& before = chunks_[(claimed_ - 1) % kAhead];
        return claimed_ - 1 < applied_ || (before.Ready && before.Index == claimed_ - 1);
    }

    void Help() noexcept {
        std::unique_ptr<unsigned char[]> buffer;
        try {
            buffer = std::make_unique_for_overwrite<unsigned char[]>(kChunkSize);
        } catch (const std::bad_alloc&) {
            return; // no room to help: the scanning thread takes every chunk
        }
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (CanClaim())
                ScanClaimed(lock, buffer.get());
            else
                changed_.wait(lock);
        }
    }

    // Claims the next chunk and reads and scans it with the lock released,
    // into the thread's buffer.
    void ScanClaimed(std::unique_lock<std::mutex>& lock, unsigned char* buffer) {
        TChunk& chunk = chunks_[claimed_ % kAhead];
        chunk.Index = claimed_++;
        lock.unlock();
        Scan(chunk, buffer);
        lock.lock();
        chunk.Ready = true;
        if (chunk.EndsTheFile()) ended_ = true;
        changed_.notify_all();
    }

    void Scan(TChunk& chunk, unsigned char* buffer) {
        const std::int64_t at = OffsetOf(chunk.Index);
        chunk.Read = chunk.Scanned = 0;
        chunk.EndOfText = false;
        chunk.Error = chunk.ReadError = nullptr;
        TDetachedScanner::Start(chunk.Scan);
        // A read that fails after part of the chunk came counts only after
        // that part's findings, and not at all where a 0x1A ends the text
        // in it, as for a file read in pieces.
        try {
            while (chunk.Read < kChunkSize) {
                std::size_t asked = kChunkSize - chunk.Read;
                std::size_t got = file_.ReadAt(buffer + chunk.Read, asked,
                                               at + static_cast<std::int64_t>(chunk.Read));
                chunk.Read += got;
                if (got == 0 ||
                    file_.EndedAt(at + static_cast<std::int64_t>(chunk.Read), got, asked))
                    break;
            }
        } catch (...) {
            chunk.ReadError = std::current_exception();
        }
        try {
            // Chunks are read out of order: bytes read while the file is as it
            // was opened are all of one version.
            file_.CheckUnchanged();
            chunk.Scanned = TDetachedScanner::ScanInSlices(scanner_, buffer, chunk.Read, kSliceSize,
                                                           kMaxBraces, chunk.Scan, chunk.EndOfText);
            if (findLines_) FindLineEnds(buffer, chunk.Read, chunk.Lines);
        } catch (...) {
            chunk.Error = std::current_exception();
        }
    }

    // Gives the chunk's findings; returns whether the file's text ended in
    // it: at a 0x1A, or where the file now ends.
    bool Apply(const TChunk& chunk, const std::function<void(const TBracketFinding&)>& onFinding) {
        if (chunk.Error) std::rethrow_exception(chunk.Error);
        TDetachedScanner::Apply(scanner_, chunk.Scan, onFinding);
        if (chunk.EndOfText) return true;
        // The rest of a chunk with too many braces, fed in order: read again
        // here, since the bytes stayed with the thread that read them.
        const std::int64_t at = OffsetOf(chunk.Index);
        for (std::size_t done = chunk.Scanned; done < chunk.Read;) {
            std::size_t got = file_.ReadAt(buffer_.get(), std::min(kSliceSize, chunk.Read - done),
                                           at + static_cast<std::int64_t>(done));
            // Read later than the chunks after it: of their version only
            // while the file is as it was opened.
            file_.CheckUnchanged();
            if (got == 0) return true;
            if (scanner_.FeedBlock(buffer_.get(), got, onFinding) < got) return true;
            done += got;
        }
        if (chunk.ReadError) std::rethrow_exception(chunk.ReadError);
        return false;
    }

    TBracketScanner& scanner_;
    TInputFile& file_;
    const std::int64_t offset_;
    const bool findLines_;
    std::unique_ptr<unsigned char[]>
        buffer_; // this thread's, for its chunks and what is read again

    std::mutex mutex_;
    std::condition_variable changed_;
    TChunk chunks_[kAhead];
    std::uint64_t claimed_ = 0; // chunks handed to a thread to scan
    std::uint64_t applied_ = 0; // chunks whose findings are given
    bool ended_ = false;        // a scanned chunk ends the file: none after it is claimed
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace

void FeedChunked(TBracketScanner& scanner, TInputFile& file, std::int64_t offset,
                 const std::function<void(const TBracketFinding&)>& onFinding,
                 const std::function<void()>& betweenChunks,
                 const std::function<void(const TLineEnds&)>& chunkLines) {
    TChunkedFeed feed(scanner, file, offset, chunkLines != nullptr);
    feed.Run(onFinding, betweenChunks, chunkLines);
}

} // namespace kolbrant
