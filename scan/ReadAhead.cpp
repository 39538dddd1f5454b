#include "ReadAhead.h"

#include "IoError.h"

#include <algorithm>

namespace kolbrant {

unsigned TReadAhead::DefaultReaders() {
    // Many small files cost the system an open, a look, a read and a close
    // each, far more than their scan: the system does those on every core at
    // once, and a reader a core keeps the scan fed (20,000 files of 2 KiB
    // took 0.15 s with two readers, 0.10 s with four or eight). Past eight
    // they only share the same cores, and each holds a ring.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

TReadAhead::TReadAhead(const std::vector<std::string>& paths, unsigned readers,
                       std::int64_t handOverSize, const TBracketScanner* scanWith)
    : paths_(paths), handOverSize_(handOverSize), scanWith_(scanWith) {
    std::size_t count = std::min<std::size_t>(std::max(readers, 1u), paths.size());
    for (std::size_t r = 0; r < count; ++r) {
        auto ring = std::make_unique<TRing>();
        // Not cleared: only the pages a read fills are ever touched.
        ring->Memory = std::make_unique_for_overwrite<unsigned char[]>(kRingBytes);
        ring->Slots[0].Buffer = ring->Memory.get(); // where Next reads without readers
        rings_.push_back(std::move(ring));
    }
    // The readers that could be started share the files; without any, Next
    // reads each piece itself.
    for (auto& ring : rings_) {
        try {
            ring->Thread = std::thread([this, reader = ring.get()] { ReadFiles(*reader); });
        } catch (const std::exception&) {
            break;
        }
    }
    readsHere_ = !rings_.empty() && !rings_.front()->Thread.joinable();
    if (readsHere_) spare_.Release(); // nothing is opened ahead
}

TReadAhead::~TReadAhead() {
    StopReaders();
}

void TReadAhead::StopReaders() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    for (auto& ring : rings_)
        ring->ReaderWake.notify_one();
    { std::lock_guard lock(readersMutex_); }
    readersWake_.notify_all();
    for (auto& ring : rings_)
        if (ring->Thread.joinable()) ring->Thread.join();
}

void TReadAhead::ReadFiles(TRing& ring) {
    while (!stopping_.load(std::memory_order_relaxed)) {
        std::size_t file = nextFile_.fetch_add(1);
        if (file >= paths_.size()) {
            WakeScan(); // what this reader read is all it reads
            return;
        }
        ReadFile(ring, file);
    }
}

void TReadAhead::ReadFile(TRing& ring, std::size_t file) {
    std::shared_ptr<TInputFile> input;
    for (bool first = true;; first = false) {
        TSlot* slot = FreeSlot(ring);
        if (!slot) return; // the input is closed on the way out
        TPiece* piece = StartPiece(*slot, file);
        piece->First = first;
        if (first && !OpenFile(file, input, piece->Error)) return;
        bool last = piece->Error ? (piece->Last = true) : ReadPiece(input, *piece, slot->Buffer);
        if (scanWith_ && first && last) ScanWhole(*slot);
        // The next piece starts on a cache line of its own.
        ring.WriteAt = slot->End = slot->Start + (piece->Size + 63) / 64 * 64;
        Publish(ring);
        if (last) return;
    }
}

bool TReadAhead::OpenFile(std::size_t file, std::shared_ptr<TInputFile>& input,
                          std::exception_ptr& error) noexcept {
    for (;;) {
        if (fewDescriptors_.load() && !WaitUntil([&] { return currentFile_.load() == file; }))
            return false;
        const bool ahead = currentFile_.load() != file;
        auto endOpenAhead = [&] {
            aheadOpensEnded_.fetch_add(1);
            WakeReaders();
        };
        // Counted before looking again, so that a reader giving up the spare
        // descriptor from now on waits for this open, or this reader sees
        // that descriptors ran short.
        if (ahead) {
            aheadOpensBegun_.fetch_add(1);
            if (fewDescriptors_.load()) {
                endOpenAhead();
                continue;
            }
        }
        std::exception_ptr tooMany;
        try {
            input = std::make_shared<TInputFile>(paths_[file]);
        } catch (const EInOutError& failed) {
            (failed.Code() == kTooManyOpenFiles ? tooMany : error) = std::current_exception();
        } catch (...) {
            error = std::current_exception();
        }
        if (ahead) endOpenAhead();
        if (!tooMany) return true;
        // From now on files are opened only when the scan comes to them: the
        // run holds one input at a time, and the scan's next file gets the
        // descriptor the one before it leaves.
        fewDescriptors_.store(true);
        if (ahead) continue;
        // The scan's own file: once no open ahead of it is under way, none
        // begins again, and the spare descriptor is given up for this one.
        const std::uint64_t aheadBegun = aheadOpensBegun_.load();
        if (!WaitUntil([&] { return aheadOpensEnded_.load() >= aheadBegun; })) return false;
        if (!spare_.Release()) {
            error = tooMany;
            return true;
        }
    }
}

bool TReadAhead::WaitUntil(const std::function<bool()>& ready) {
    // What this reader read is all it reads until then: a scan waiting for
    // half a ring of it would wait for ever.
    WakeScan();
    std::unique_lock lock(readersMutex_);
    // Counted before looking, so that whoever makes ready true from now on
    // wakes this reader.
    readersWaiting_.fetch_add(1);
    readersWake_.wait(lock, [&] { return stopping_.load() || ready(); });
    readersWaiting_.fetch_sub(1);
    return !stopping_.load();
}

void TReadAhead::WakeReaders() {
    if (readersWaiting_.load() == 0) return;
    { std::lock_guard lock(readersMutex_); }
    readersWake_.notify_all();
}

bool TReadAhead::ReadPiece(std::shared_ptr<TInputFile>& input, TPiece& piece,
                           unsigned char* buffer) noexcept {
    const std::size_t file = piece.File;
    try {
        if (!input) input = std::make_shared<TInputFile>(paths_[file]);
        if (piece.First) {
            piece.Identity = input->Identity();
            piece.FileSize = input->Size();
        }
        if (dropped_.load(std::memory_order_relaxed) != file + 1) {
            std::size_t got = input->Read(buffer, kPieceSize);
            piece.Size = got;
            if (got != 0 && !input->EndedBy(got, kPieceSize)) {
                if (!piece.First || input->Size() < handOverSize_) return false;
                piece.Rest = std::move(input);
                piece.Last = true;
                return true;
            }
        }
    } catch (...) {
        piece.Error = std::current_exception();
    }
    piece.Last = true;
    if (input) {
        try {
            input->Close();
        } catch (...) {
            piece.CloseError = std::current_exception();
        }
        input.reset();
    }
    return true;
}

void TReadAhead::ScanWhole(TSlot& slot) const noexcept {
    TPiece& piece = slot.Piece;
    if (piece.Error || piece.Rest || piece.Size == 0) return;
    TDetachedScan& scan = slot.Scan;
    TDetachedScanner::Start(scan);
    bool endOfText = false, givenUp = false;
    std::size_t scanned = 0;
    try {
        scanned = TDetachedScanner::ScanInSlices(*scanWith_, piece.Bytes, piece.Size, 8 * 1024,
                                                 kMostScannedBraces, scan, endOfText);
    } catch (const std::bad_alloc&) {
        givenUp = true;
    }
    // Given up, the piece is the scan's to feed, with what it took released:
    // one of many findings, or one whose braces find no memory (the scan then
    // tells that as it tells it for any file).
    if (givenUp || scan.Braces.size() > kMostScannedBraces) {
        scan.Braces.clear();
        scan.Braces.shrink_to_fit();
        return;
    }
    piece.Scanned = &scan;
    piece.ScannedSize = scanned;
}

const TReadAhead::TPiece& TReadAhead::ReadHere() {
    if (lastReadHere_) ++currentFile_;
    TSlot& slot = rings_.front()->Slots[0];
    TPiece* piece = StartPiece(slot, currentFile_);
    piece->First = !inputHere_;
    lastReadHere_ = ReadPiece(inputHere_, *piece, slot.Buffer);
    return *piece;
}

TReadAhead::TPiece* TReadAhead::StartPiece(TSlot& slot, std::size_t file) {
    slot.Piece = TPiece();
    slot.Piece.File = file;
    slot.Piece.Bytes = slot.Buffer;
    return &slot.Piece;
}

std::size_t TReadAhead::BytesHeld(const TRing& ring, std::uint64_t consumed,
                                  std::uint64_t produced) {
    if (consumed == produced) return 0;
    const TSlot& oldest = ring.Slots[consumed % kSlots];
    const TSlot& newest = ring.Slots[(produced - 1) % kSlots];
    // Past the ring's end the pieces go on at its start.
    if (newest.Start < oldest.Start) return kRingBytes - oldest.Start + newest.End;
    return newest.End - oldest.Start;
}

std::size_t TReadAhead::FreeStart(const TRing& ring, std::uint64_t consumed,
                                  std::uint64_t produced) {
    if (consumed == produced) return 0;
    const std::size_t oldest = ring.Slots[consumed % kSlots].Start;
    const std::size_t next = ring.WriteAt;
    // The pieces held lie from oldest up to next, or from oldest up to the
    // end and on from the start up to next. A new piece never reaches the
    // oldest, so that next equals oldest only when they hold no bytes.
    if (next >= oldest) {
        if (kRingBytes - next >= kPieceSize) return next;
        return oldest > kPieceSize ? 0 : kRingBytes;
    }
    return oldest - next > kPieceSize ? next : kRingBytes;
}

TReadAhead::TSlot* TReadAhead::FreeSlot(TRing& ring) {
    const std::uint64_t produced = ring.Produced.load(std::memory_order_relaxed);
    std::size_t start = kRingBytes;
    auto free = [&] {
        const std::uint64_t consumed = ring.Consumed.load();
        if (produced - consumed >= kSlots) return false;
        start = FreeStart(ring, consumed, produced);
        return start != kRingBytes;
    };
    if (!free()) {
        // Said before looking again, so that the scan, freeing slots from now
        // on, wakes this reader; and the scan, which may wait for the file
        // this ring holds, takes what is there.
        ring.ReaderWaits.store(true);
        WakeScan();
        std::unique_lock lock(mutex_);
        ring.ReaderWake.wait(lock, [&] { return stopping_.load() || free(); });
        ring.ReaderWaits.store(false, std::memory_order_relaxed);
    }
    if (stopping_.load(std::memory_order_relaxed)) return nullptr;
    TSlot& slot = ring.Slots[produced % kSlots];
    slot.Start = start;
    slot.Buffer = ring.Memory.get() + start;
    return &slot;
}

void TReadAhead::Publish(TRing& ring) {
    const std::uint64_t produced = ring.Produced.load(std::memory_order_relaxed);
    ring.Produced.store(produced + 1);
    // A waiting scan is woken once half a ring is read, in pieces or in
    // bytes, not for every piece: the file it waits for heads the ring of its
    // reader, which then reads on until that much is read (or it has no file
    // left, see ReadFiles, or no room, see FreeSlot).
    if (!scanWaits_.load()) return;
    const std::uint64_t consumed = ring.Consumed.load();
    if (produced + 1 - consumed >= kSlots / 2 ||
        BytesHeld(ring, consumed, produced + 1) >= kRingBytes / 2)
        WakeScan();
}

void TReadAhead::WakeScan() {
    { std::lock_guard lock(mutex_); }
    scanWake_.notify_one();
}

void TReadAhead::ReleaseCurrent() {
    if (!currentRing_) return;
    TRing& ring = *currentRing_;
    currentRing_ = nullptr;
    const std::uint64_t consumed = ring.Consumed.load(std::memory_order_relaxed);
    TPiece& piece = ring.Slots[consumed % kSlots].Piece;
    if (piece.Last) {
        currentFile_.store(currentFile_.load(std::memory_order_relaxed) + 1);
        // The file's descriptor is closed by now: its reader closed it
        // before its last piece, the scan the rest of a large one before
        // this call.
        WakeReaders();
    }
    piece.Error = piece.CloseError = nullptr;
    piece.Rest.reset();
    ring.Consumed.store(consumed + 1);
    // A reader waiting on its full ring is woken once half of it is free, in
    // pieces and in bytes (which leaves room for a whole piece).
    if (!ring.ReaderWaits.load()) return;
    const std::uint64_t produced = ring.Produced.load();
    if (produced - (consumed + 1) <= kSlots / 2 &&
        BytesHeld(ring, consumed + 1, produced) <= kRingBytes / 2) {
        { std::lock_guard lock(mutex_); }
        ring.ReaderWake.notify_one();
    }
}

TReadAhead::TPiece* TReadAhead::PieceOfCurrentFile() {
    // A file's pieces all come from the reader that took it, and every
    // earlier file has been taken back: they head that reader's ring.
    for (auto& ring : rings_) {
        const std::uint64_t consumed = ring->Consumed.load(std::memory_order_relaxed);
        if (ring->Produced.load() == consumed) continue;
        TPiece& piece = ring->Slots[consumed % kSlots].Piece;
        if (piece.File != currentFile_) continue;
        currentRing_ = ring.get();
        return &piece;
    }
    return nullptr;
}

const TReadAhead::TPiece& TReadAhead::Next() {
    if (readsHere_) return ReadHere();
    ReleaseCurrent();
    if (TPiece* piece = PieceOfCurrentFile()) return *piece;
    // Said before looking again, so that a reader publishing the file from
    // now on wakes the scan.
    scanWaits_.store(true);
    TPiece* piece = nullptr;
    {
        std::unique_lock lock(mutex_);
        scanWake_.wait(lock, [&] { return (piece = PieceOfCurrentFile()) != nullptr; });
    }
    scanWaits_.store(false, std::memory_order_relaxed);
    return *piece;
}

void TReadAhead::DropRestOfFile() {
    dropped_.store(currentFile_ + 1, std::memory_order_relaxed);
}

} // namespace kolbrant
