#include "ReadAhead.h"

#include "IoError.h"

#include <algorithm>

namespace kolbrant {

unsigned TReadAhead::DefaultReaders() {
    // Two readers keep the system busy with the next small files while one
    // waits for its open or read; more would only share the same cores.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
}

TReadAhead::TReadAhead(const std::vector<std::string>& paths, unsigned readers,
                       std::int64_t handOverSize)
    : paths_(paths), handOverSize_(handOverSize) {
    std::size_t count = std::min<std::size_t>(std::max(readers, 1u), paths.size());
    for (std::size_t r = 0; r < count; ++r) {
        auto ring = std::make_unique<TRing>();
        // Not cleared: only the pages a read fills are ever touched.
        ring->Memory = std::make_unique_for_overwrite<unsigned char[]>(kSlots * kPieceSize);
        for (std::uint64_t s = 0; s < kSlots; ++s)
            ring->Slots[s].Buffer = ring->Memory.get() + s * kPieceSize;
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

TReadAhead::TSlot* TReadAhead::FreeSlot(TRing& ring) {
    const std::uint64_t produced = ring.Produced.load(std::memory_order_relaxed);
    auto free = [&] { return produced - ring.Consumed.load() < kSlots; };
    if (!free()) {
        // Said before looking again, so that the scan, freeing slots from now
        // on, wakes this reader.
        ring.ReaderWaits.store(true);
        std::unique_lock lock(mutex_);
        ring.ReaderWake.wait(lock, [&] { return stopping_.load() || free(); });
        ring.ReaderWaits.store(false, std::memory_order_relaxed);
    }
    if (stopping_.load(std::memory_order_relaxed)) return nullptr;
    return &ring.Slots[produced % kSlots];
}

void TReadAhead::Publish(TRing& ring) {
    const std::uint64_t produced = ring.Produced.load(std::memory_order_relaxed);
    ring.Produced.store(produced + 1);
    // A waiting scan is woken once half a ring is read, not for every piece:
    // the file it waits for heads the ring of its reader, which then reads on
    // until that much is read (or it has no file left, see ReadFiles).
    if (scanWaits_.load() && produced + 1 - ring.Consumed.load() >= kSlots / 2) WakeScan();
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
    // A reader waiting on its full ring is woken once half of it is free.
    if (ring.ReaderWaits.load() && ring.Produced.load() - (consumed + 1) <= kSlots / 2) {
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
