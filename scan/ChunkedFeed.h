#pragma once

#include "BracketScanner.h"
#include "TextFile.h"

#include <cstdint>
#include <functional>

namespace kolbrant {

// Feeds the rest of a large open file, from offset to its end, through the
// scanner as FeedBlock would, the findings to onFinding in the same order. The
// file is read and scanned in chunks on two threads, this one and a helper,
// each chunk by the thread that reads it; this thread applies them in order.
// betweenChunks is called after each chunk's findings, and may raise to stop.
// Returns whether the text ended before the end of the file: at a 0x1A, or
// where the file was found cut short (what was read ahead past the cut is
// dropped, so that the findings are those of one prefix of the file). Raises
// the EInOutError of a failed read once the findings before it are given.
bool FeedChunked(TBracketScanner& scanner, TInputFile& file, std::int64_t offset,
                 const std::function<void(const TBracketFinding&)>& onFinding,
                 const std::function<void()>& betweenChunks);

} // namespace kolbrant
