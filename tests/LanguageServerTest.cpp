// The language server driven as a client drives it: scripts of messages in,
// the messages it sends back compared with those expected.

#include "LanguageServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace kolbrant {
namespace {

using nlohmann::json;
using namespace nlohmann::literals;

// Serializes the message compactly and frames it with a single Content-Length header; the length
// counts the bytes of the dump, so non-ASCII text adds more than one per character.
std::string Framed(const json& message) {
    std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One step of a script: once the server has sent this many messages, the
// client sends these bytes, in one read. Steps so wait for the answers to
// what came before, as a client that types after it has seen them.
struct TStep {
    // Number of messages the server must have written before this step's bytes are handed over; 0
    // lets them go at once.
    std::size_t AfterSent = 0;
    // Handed to the server across as many reads as its buffer needs; only the first read of a step
    // waits.
    std::string Bytes;
};

// What one run of the server produced: its exit code, the framed messages split and parsed, and
// any framing fault.
struct TServed {
    int ExitCode = -1;
    std::vector<json> Sent;
    std::string Problem; // how the framing of what was sent went wrong
};

// The client's side: what the server reads, and what it writes, shared with
// the server's reading thread (which may outlive one script).
struct TClient {
    // Guards Output and Sent; write takes it for each message, and read holds it while it waits on
    // Wrote.
    std::mutex Mutex;
    // Notified after every write, so a read waiting for AfterSent wakes as soon as the count is
    // reached.
    std::condition_variable Wrote;
    // Every byte written, in order; it is split into messages only after the server has returned.
    std::string Output;
    std::size_t Sent = 0; // messages written so far
};

// Runs the server synchronously on two callbacks; the state they share sits behind shared pointers
// so a copy of a callback kept by the server's reading thread stays valid after this returns.
TServed Serve(const std::vector<TStep>& script) {
    auto client = std::make_shared<TClient>();
    // A copy of the script, so read never refers to the caller's vector once Serve is gone.
    auto steps = std::make_shared<std::vector<TStep>>(script);
    auto step = std::make_shared<std::size_t>(0);
    auto offset = std::make_shared<std::size_t>(0);
    // Returns how many bytes it put into buffer; returning 0 is how the server learns its input
    // has ended.
    auto read = [client, steps, step, offset](unsigned char* buffer, std::size_t size) {
        // Past the last step every read reports the input's end, which is what the HowItEnds cases
        // rely on.
        if (*step == steps->size()) return std::size_t{0};
        const TStep& next = (*steps)[*step];
        // The wait happens only at the start of a step; the rest of a step that did not fit in the
        // buffer follows without one.
        if (*offset == 0) {
            std::unique_lock lock(client->Mutex);
            // A server that never answers ends the script (and fails the test).
            if (!client->Wrote.wait_for(lock, std::chrono::seconds(20),
                                        [&] { return client->Sent >= next.AfterSent; }))
                return std::size_t{0};
        }
        // A step larger than the buffer is cut into pieces: 10000 bytes read with a 4096-byte
        // buffer come out as 4096, 4096 and 1808.
        std::size_t count = std::min(size, next.Bytes.size() - *offset);
        std::memcpy(buffer, next.Bytes.data() + *offset, count);
        *offset += count;
        // The step is done only once all its bytes are out, then the next step starts from its
        // first byte.
        if (*offset == next.Bytes.size()) {
            ++*step;
            *offset = 0;
        }
        return count;
    };
    // Counts each call as one message, so AfterSent is measured in calls to write.
    auto write = [client](std::string_view bytes) {
        std::lock_guard lock(client->Mutex);
        client->Output.append(bytes);
        ++client->Sent;
        client->Wrote.notify_all();
    };
    TServed served;
    served.ExitCode = ServeLanguageServer(read, write);
    // Taken after the server has returned, since a reading thread may still hold the client.
    std::lock_guard lock(client->Mutex);
    // A view of Output, valid only while the lock is held and nothing appends.
    std::string_view output = client->Output;
    while (!output.empty()) {
        constexpr std::string_view kLength = "Content-Length: ";
        std::size_t end = output.find("\r\n\r\n");
        // Only a Content-Length header placed first is accepted; anything else stops the split and
        // is reported as a Problem.
        if (!output.starts_with(kLength) || end == std::string_view::npos) {
            served.Problem = "no header: " + std::string(output.substr(0, 40));
            break;
        }
        // stoul stops at the "\r", so "Content-Length: 12\r\n\r\n" gives 12 and the body starts
        // four bytes after the header's end.
        std::size_t length = std::stoul(std::string(output.substr(kLength.size())));
        if (output.size() < end + 4 + length) {
            served.Problem = "a body shorter than its Content-Length";
            break;
        }
        // A body that is not JSON makes parse throw, which fails the test as an exception.
        served.Sent.push_back(json::parse(output.substr(end + 4, length)));
        output.remove_prefix(end + 4 + length);
    }
    return served;
}

// Whether actual holds what expected holds: each member of an expected
// object (others may be there too), each element of an expected array.
bool Holds(const json& actual, const json& expected) {
    // Keys missing from expected are ignored, so Logged() matches any logMessage of type 1
    // whatever its text.
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        for (const auto& [key, value] : expected.items())
            if (!actual.contains(key) || !Holds(actual[key], value)) return false;
        return true;
    }
    if (expected.is_array()) {
        // Arrays must match in length and element by element, so an extra or missing diagnostic
        // fails.
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!Holds(actual[i], expected[i])) return false;
        return true;
    }
    // Scalars, and null, must be equal exactly.
    return actual == expected;
}

// Params default to an empty object; passing nullptr sends "params":null, as the shutdown request
// does.
json Request(int id, const char* method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const char* method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// With no encodings the client offers nothing, and the server is expected to choose UTF-16.
json Initialize(int id, json encodings = nullptr) {
    json capabilities = json::object();
    if (!encodings.is_null()) capabilities["general"]["positionEncodings"] = std::move(encodings);
    return Request(id, "initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
}

json Open(const std::string& uri, const std::string& text, int version = 1) {
    return Notification(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri}, {"languageId", "c"}, {"version", version}, {"text", text}}}});
}

json Change(const std::string& uri, int version, json changes) {
    return Notification("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", version}}},
                         {"contentChanges", std::move(changes)}});
}

// Lines and characters count from zero, characters in the encoding agreed on at initialize.
json Range(int startLine, int startCharacter, int endLine, int endCharacter) {
    return {{"start", {{"line", startLine}, {"character", startCharacter}}},
            {"end", {{"line", endLine}, {"character", endCharacter}}}};
}

json Result(int id, json result) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// Only the code is checked; the error's message is left out, so Holds ignores it.
json Error(json id, int code) {
    return {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"error", {{"code", code}}}};
}

// A diagnostic of the rule KB1 to KB4 at a line and character, with its message.
json Diagnostic(int line, int character, const char* code, const std::string& message) {
    // Every finding is expected one character wide, from character to character + 1, with severity
    // 2.
    return {{"range", Range(line, character, line, character + 1)},
            {"severity", 2},
            {"source", "kolbrant"},
            {"code", code},
            {"message", message}};
}

json Published(const std::string& uri, int version, json diagnostics) {
    return {
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", uri}, {"version", version}, {"diagnostics", std::move(diagnostics)}}}};
}

// Expects no version; a published version would still match, since Holds ignores keys not listed.
json Closed(const std::string& uri) {
    return {{"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", json::array()}}}};
}

// Type 1 with the message text left unchecked.
json Logged() {
    return {{"method", "window/logMessage"}, {"params", {{"type", 1}}}};
}

const json kInitialized = Notification("initialized");
// Sent with id 99, so kShutDown below is its expected answer.
const json kShutdown = Request(99, "shutdown", nullptr);
const json kExit = Notification("exit", nullptr);
const json kShutDown = Result(99, nullptr);

const std::string kRound1 = "blok chybí 1x pravá kulatá závorka - )";
const std::string kRound2 = "blok chybí 2x pravá kulatá závorka - )";
const std::string kLeftSquare1 = "blok chybí 1x levá hranatá závorka - [";

// The full initialize result for the UTF-16 case; the UTF-8 cases check only positionEncoding.
const json kCapabilities16 = {
    {"capabilities",
     {{"positionEncoding", "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}}}},
    {"serverInfo", {{"name", "kolbrant-scan"}, {"version", KOLBRANT_VERSION}}}};

// Frames each message and joins them, so a step can hand several messages over in one go.
std::string Messages(const std::vector<json>& messages) {
    std::string bytes;
    for (const json& message : messages)
        bytes += Framed(message);
    return bytes;
}

struct TCase {
    const char* Name;
    std::vector<TStep> Script;
    std::vector<json> Expected;
    // The HowItEnds cases give 0 or 1 explicitly instead.
    int ExitCode = kServerShutDown;
};

// Compares the count of messages first and then each in order with Holds; on a mismatch it prints
// both lists whole.
void ExpectServed(const TCase& c) {
    TServed served = Serve(c.Script);
    EXPECT_EQ(served.ExitCode, c.ExitCode) << c.Name;
    EXPECT_EQ(served.Problem, "") << c.Name;
    bool same = served.Sent.size() == c.Expected.size();
    for (std::size_t i = 0; same && i < c.Expected.size(); ++i)
        same = Holds(served.Sent[i], c.Expected[i]);
    if (!same) {
        std::string sent;
        for (const json& message : served.Sent)
            sent += "\n  " + message.dump();
        std::string expected;
        for (const json& message : c.Expected)
            expected += "\n  " + message.dump();
        ADD_FAILURE() << c.Name << ": sent" << sent << "\nexpected" << expected;
    }
}

// What the server publishes for a document: one Warning per finding at the
// block's "{" (the "}" with none on record), checked alone, in the encoding
// agreed on; lines end at LF, CR LF or a lone CR.
TEST(LanguageServer, DiagnosticsOfADocument) {
    const std::string text = "\xC5\xBE\xF0\x9F\x98\x80 {((]}\r\n\r\n{)(}\nx\r  {(\r\n}\n((}";
    const json diagnostics16 = {Diagnostic(0, 4, "KB1", kRound2),
                                Diagnostic(0, 4, "KB4", kLeftSquare1),
                                Diagnostic(4, 2, "KB1", kRound1),
                                Diagnostic(6, 2, "KB1", "blok chybí 3x pravá kulatá závorka - )")};
    json diagnostics8 = diagnostics16;
    // Only the two findings on the first line move; the others sit on ASCII lines where units and
    // bytes agree.
    diagnostics8[0]["range"] = diagnostics8[1]["range"] = Range(0, 7, 0, 8);
    const std::vector<TCase> cases = {
        {"UTF-16 unless the client offers UTF-8",
         {{0, Messages({Initialize(1), kInitialized})},
          {1, Messages({Open("file:///a.c", text, 3), kShutdown, kExit})}},
         {Result(1, kCapabilities16), Published("file:///a.c", 3, diagnostics16), kShutDown}},
        {"UTF-8 where offered",
         {{0, Messages({Initialize(1, {"utf-16", "utf-8"}), Open("file:///a.c", text), kShutdown,
                        kExit})}},
         {Result(1, {{"capabilities", {{"positionEncoding", "utf-8"}}}}),
          Published("file:///a.c", 1, diagnostics8), kShutDown}},
        {"each document alone, its balances from 0; none found, none published",
         {{0, Messages({Initialize(1), Open("file:///a.c", "{(("), Open("file:///b.c", "}"),
                        Open("file:///e.c", ""), kShutdown, kExit})}},
         {Result(1, kCapabilities16), Published("file:///a.c", 1, json::array()),
          Published("file:///b.c", 1, json::array()), Published("file:///e.c", 1, json::array()),
          kShutDown}},
        {"nested blocks; a \"}\" before any \"{\": at the \"}\" itself",
         {{0, Messages({Initialize(1), Open("file:///n.c", "{{(}(}"), Open("file:///r.c", "}(}"),
                        kShutdown, kExit})}},
         {Result(1, kCapabilities16),
          Published("file:///n.c", 1,
                    {Diagnostic(0, 1, "KB1", kRound1), Diagnostic(0, 5, "KB1", kRound2)}),
          Published("file:///r.c", 1, {Diagnostic(0, 2, "KB1", kRound1)}), kShutDown}},
        {"the text ends at its first 0x1A",
         {{0, Messages({Initialize(1), Open("file:///z.c", "{(}\x1A{[}"), kShutdown, kExit})}},
         {Result(1, kCapabilities16),
          Published("file:///z.c", 1, {Diagnostic(0, 0, "KB1", kRound1)}), kShutDown}},
    };
    // Each case runs its own server, so no document or state carries over between cases.
    for (const TCase& c : cases)
        ExpectServed(c);
}

// Changes, whole or by ranges in the encoding agreed on, keep the server's
// text in step; changes that come together are checked once, the last text.
// A save checks again, a close publishes an empty list.
TEST(LanguageServer, ChangesSavesAndCloses) {
    const std::string uri = "file:///a.c";
    // In the UTF-16 case the second step waits for two messages, the initialize result and the
    // first publish, so the change is checked apart from the open.
    const std::vector<TCase> cases = {
        {"changes that come together: one check, the last text",
         {{0, Messages({Initialize(1), Open(uri, "{(}"), Change(uri, 2, {{{"text", "{[}"}}}),
                        Change(uri, 3, {{{"text", "{((}"}}}), kShutdown, kExit})}},
         {Result(1, kCapabilities16), Published(uri, 3, {Diagnostic(0, 0, "KB1", kRound2)}),
          kShutDown}},
        {"ranges in UTF-16, one change after another",
         {{0, Messages({Initialize(1), Open(uri, "\xF0\x9F\x98\x80{x}\r\n{}")})},
          {2, Messages({Change(uri, 2,
                               {{{"range", Range(0, 3, 0, 4)}, {"text", "("}},
                                {{"range", Range(1, 1, 1, 1)}, {"text", "\xC5\xBE]"}},
                                {{"range", Range(1, 0, 1, 0)}, {"text", "\xC3\xA1"}}}),
                        kShutdown, kExit})}},
         {Result(1, kCapabilities16), Published(uri, 1, json::array()),
          Published(uri, 2,
                    {Diagnostic(0, 2, "KB1", kRound1), Diagnostic(1, 1, "KB4", kLeftSquare1)}),
          kShutDown}},
        {"ranges in UTF-8 bytes; past a line's end, past the last line",
         {{0, Messages({Initialize(1, {"utf-8"}), Open(uri, "\xC5\xBE{\n}"),
                        Change(uri, 2,
                               {{{"range", Range(0, 3, 0, 3)}, {"text", "("}},
                                {{"range", Range(0, 40, 0, 40)}, {"text", "(("}},
                                {{"range", Range(9, 0, 9, 0)}, {"text", "\n[}"}}}),
                        kShutdown, kExit})}},
         {Result(1, {{"capabilities", {{"positionEncoding", "utf-8"}}}}),
          Published(uri, 2,
                    {Diagnostic(0, 2, "KB1", "blok chybí 3x pravá kulatá závorka - )"),
                     Diagnostic(2, 1, "KB1", "blok chybí 3x pravá kulatá závorka - )"),
                     Diagnostic(2, 1, "KB3", "blok chybí 1x pravá hranatá závorka - ]")}),
          kShutDown}},
        {"a save checks again; a close publishes an empty list",
         {{0, Messages({Initialize(1), Open(uri, "{(}")})},
          {2, Messages({Notification("textDocument/didSave", {{"textDocument", {{"uri", uri}}}})})},
          {3, Messages({Notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}),
                        kShutdown, kExit})}},
         {Result(1, kCapabilities16), Published(uri, 1, {Diagnostic(0, 0, "KB1", kRound1)}),
          Published(uri, 1, {Diagnostic(0, 0, "KB1", kRound1)}), Closed(uri), kShutDown}},
        {"a change and a close together: only the close",
         {{0, Messages({Initialize(1), Open(uri, "{(}"), Change(uri, 2, {{{"text", "{[}"}}}),
                        Notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}),
                        kShutdown, kExit})}},
         {Result(1, kCapabilities16), Closed(uri), kShutDown}},
    };
    // The cases run one after another, each with a fresh server.
    for (const TCase& c : cases)
        ExpectServed(c);
}

// Whatever the client gets wrong is answered with an error or logged, and
// the server goes on: the request after it is answered.
TEST(LanguageServer, MalformedMessagesAreAnsweredOrLogged) {
    // Ends every case with a request the server must still answer, showing it went on after the
    // fault.
    const std::string ok = Framed(Request(7, "shutdown", nullptr)) + Framed(kExit);
    const json done = Result(7, nullptr);
    const std::string init = Framed(Initialize(1));
    const json inited = Result(1, kCapabilities16);
    // Frames raw text instead of JSON, so bodies that do not parse can be sent.
    auto body = [](const std::string& text) {
        return "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    };
    // The codes are the JSON-RPC and LSP ones: -32700 parse error, -32600 invalid request, -32601
    // method not found, -32602 invalid params, -32002 server not initialized.
    const std::vector<TCase> cases = {
        {"JSON that does not parse",
         {{0, init + body("{\"jsonrpc\":") + ok}},
         {inited, Error(nullptr, -32700), done}},
        {"no object", {{0, init + body("[1,2]") + ok}}, {inited, Error(nullptr, -32600), done}},
        {"no jsonrpc \"2.0\"",
         {{0, init + body(R"({"id":3,"method":"shutdown"})") + ok}},
         {inited, Error(3, -32600), done}},
        {"an id neither integer nor string",
         {{0, init + body(R"({"jsonrpc":"2.0","id":1.5,"method":"shutdown"})") + ok}},
         {inited, Error(nullptr, -32600), done}},
        {"a method that is no string",
         {{0, init + body(R"({"jsonrpc":"2.0","id":3,"method":4})") + ok}},
         {inited, Error(3, -32600), done}},
        {"an unknown request; an unknown notification and a response are let be",
         {{0, init + Framed(Request(3, "textDocument/hover")) +
                  Framed(Notification("$/cancelRequest")) +
                  body(R"({"jsonrpc":"2.0","id":8,"result":{}})") + ok}},
         {inited, Error(3, -32601), done}},
        {"initialize's params of the wrong type",
         {{0, Framed(Request(1, "initialize", 5)) + init + ok}},
         {Error(1, -32602), inited, done}},
        {"a second initialize", {{0, init + init + ok}}, {inited, Error(1, -32600), done}},
        {"a request before initialize; a notification before it is let be",
         {{0, Framed(Request(2, "shutdown", nullptr)) + Framed(Open("file:///a.c", "{(}")) + init +
                  ok}},
         {Error(2, -32002), inited, done}},
        {"a document's params of the wrong type, or not open",
         {{0,
           init +
               Framed(Notification(
                   "textDocument/didOpen",
                   {{"textDocument", {{"uri", "file:///a.c"}, {"version", 1}, {"text", 5}}}})) +
               Framed(Change("file:///b.c", 2, {{{"text", "{(}"}}})) +
               Framed(Open("file:///c.c", "{}")) +
               Framed(Change("file:///c.c", 2, {{{"range", Range(0, 2, 0, 1)}, {"text", "("}}})) +
               Framed(Change("file:///c.c", 3, {{{"range", {{"start", 0}}}, {"text", "("}}})) +
               ok}},
         {inited, Logged(), Logged(), Logged(), Logged(),
          Published("file:///c.c", 1, json::array()), done}},
        {"headers that cannot be read: each logged, the message after each read",
         {{0, init + "Content-Length: x\r\n\r\n{}" + Framed(Request(2, "x")) + "junk\r\n" +
                  Framed(Request(3, "x")) + "Content-Type: a\r\n\r\n{}" + ok}},
         {inited, Logged(), Error(2, -32601), Logged(), Error(3, -32601), Logged(), done}},
        {"a body past 64 MiB is skipped",
         {{0, init + "Content-Length: 67108865\r\n\r\n"}, {1, std::string(67108865, ' ') + ok}},
         {inited, Logged(), done}},
        {"after shutdown a request is refused",
         {{0, init + Framed(kShutdown) + Framed(Request(3, "shutdown", nullptr)) + Framed(kExit)}},
         {inited, kShutDown, Error(3, -32600)}},
    };
    // A case that hangs ends after the 20-second wait in read and fails on its messages.
    for (const TCase& c : cases)
        ExpectServed(c);
}

// exit after shutdown ends with 0, exit alone with 1; the input's end ends
// it too, with 1 unless shutdown came; shutdown answers the documents
// changed before it first.
TEST(LanguageServer, HowItEnds) {
    // The cases below pass their exit codes, 0 or 1, explicitly.
    const std::string init = Framed(Initialize(1));
    const json inited = Result(1, kCapabilities16);
    // In "exit alone" the shutdown after exit is never read, and a Content-Length of 10 with one
    // byte left is logged before the run ends with 0, since shutdown came.
    const std::vector<TCase> cases = {
        {"shutdown, then exit",
         {{0, init + Framed(kShutdown) + Framed(kExit)}},
         {inited, kShutDown},
         0},
        {"exit alone", {{0, init + Framed(kExit) + Framed(kShutdown)}}, {inited}, 1},
        {"the input's end", {{0, init}}, {inited}, 1},
        {"the input's end after shutdown", {{0, init + Framed(kShutdown)}}, {inited, kShutDown}, 0},
        {"the input's end inside a message",
         {{0, init + Framed(kShutdown) + "Content-Length: 10\r\n\r\n{"}},
         {inited, kShutDown, Logged()},
         0},
        {"shutdown after a change: the check first",
         {{0, init + Framed(Open("file:///a.c", "{(}")) + Framed(kShutdown) + Framed(kExit)}},
         {inited, Published("file:///a.c", 1, {Diagnostic(0, 0, "KB1", kRound1)}), kShutDown},
         0},
    };
    // Checked case by case, as in the other tests.
    for (const TCase& c : cases)
        ExpectServed(c);
}

} // namespace
} // namespace kolbrant
