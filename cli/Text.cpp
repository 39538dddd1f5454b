/*
 * Formats text for the program's outputs: it escapes a path for a terminal line, checks and quotes
 * UTF-8 for JSON, writes Base64 and percent-encodes paths into URIs. Utf8SequenceAt measures one
 * UTF-8 sequence at a time. IsUtf8 and JsonString both step through the text by its lengths, so
 * both judge the same bytes invalid.
 */
#include "Text.h"

#include <cstdio>
#include <cstring>

namespace kolbrant {

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    // The lead byte gives the length. 0xC0 and 0xC1 are left out because they could only start an
    // overlong two-byte form, and leads above 0xF4 would go past U+10FFFF.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    // The second byte rules out what the lead alone cannot: E0 80 80 is an overlong form of
    // U+0000, and ED A0 80 would encode a surrogate.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0; // overlong, a surrogate, or past U+10FFFF
    return length;
}

} // namespace

std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        const char* escape = nullptr;
        switch (byte) {
        case '\a': escape = "\\a"; break;
        case '\b': escape = "\\b"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\v': escape = "\\v"; break;
        case '\f': escape = "\\f"; break;
        case '\r': escape = "\\r"; break;
#ifndef _WIN32
        case '\\': escape = "\\\\"; break;
#endif
        }
        if (escape) {
            shown += escape;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold "\x", two hex digits and the terminator, so 0x1B becomes \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            // An invalid byte becomes U+FFFD in UTF-8 and only that one byte is skipped, so the
            // next byte is tried as the start of a new sequence.
            json += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        } else {
            json.append(text.substr(i, length));
        }
        i += length;
    }
    return json += '"';
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Each three bytes make a 24-bit value that is cut into four 6-bit digits. A missing byte
        // reads as zero and its digit becomes "=": "Ma" gives 0x4D6100, which is written as
        // "TWE=".
        unsigned value = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return out;
}

std::string UriPath(std::string_view path) {
    std::string uri;
    for (char c : path) {
#ifdef _WIN32
        if (c == '\\') c = '/';
#endif
        unsigned char byte = static_cast<unsigned char>(c);
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (c != '\0' && std::strchr("-._~/", c));
        if (unreserved) {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            uri += escape;
        }
    }
    return uri;
}

std::string FileUri(std::string_view path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return "file:///" + std::string(path.substr(0, 2)) + UriPath(path.substr(2));
    if (path.substr(0, 2) == "\\\\") return "file:" + UriPath(path);
#endif
    return "file://" + UriPath(path);
}

} // namespace kolbrant
