#pragma once

#include "BracketScanner.h"
#include "EditorLines.h"
#include "TextFile.h"

#include <cstdint>
#include <functional>

namespace kolbrant {

// Feeds the rest of a large open file, from offset to its end (or to its
// text's end at a 0x1A), through the scanner as FeedBlock would, the findings
// to onFinding in the same order. The file is read and scanned in chunks by
// this thread and helpers (two where the processor has the cores), each chunk
// by the thread that reads it; this thread applies them in order.
// betweenChunks is called after each chunk's findings, and may raise to stop.
// A file found written over while it is read (TInputFile::CheckUnchanged, after
// each chunk's read and each read again) fails with the sharing violation
// where it is found: the findings given before are those of the file as it
// was opened, never of a mix of versions. Raises the EInOutError of a failed
// read once the findings before it are given. Where chunkLines is set, it is
// given the line ends of each chunk's bytes (all that were read of it)
// before the chunk's findings; they stay readable until the chunk's
// betweenChunks call, or the return.
void FeedChunked(TBracketScanner& scanner, TInputFile& file, std::int64_t offset,
                 const std::function<void(const TBracketFinding&)>& onFinding,
                 const std::function<void()>& betweenChunks,
                 const std::function<void(const TLineEnds& lines)>& chunkLines = nullptr);

} // namespace kolbrant
