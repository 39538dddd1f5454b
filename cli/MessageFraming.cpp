#include "MessageFraming.h"

#include <algorithm>
#include <cctype>

namespace kolbrant {

namespace {

constexpr std::string_view kLengthField = "Content-Length:";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// A header without its end after this many bytes is no header.
constexpr std::size_t kMaxHeader = 64 * 1024;

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A header line as a log may show it: cut short, control bytes as "?".
std::string Shown(std::string_view line) {
    std::string shown(line.substr(0, 60));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return line.size() > 60 ? shown + "..." : shown;
}

struct THeader {
    std::uint64_t Length = 0;
    std::string Problem; // empty for a header that reads
};

THeader ReadHeader(std::string_view header) {
    THeader result;
    bool hasLength = false;
    for (std::size_t at = 0; at <= header.size();) {
        std::size_t end = std::min(header.find("\r\n", at), header.size());
        std::string_view line = header.substr(at, end - at);
        at = end + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            result.Problem = "a header line without a name: '" + Shown(line) + "'";
            return result;
        }
        if (!SameLetters(line.substr(0, colon + 1), kLengthField)) continue; // Content-Type, say
        std::string_view value = Trimmed(line.substr(colon + 1));
        // More digits than this would overflow; the limit is far below anyway.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            result.Problem = "Content-Length is no number: '" + Shown(value) + "'";
            return result;
        }
        result.Length = std::stoull(std::string(value));
        hasLength = true;
    }
    if (!hasLength) result.Problem = "a header without Content-Length";
    return result;
}

} // namespace

void TMessageFraming::Add(const unsigned char* bytes, std::size_t size) {
    if (toSkip_ > 0) {
        std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(toSkip_, size));
        toSkip_ -= skipped;
        bytes += skipped;
        size -= skipped;
    }
    buffer_.append(reinterpret_cast<const char*>(bytes), size);
}

std::optional<TMessageFraming::TItem> TMessageFraming::Next() {
    using enum TItem::TKind;
    if (toSkip_ > 0) return std::nullopt;
    if (resynchronizing_ && !SkipToNextHeader()) return std::nullopt;
    std::string_view unread = std::string_view(buffer_).substr(start_);
    if (inBody_) {
        if (unread.size() < bodyLength_) return std::nullopt;
        TItem body{Body, std::string(unread.substr(0, bodyLength_))};
        start_ += bodyLength_;
        inBody_ = false;
        Compact();
        return body;
    }
    std::size_t end = unread.find(kHeaderEnd);
    if (end == std::string_view::npos && unread.size() <= kMaxHeader) return std::nullopt;
    // However the bytes came, a header ends within its first kMaxHeader bytes.
    THeader header = end == std::string_view::npos || end > kMaxHeader
                         ? THeader{0, "a header longer than " + std::to_string(kMaxHeader) +
                                          " bytes without its end"}
                         : ReadHeader(unread.substr(0, end));
    if (!header.Problem.empty()) {
        // What follows may be the rest of a message or the next one: read
        // again from the next "Content-Length:", even one inside this header.
        ++start_;
        resynchronizing_ = true;
        SkipToNextHeader();
        return TItem{BadHeader, header.Problem};
    }
    start_ += end + kHeaderEnd.size();
    if (header.Length > kMaxMessageBody) {
        std::size_t present = std::min<std::size_t>(buffer_.size() - start_, header.Length);
        toSkip_ = header.Length - present;
        start_ += present;
        Compact();
        return TItem{TooLarge, "a message of " + std::to_string(header.Length) +
                                   " bytes, more than " + std::to_string(kMaxMessageBody)};
    }
    bodyLength_ = static_cast<std::size_t>(header.Length);
    inBody_ = true;
    return Next();
}

bool TMessageFraming::InsideMessage() const {
    return inBody_ || toSkip_ > 0 || (!resynchronizing_ && start_ < buffer_.size());
}

bool TMessageFraming::SkipToNextHeader() {
    std::size_t found = buffer_.find(kLengthField, start_);
    if (found == std::string::npos) {
        // The field may begin at the very end of what came so far.
        start_ =
            std::max(start_, buffer_.size() - std::min(buffer_.size(), kLengthField.size() - 1));
        Compact();
        return false;
    }
    start_ = found;
    resynchronizing_ = false;
    Compact();
    return true;
}

void TMessageFraming::Compact() {
    // Dropping the read bytes costs a copy of the rest: done once they are
    // the greater part, so that many small messages in one read stay cheap.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

} // namespace kolbrant
