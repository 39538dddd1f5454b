#pragma once

#include "BracketScanner.h"
#include "ScanRun.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kolbrant {

// What "-" in place of FOLDER names: the text of standard input.
inline constexpr const char* kStandardInputName = "-";

// Checks the text standard input brings as one file named name, alone (its
// balances from 0), up to its end or its first 0x1A, and gives each finding
// to onFinding with where an editor shows its block's "{" (as a run's
// OnFinding has it). What follows a 0x1A is read and dropped, so that the
// program writing it sees no broken pipe. Returns the number of findings.
// Raises EInOutError when a read fails and EScanInterrupted for a stop
// request, both once the findings before them are given.
std::int64_t ScanStandardInput(
    const std::string& name,
    const std::function<void(const TBracketFinding&, const TEditorPosition&)>& onFinding);

} // namespace kolbrant
