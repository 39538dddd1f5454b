#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolbrant {

// The largest message body taken; a longer one is skipped whole.
inline constexpr std::size_t kMaxMessageBody = 64u << 20;

// Cuts the bytes a language client sends into its messages: each a header of
// "Name: value" lines ended by CR LF, an empty line, then as many bytes of
// body as its Content-Length says. A header that cannot be read is reported
// once and skipped up to the next "Content-Length:" in what follows it, so
// that the messages after it are read again; a body past kMaxMessageBody is
// reported and skipped unread. Bytes go in as they come (Add), whole items
// come out (Next); nothing is read here.
class TMessageFraming {
public:
    struct TItem {
        enum class TKind {
            Body,      // Text: a message's body
            BadHeader, // Text: what was wrong with the header
            TooLarge,  // Text: what was skipped
        };
        TKind Kind = TKind::Body;
        std::string Text;
    };

    // Takes bytes after those taken before.
    void Add(const unsigned char* bytes, std::size_t size);

    // The next item of the bytes taken, in order, or nothing until more come.
    std::optional<TItem> Next();

    // Whether the bytes taken end inside a message (the input's end cuts it).
    bool InsideMessage() const;

private:
    // Resynchronizes after a bad header: drops bytes up to the next
    // "Content-Length:"; returns whether one was found.
    bool SkipToNextHeader();
    void Compact();

    std::string buffer_;
    std::size_t start_ = 0;        // where the unread bytes of buffer_ begin
    std::size_t bodyLength_ = 0;   // of the message whose header was read
    bool inBody_ = false;          // the header is read, its body not yet whole
    std::uint64_t toSkip_ = 0;     // bytes of a body too large, still to drop
    bool resynchronizing_ = false; // after a bad header, until a "Content-Length:"
};

} // namespace kolbrant
