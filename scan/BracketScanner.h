#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolbrant {

// Which bracket a block lacks.
enum class TMissingBracket : std::uint8_t {
    mbRightRound,  // more "(" than ")"
    mbLeftRound,   // more ")" than "("
    mbRightSquare, // more "[" than "]"
    mbLeftSquare,  // more "]" than "["
};

// One finding, yielded at a "}". FilePath points into the scanner and stays
// valid until its next BeginFile. Counts and lines are 64-bit so that files
// with more than 2^31 brackets or lines still get true figures.
struct TBracketFinding {
    std::string_view FilePath;
    std::int64_t BlockStartLine = 0; // line of the block's "{", 0 when none is on record
    TMissingBracket Missing = TMissingBracket::mbRightRound;
    std::int64_t Count = 0; // at least 1

    bool operator==(const TBracketFinding&) const = default;
};

// The bracket rule. Bytes of one file after another are fed in order; at every
// "}" it yields how many round and square brackets the block lacks. It knows
// nothing of strings, comments or nesting: every bracket byte counts, and a "{"
// always starts a new block. The balances belong to the run, the line state to
// the file.
class TBracketScanner {
public:
    // Sets both balances to 0; once per run, before the first file.
    void StartRun() { roundBalance_ = squareBalance_ = 0; }

    // Starts a file: line 1, no "{" on record. Keeps the balances.
    void BeginFile(std::string filePath) {
        filePath_ = std::move(filePath);
        lineNumber_ = 1;
        blockStartLine_ = 0;
    }

    // Processes one byte, compared as a raw 8-bit value, and calls
    // onFinding(const TBracketFinding&) zero, one or two times: at a "}" the
    // round finding comes before the square one.
    template <class FindingSink> void FeedByte(std::uint8_t b, FindingSink&& onFinding) {
        switch (b) {
        case '{':
            blockStartLine_ = lineNumber_;
            roundBalance_ = squareBalance_ = 0;
            break;
        case '(': ++roundBalance_; break;
        case ')': --roundBalance_; break;
        case '[': ++squareBalance_; break;
        case ']': --squareBalance_; break;
        case '}': CloseBlock(onFinding); break;
        case '\r': ++lineNumber_; break;
        default: break;
        }
    }

    const std::string& FilePath() const { return filePath_; }

private:
    template <class FindingSink> void CloseBlock(FindingSink& onFinding) {
        using enum TMissingBracket;
        if (roundBalance_ > 0) onFinding(Finding(mbRightRound, roundBalance_));
        if (roundBalance_ < 0) onFinding(Finding(mbLeftRound, -roundBalance_));
        if (squareBalance_ > 0) onFinding(Finding(mbRightSquare, squareBalance_));
        if (squareBalance_ < 0) onFinding(Finding(mbLeftSquare, -squareBalance_));
        blockStartLine_ = 0;
    }

    TBracketFinding Finding(TMissingBracket missing, std::int64_t count) const {
        return TBracketFinding{filePath_, blockStartLine_, missing, count};
    }

    std::int64_t roundBalance_ = 0;
    std::int64_t squareBalance_ = 0;
    std::int64_t lineNumber_ = 1;
    std::int64_t blockStartLine_ = 0;
    std::string filePath_;
};

} // namespace kolbrant
