/*
 * Converts editor positions (a line and a character) into byte offsets in UTF-8 text, and uses
 * them to replace a range. Lines break at LF, CR LF or a lone CR. With the Utf8 encoding,
 * characters are counted as bytes; otherwise they are counted as UTF-16 code units, where a
 * four-byte sequence counts as two. Replace turns both ends into offsets with the same encoding
 * before it edits Text.
 */
#include "TextDocument.h"

#include <algorithm>

namespace kolbrant {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The byte after the line break that ends the line at at, or the text's size.
std::size_t NextLineStart(std::string_view text, std::size_t at) {
    for (; at < text.size(); ++at) {
        if (text[at] == '\n') return at + 1;
        if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
    }
    return text.size();
}

// Where the line that begins at start ends, before its break.
std::size_t LineEnd(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    return end;
}

} // namespace

std::size_t OffsetOfPosition(std::string_view text, const TTextPosition& position,
                             TPositionEncoding encoding) {
    // A line past the last one starts, and ends, at the text's end.
    std::size_t start = 0;
    for (std::int64_t line = 0; line < position.Line && start < text.size(); ++line)
        start = NextLineStart(text, start);
    const std::size_t end = LineEnd(text, start);
    if (encoding == TPositionEncoding::Utf8) {
        std::size_t at = start + static_cast<std::size_t>(std::min<std::int64_t>(
                                     position.Character, static_cast<std::int64_t>(end - start)));
        // A character count that lands inside a multibyte sequence is moved back to the sequence's
        // first byte, so an offset never splits a sequence.
        while (at > start && at < end && IsContinuation(static_cast<unsigned char>(text[at])))
            --at;
        return at;
    }
    std::int64_t units = 0;
    std::size_t at = start;
    while (at < end) {
        auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::int64_t width = length == 4 ? 2 : 1; // beyond U+FFFF: a surrogate pair
        // The walk stops before a character that would pass the asked count: for a line of "a", a
        // four-byte character and "b", a count of 2 gives offset 1, the first byte of the
        // four-byte character.
        if (units + width > position.Character) break;
        units += width;
        at = std::min(at + length, end);
    }
    return at;
}

std::int64_t CharacterCount(std::string_view bytes, TPositionEncoding encoding) {
    if (encoding == TPositionEncoding::Utf8) return static_cast<std::int64_t>(bytes.size());
    std::int64_t units = 0;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // Each byte that starts a sequence counts as one unit and a four-byte lead adds one more,
        // so a two-byte character gives 1 and a four-byte character gives 2.
        units += !IsContinuation(b) + (b >= 0xF0);
    }
    return units;
}

void TTextDocument::Replace(const TTextPosition& start, const TTextPosition& end,
                            std::string_view newText, TPositionEncoding encoding) {
    std::size_t from = OffsetOfPosition(Text, start, encoding);
    // Taking the later of the two offsets keeps a reversed range from giving a negative length;
    // such a range becomes an insertion at start.
    std::size_t to = std::max(from, OffsetOfPosition(Text, end, encoding));
    Text.replace(from, to - from, newText);
}

} // namespace kolbrant
