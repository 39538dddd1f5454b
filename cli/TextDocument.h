#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolbrant {

// What a language client counts a line's characters in: UTF-16 code units
// (the protocol's default) or bytes of UTF-8.
enum class TPositionEncoding { Utf16, Utf8 };

// A place in a text as the protocol gives it: lines from 0 (ended by LF,
// CR LF or a lone CR), characters from 0 in the encoding agreed on.
struct TTextPosition {
    std::int64_t Line = 0;
    std::int64_t Character = 0;
    bool operator==(const TTextPosition&) const = default;
};

// The byte offset in a UTF-8 text of a position: a line past the last one
// is the text's end, a character past its line's end that end, and one
// inside a character (a UTF-16 surrogate pair, a UTF-8 sequence) the start
// of that character.
std::size_t OffsetOfPosition(std::string_view text, const TTextPosition& position,
                             TPositionEncoding encoding);

// How many characters of the encoding the UTF-8 bytes hold.
std::int64_t CharacterCount(std::string_view bytes, TPositionEncoding encoding);

// The text of a document open in the client, kept in step with its changes.
struct TTextDocument {
    std::string Text; // UTF-8, as the protocol's JSON brings it
    std::int64_t Version = 0;

    // Replaces the text from start to end (positions in that encoding, end
    // not before start) by newText.
    void Replace(const TTextPosition& start, const TTextPosition& end, std::string_view newText,
                 TPositionEncoding encoding);
};

} // namespace kolbrant
