#include "MessageFraming.h"

#include <gtest/gtest.h>

namespace kolbrant {
namespace {

using TKind = TMessageFraming::TItem::TKind;

std::string Message(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each item the bytes make, its text or (for a problem) its start.
std::vector<std::pair<TKind, std::string>> Items(const std::string& bytes, bool byteByByte) {
    TMessageFraming framing;
    std::vector<std::pair<TKind, std::string>> items;
    auto take = [&] {
        while (std::optional<TMessageFraming::TItem> item = framing.Next())
            items.emplace_back(item->Kind, item->Text);
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (byteByByte) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            framing.Add(data + i, 1);
            take();
        }
    } else {
        framing.Add(data, bytes.size());
        take();
    }
    EXPECT_FALSE(framing.InsideMessage());
    return items;
}

// Messages come out whole, in order, however the bytes are cut; a header
// that cannot be read is told once and the reading goes on at the next
// "Content-Length:" after its start, even one inside it.
TEST(MessageFraming, MessagesAndHeadersThatCannotBeRead) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::vector<std::pair<TKind, std::string>> Expected;
    };
    const std::string longHeader = "X-Long: " + std::string(70000, 'a') + "\r\n";
    const std::vector<TCase> cases = {
        {"two messages",
         Message("{}") + Message("[1]"),
         {{TKind::Body, "{}"}, {TKind::Body, "[1]"}}},
        {"other fields, any letter case, spaces",
         "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  3 \r\n\r\n"
         "abc",
         {{TKind::Body, "abc"}}},
        {"a length that is no number",
         "Content-Length: 3x\r\n\r\nabc" + Message("{}"),
         {{TKind::BadHeader, "Content-Length is no number: '3x'"}, {TKind::Body, "{}"}}},
        {"a line without a name before the length",
         "junk\r\n" + Message("{}"),
         {{TKind::BadHeader, "a header line without a name: 'junk'"}, {TKind::Body, "{}"}}},
        {"no length",
         "Content-Type: x\r\n\r\n{}" + Message("[]"),
         {{TKind::BadHeader, "a header without Content-Length"}, {TKind::Body, "[]"}}},
        {"a header that never ends",
         longHeader + Message("{}"),
         {{TKind::BadHeader, "a header longer than 65536 bytes without its end"},
          {TKind::Body, "{}"}}},
        {"an empty body", Message(""), {{TKind::Body, ""}}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Items(c.Bytes, false), c.Expected) << c.Name;
        EXPECT_EQ(Items(c.Bytes, true), c.Expected) << c.Name << ", byte by byte";
    }
}

// A body past the limit is told at once and its bytes dropped as they come.
TEST(MessageFraming, ABodyTooLargeIsSkipped) {
    TMessageFraming framing;
    std::string header = "Content-Length: " + std::to_string(kMaxMessageBody + 1) + "\r\n\r\n";
    framing.Add(reinterpret_cast<const unsigned char*>(header.data()), header.size());
    std::optional<TMessageFraming::TItem> item = framing.Next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Kind, TKind::TooLarge);
    EXPECT_TRUE(framing.InsideMessage());
    std::string piece(1 << 20, '{');
    for (std::size_t left = kMaxMessageBody + 1; left > 0;) {
        std::size_t size = std::min(left, piece.size());
        framing.Add(reinterpret_cast<const unsigned char*>(piece.data()), size);
        EXPECT_FALSE(framing.Next());
        left -= size;
    }
    std::string next = Message("{}");
    framing.Add(reinterpret_cast<const unsigned char*>(next.data()), next.size());
    item = framing.Next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Text, "{}");
    EXPECT_FALSE(framing.InsideMessage());
}

// The input's end inside a header or a body is told by InsideMessage.
TEST(MessageFraming, AMessageCutShort) {
    for (const std::string& bytes : {std::string("Content-Len"), Message("{}").substr(0, 20)}) {
        TMessageFraming framing;
        framing.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_FALSE(framing.Next());
        EXPECT_TRUE(framing.InsideMessage()) << bytes;
    }
}

} // namespace
} // namespace kolbrant
