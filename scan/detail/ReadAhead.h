#pragma once

#include "DetachedScan.h"
#include "TextFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kolbrant {

// The files of a run read ahead of their scan by background threads, so that
// the system's reads (and, for many small files, their opens and closes)
// overlap the scan of what came before. Each reader takes the next file of the
// list, opens it as a TInputFile and reads it into a ring of its own; the scan
// takes the pieces back file by file, in list order. Memory stays flat
// whatever the files' sizes: a ring of fixed bytes per reader, where a piece
// takes no more than it holds, so that the ring of a reader of small files
// holds many. The scan is woken once half a ring is read, and a reader once
// half its ring is free: small files change hands by the dozen. Once a file
// finds no descriptor left (RLIMIT_NOFILE, a full system table), every later
// file is opened only when the scan comes to it, with a descriptor held back
// from the start for the first of them: only the open of the file the scan
// is about to take can then fail for want of descriptors.
class TReadAhead {
public:
    // One read of a file, valid until the next call of Next.
    struct TPiece {
        std::size_t File = 0; // the file's place in the list
        const unsigned char* Bytes = nullptr;
        std::size_t Size = 0;
        bool First = false; // the file's first piece: Identity and FileSize are set
        bool Last = false;  // the file's last piece
        std::optional<TFileIdentity> Identity;
        std::int64_t FileSize = 0; // as the file was opened
        // How the file failed to open or to be read, on its last piece, which
        // holds no bytes. A read past a 0x1A that ends the text is one the
        // scan would not have made: its failure does not count.
        std::exception_ptr Error;
        // How the file failed to close, on its last piece: the piece's bytes
        // come first.
        std::exception_ptr CloseError;
        // A large file's first piece is its last: the file, open and read up
        // to Size, is the scan's to read on and close.
        std::shared_ptr<TInputFile> Rest;
        // A whole file in one piece, scanned by its reader apart from the
        // files before it, up to ScannedSize bytes (fewer than Size where a
        // 0x1A ends its text): the scan applies it instead of feeding the
        // bytes. Null where the reader left the scan to the scan.
        const TDetachedScan* Scanned = nullptr;
        std::size_t ScannedSize = 0;
    };

    // Starts `readers` threads (at least one) on the files of paths, which
    // must outlive this object. Where the system gives fewer threads, the
    // files are shared by those it gives; where it gives none, Next reads.
    // Given a scanner, the readers scan each file that comes whole in one
    // piece with its kernel (TPiece::Scanned), unless it holds many findings.
    TReadAhead(const std::vector<std::string>& paths, unsigned readers,
               std::int64_t handOverSize = kHandOverSize,
               const TBracketScanner* scanWith = nullptr);
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Stops the readers after the call each is in and waits for them; the
    // files they hold are closed.
    ~TReadAhead();

    // The next piece: the first file's pieces in order up to its last, then
    // the next file's. Must not be called after the last file's last piece.
    const TPiece& Next();

    // The scan needs nothing more of the current file: its reader reads no
    // further and closes it. Next still yields what was read already, up to
    // the file's last piece (which carries a failed close).
    void DropRestOfFile();

    // How many readers suit this machine.
    static unsigned DefaultReaders();

    // The bytes of one piece at most.
    static constexpr std::size_t kPieceSize = 128 * 1024;

    // From this size on a file is handed over after its first piece (unless
    // the constructor is given another size): the scan reads such a file
    // faster itself, on more threads (FeedChunked).
    static constexpr std::int64_t kHandOverSize = 8 * 1024 * 1024;

private:
    static constexpr std::uint64_t kSlots = 64;               // pieces in a reader's ring at most
    static constexpr std::size_t kRingBytes = 4 * kPieceSize; // the bytes they share

    // A piece scanned by its reader keeps the braces of this many findings
    // at most; one with more (a file of closing braces) is left to the scan,
    // so that what the rings hold beyond their bytes stays small.
    static constexpr std::size_t kMostScannedBraces = 64;

    struct TSlot {
        TPiece Piece;
        unsigned char* Buffer = nullptr;
        TDetachedScan Scan; // of a piece its reader scanned
        // Where the piece lies in its ring's bytes: from Start up to End.
        std::size_t Start = 0;
        std::size_t End = 0;
    };

    // A reader's ring: the reader writes Produced, the scan Consumed.
    struct TRing {
        std::unique_ptr<unsigned char[]> Memory;
        TSlot Slots[kSlots];
        std::size_t WriteAt = 0; // where the reader's next piece starts; the reader's alone
        std::atomic<std::uint64_t> Produced{0};
        std::atomic<std::uint64_t> Consumed{0};
        std::atomic<bool> ReaderWaits{false}; // the reader waits for a free slot
        std::condition_variable ReaderWake;
        std::thread Thread;
    };

    void StopReaders();
    void ReadFiles(TRing& ring);
    void ReadFile(TRing& ring, std::size_t file);
    // Opens a reader's file into input, or gives how the open failed in
    // error; returns false when the readers stop meanwhile.
    bool OpenFile(std::size_t file, std::shared_ptr<TInputFile>& input,
                  std::exception_ptr& error) noexcept;
    // Waits until ready() or the readers stop; returns false for the latter.
    bool WaitUntil(const std::function<bool()>& ready);
    void WakeReaders();
    // Reads the next piece of its file into piece (started for it), opening
    // the file first when input is empty; returns whether it was the last.
    bool ReadPiece(std::shared_ptr<TInputFile>& input, TPiece& piece,
                   unsigned char* buffer) noexcept;
    // Scans a whole file's one piece into its slot, where it is worth it.
    void ScanWhole(TSlot& slot) const noexcept;
    const TPiece& ReadHere();
    static TPiece* StartPiece(TSlot& slot, std::size_t file);
    TSlot* FreeSlot(TRing& ring);
    // The bytes of the ring its pieces from consumed on hold (produced
    // being more).
    static std::size_t BytesHeld(const TRing& ring, std::uint64_t consumed, std::uint64_t produced);
    // Where a piece of kPieceSize bytes fits in a ring whose pieces from
    // consumed on are still held, or kRingBytes when none does.
    static std::size_t FreeStart(const TRing& ring, std::uint64_t consumed, std::uint64_t produced);
    void Publish(TRing& ring);
    void WakeScan();
    void ReleaseCurrent();
    TPiece* PieceOfCurrentFile();

    const std::vector<std::string>& paths_;
    const std::int64_t handOverSize_;
    const TBracketScanner* const scanWith_;
    std::vector<std::unique_ptr<TRing>> rings_;
    std::atomic<std::size_t> nextFile_{0}; // the next file a reader takes
    // Held from before the readers start, for the scan's next file when
    // files read ahead have taken every other descriptor.
    TSpareDescriptor spare_;
    // Files ahead of the scan are no longer opened: descriptors ran short.
    std::atomic<bool> fewDescriptors_{false};
    // Opens of files ahead of the scan begun and ended, to tell whether one
    // was under way while another open found no descriptor left.
    std::atomic<std::uint64_t> aheadOpensBegun_{0};
    std::atomic<std::uint64_t> aheadOpensEnded_{0};
    // Readers waiting for the scan to come to their file, or for opens ahead
    // of it to end.
    std::mutex readersMutex_;
    std::condition_variable readersWake_;
    std::atomic<int> readersWaiting_{0};
    std::atomic<bool> scanWaits_{false};  // the scan waits for a piece
    std::atomic<std::size_t> dropped_{0}; // file the scan dropped, plus 1
    std::atomic<bool> stopping_{false};
    // Without reader threads: the file Next reads itself, and whether its
    // last piece was given.
    bool readsHere_ = false;
    std::shared_ptr<TInputFile> inputHere_;
    bool lastReadHere_ = false;
    std::mutex mutex_; // held only to wait, and to wake a waiter
    std::condition_variable scanWake_;
    std::atomic<std::size_t> currentFile_{0}; // the file the scan is in; set by the scan alone
    TRing* currentRing_ = nullptr;            // the ring of the piece the scan holds
};

} // namespace kolbrant
