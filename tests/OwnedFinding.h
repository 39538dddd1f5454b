#pragma once

#include "BracketScanner.h"

#include <ostream>
#include <string>

namespace kolbrant::test {

// A finding that owns its path, for keeping and comparing findings in tests.
struct TOwnedFinding {
    std::string FilePath;
    std::int64_t BlockStartLine;
    TMissingBracket Missing;
    std::int64_t Count;
    bool operator==(const TOwnedFinding&) const = default;
};

inline TOwnedFinding Own(const TBracketFinding& f) {
    return {std::string(f.FilePath), f.BlockStartLine, f.Missing, f.Count};
}

inline std::ostream& operator<<(std::ostream& out, const TOwnedFinding& f) {
    return out << f.FilePath << " line " << f.BlockStartLine << " missing "
               << static_cast<int>(f.Missing) << " x" << f.Count;
}

} // namespace kolbrant::test
