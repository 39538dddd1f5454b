#include "LanguageServer.h"

#include "BracketScanner.h"
#include "EditorLines.h"
#include "MessageFraming.h"
#include "Printer.h"
#include "ScanStop.h"
#include "TextDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kolbrant {

namespace {

using nlohmann::json;

// JSON-RPC's error codes, and the one the protocol adds.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// window/logMessage's message types; diagnostics' severity.
constexpr int kLogError = 1;
constexpr int kSeverityWarning = 2;
// textDocumentSync's change kind: ranges of the text, not all of it.
constexpr int kIncrementalSync = 2;

// What the thread that reads the client hands over.
struct TIncoming {
    enum class TKind {
        Message,  // Message: a body's JSON
        Unparsed, // Text: why a body is no JSON
        Skipped,  // Text: what the framing skipped
    };
    TKind Kind = TKind::Message;
    json Message;
    std::string Text;
};

// What the reading thread has handed over and the server not yet taken; the
// two threads share it, and the reader may outlive the server.
struct TInbox {
    std::mutex Mutex;
    std::condition_variable Arrived;
    std::vector<TIncoming> Items;
    bool Ended = false;       // the reader gives nothing more
    std::exception_ptr Error; // what read raised, if it ended so
};

TIncoming Parsed(TMessageFraming::TItem item) {
    using enum TMessageFraming::TItem::TKind;
    switch (item.Kind) {
    case BadHeader:
        return {
            TIncoming::TKind::Skipped, {}, "skipped a header that cannot be read: " + item.Text};
    case TooLarge: return {TIncoming::TKind::Skipped, {}, "skipped " + item.Text};
    case Body: break;
    }
    try {
        return {TIncoming::TKind::Message, json::parse(item.Text), {}};
    } catch (const json::parse_error& error) {
        return {TIncoming::TKind::Unparsed, {}, error.what()};
    }
}

// The reading thread: the messages of each read are parsed and handed over
// together, so that the server handles them together.
void ReadClient(TReadClient read, std::shared_ptr<TInbox> inbox) noexcept {
    auto handOver = [&](std::vector<TIncoming>& batch, bool ended, std::exception_ptr error) {
        std::lock_guard lock(inbox->Mutex);
        for (TIncoming& item : batch)
            inbox->Items.push_back(std::move(item));
        inbox->Ended = ended;
        inbox->Error = error;
        inbox->Arrived.notify_one();
    };
    std::vector<TIncoming> batch;
    try {
        TMessageFraming framing;
        std::vector<unsigned char> buffer(64 * 1024);
        for (;;) {
            std::size_t got = read(buffer.data(), buffer.size());
            if (got == 0) {
                if (framing.InsideMessage())
                    batch.push_back(
                        {TIncoming::TKind::Skipped, {}, "the input ended inside a message"});
                handOver(batch, true, nullptr);
                return;
            }
            framing.Add(buffer.data(), got);
            while (std::optional<TMessageFraming::TItem> item = framing.Next())
                batch.push_back(Parsed(std::move(*item)));
            if (!batch.empty()) handOver(batch, false, nullptr);
            batch.clear();
        }
    } catch (...) {
        handOver(batch, true, std::current_exception());
    }
}

// Params that do not fit the method: what is wrong with them.
class EBadParams : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

json& Member(json& object, const std::string& path, const char* name, bool (json::*is)() const,
             const char* what) {
    if (!object.is_object()) throw EBadParams(path + " must be an object");
    auto member = object.find(name);
    if (member == object.end() || !((*member).*is)())
        throw EBadParams(path + "." + name + " must be " + what);
    return *member;
}

json& ObjectAt(json& object, const std::string& path, const char* name) {
    return Member(object, path, name, &json::is_object, "an object");
}

std::string& StringAt(json& object, const std::string& path, const char* name) {
    return Member(object, path, name, &json::is_string, "a string").get_ref<std::string&>();
}

std::int64_t IntegerAt(json& object, const std::string& path, const char* name) {
    return Member(object, path, name, &json::is_number_integer, "an integer").get<std::int64_t>();
}

TTextPosition PositionAt(json& range, const std::string& path, const char* name) {
    json& position = ObjectAt(range, path, name);
    const std::string at = path + "." + name;
    TTextPosition result{IntegerAt(position, at, "line"), IntegerAt(position, at, "character")};
    if (result.Line < 0 || result.Character < 0) throw EBadParams(at + " must not be negative");
    return result;
}

// The diagnostics of a document checked alone: one per finding, where an
// editor shows its block's "{" (or the "}" with no "{" on record).
json Diagnostics(const std::string& text, TPositionEncoding encoding) {
    struct TFound {
        TMissingBracket Missing;
        std::int64_t Count;
        TEditorPosition At;
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The block kernel scans the text, and lines are counted only up to
    // each finding's place.
    TBracketScanner scanner;
    scanner.StartRun();
    scanner.BeginFile({});
    TEditorLines lines;
    lines.Block(bytes, text.size());
    std::vector<TFound> found;
    scanner.FeedBlock(bytes, text.size(), [&](const TBracketFinding& finding) {
        found.push_back({finding.Missing, finding.Count, lines.At(finding.Offset)});
    });
    if (found.empty()) return json::array();

    // The cursor counts columns in bytes: as UTF-16 they need the bytes of
    // the line before the brace, unless every byte is ASCII.
    unsigned char bytesOr = 0;
    for (char c : text)
        bytesOr |= static_cast<unsigned char>(c);
    const bool inBytes = encoding == TPositionEncoding::Utf8 || bytesOr < 0x80;

    json diagnostics = json::array();
    for (const TFound& f : found) {
        const std::int64_t line = f.At.Line - 1;
        std::int64_t character = f.At.Column - 1;
        if (!inBytes)
            character = CharacterCount(
                std::string_view(text).substr(static_cast<std::size_t>(f.At.Offset - character),
                                              static_cast<std::size_t>(character)),
                encoding);
        TBracketFinding finding{{}, 0, f.Missing, f.Count};
        diagnostics.push_back({{"range",
                                {{"start", {{"line", line}, {"character", character}}},
                                 {"end", {{"line", line}, {"character", character + 1}}}}},
                               {"severity", kSeverityWarning},
                               {"source", "kolbrant"},
                               {"code", MissingBracketText(f.Missing).RuleId},
                               {"message", FindingMessage(finding)}});
    }
    return diagnostics;
}

class TServer {
public:
    explicit TServer(const TWriteClient& write) : write_(write) {}

    // Handles what came; returns whether it was "exit".
    bool Handle(TIncoming& incoming) {
        switch (incoming.Kind) {
        case TIncoming::TKind::Skipped: Log(incoming.Text); return false;
        case TIncoming::TKind::Unparsed:
            RespondError(nullptr, kParseError, "Parse error: " + incoming.Text);
            return false;
        case TIncoming::TKind::Message: break;
        }
        return HandleMessage(incoming.Message);
    }

    // Publishes the diagnostics of every document changed since the last
    // check, of its text as it is now.
    void CheckDue() {
        for (const std::string& uri : due_) {
            const TTextDocument& document = documents_.at(uri);
            Notify("textDocument/publishDiagnostics",
                   {{"uri", uri},
                    {"version", document.Version},
                    {"diagnostics", Diagnostics(document.Text, encoding_)}});
        }
        due_.clear();
    }

    int ExitCode() const { return shutDown_ ? kServerShutDown : kServerNotShutDown; }

private:
    bool HandleMessage(json& message) {
        if (!message.is_object()) {
            RespondError(nullptr, kInvalidRequest, "a message must be a JSON object");
            return false;
        }
        auto id = message.find("id");
        const bool request = id != message.end();
        const bool idFits = request && (id->is_number_integer() || id->is_string());
        const json replyId = idFits ? *id : json(nullptr);
        auto method = message.find("method");
        // A response to a request of the server's: it sends none.
        if (method == message.end() && (message.contains("result") || message.contains("error")))
            return false;
        auto refuse = [&](const std::string& what) {
            if (request)
                RespondError(replyId, kInvalidRequest, what);
            else
                Log("a notification was skipped: " + what);
            return false;
        };
        if (message.value("jsonrpc", json()) != "2.0") return refuse("jsonrpc must be \"2.0\"");
        if (method == message.end() || !method->is_string())
            return refuse("method must be a string");
        if (request && !idFits) return refuse("id must be an integer or a string");
        json none;
        auto params = message.find("params");
        json& given = params != message.end() ? *params : none;
        const std::string& name = method->get_ref<const std::string&>();
        if (!request) return HandleNotification(name, given);
        try {
            HandleRequest(name, replyId, given);
        } catch (const EBadParams& bad) {
            RespondError(replyId, kInvalidParams, bad.what());
        }
        return false;
    }

    void HandleRequest(const std::string& method, const json& id, json& params) {
        if (shutDown_) return RespondError(id, kInvalidRequest, "the server is shut down");
        if (method == "initialize") {
            if (initialized_) return RespondError(id, kInvalidRequest, "initialize came before");
            Respond(id, Initialize(params));
            initialized_ = true;
            return;
        }
        if (!initialized_)
            return RespondError(id, kServerNotInitialized, "the server is not initialized");
        if (method == "shutdown") {
            CheckDue(); // what the client sent before is still answered
            shutDown_ = true;
            return Respond(id, nullptr);
        }
        RespondError(id, kMethodNotFound, "no method " + method);
    }

    // Returns whether it was "exit".
    bool HandleNotification(const std::string& method, json& params) {
        if (method == "exit") return true;
        if (!initialized_ || shutDown_) return false;
        try {
            if (method == "textDocument/didOpen")
                DidOpen(params);
            else if (method == "textDocument/didChange")
                DidChange(params);
            else if (method == "textDocument/didSave")
                DidSave(params);
            else if (method == "textDocument/didClose")
                DidClose(params);
        } catch (const EBadParams& bad) {
            Log(method + " was skipped: " + bad.what());
        }
        return false;
    }

    json Initialize(json& params) {
        if (!params.is_object()) throw EBadParams("params must be an object");
        encoding_ = TPositionEncoding::Utf16;
        auto capabilities = params.find("capabilities");
        if (capabilities != params.end() && capabilities->is_object()) {
            auto general = capabilities->find("general");
            if (general != capabilities->end() && general->is_object()) {
                auto encodings = general->find("positionEncodings");
                if (encodings != general->end() && encodings->is_array())
                    for (const json& encoding : *encodings)
                        if (encoding == "utf-8") encoding_ = TPositionEncoding::Utf8;
            }
        }
        return {{"capabilities",
                 {{"positionEncoding", encoding_ == TPositionEncoding::Utf8 ? "utf-8" : "utf-16"},
                  {"textDocumentSync",
                   {{"openClose", true},
                    {"change", kIncrementalSync},
                    {"save", {{"includeText", false}}}}}}},
                {"serverInfo", {{"name", "kolbrant-scan"}, {"version", KOLBRANT_VERSION}}}};
    }

    void DidOpen(json& params) {
        json& item = ObjectAt(params, "params", "textDocument");
        const std::string at = "params.textDocument";
        const std::string& uri = StringAt(item, at, "uri");
        std::int64_t version = IntegerAt(item, at, "version");
        TTextDocument& document = documents_[uri];
        document.Text = std::move(StringAt(item, at, "text"));
        document.Version = version;
        MarkDue(uri);
    }

    // The changes are applied in order; one that is wrong stops them, the
    // document as the changes before it left it.
    void DidChange(json& params) {
        json& item = ObjectAt(params, "params", "textDocument");
        const std::string& uri = StringAt(item, "params.textDocument", "uri");
        std::int64_t version = IntegerAt(item, "params.textDocument", "version");
        TTextDocument& document = OpenDocument(uri);
        json& changes = Member(params, "params", "contentChanges", &json::is_array, "an array");
        std::size_t index = 0;
        for (json& change : changes) {
            const std::string at = "params.contentChanges[" + std::to_string(index++) + "]";
            if (!change.is_object()) throw EBadParams(at + " must be an object");
            std::string& text = StringAt(change, at, "text");
            if (!change.contains("range")) {
                document.Text = std::move(text);
                continue;
            }
            json& range = ObjectAt(change, at, "range");
            TTextPosition start = PositionAt(range, at + ".range", "start");
            TTextPosition end = PositionAt(range, at + ".range", "end");
            if (std::pair(end.Line, end.Character) < std::pair(start.Line, start.Character))
                throw EBadParams(at + ".range ends before it starts");
            document.Replace(start, end, text, encoding_);
        }
        document.Version = version;
        MarkDue(uri);
    }

    void DidSave(json& params) {
        json& item = ObjectAt(params, "params", "textDocument");
        const std::string& uri = StringAt(item, "params.textDocument", "uri");
        TTextDocument& document = OpenDocument(uri);
        if (params.contains("text")) document.Text = std::move(StringAt(params, "params", "text"));
        MarkDue(uri);
    }

    void DidClose(json& params) {
        json& item = ObjectAt(params, "params", "textDocument");
        const std::string uri = StringAt(item, "params.textDocument", "uri");
        OpenDocument(uri);
        documents_.erase(uri);
        std::erase(due_, uri);
        Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    }

    TTextDocument& OpenDocument(const std::string& uri) {
        auto document = documents_.find(uri);
        if (document == documents_.end()) throw EBadParams(uri + " is not open");
        return document->second;
    }

    void MarkDue(const std::string& uri) {
        if (std::find(due_.begin(), due_.end(), uri) == due_.end()) due_.push_back(uri);
    }

    void Send(const json& message) {
        std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
        write_("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    void Respond(const json& id, json result) {
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }

    void RespondError(const json& id, int code, const std::string& message) {
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }

    void Notify(const char* method, json params) {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

    void Log(const std::string& message) {
        Notify("window/logMessage",
               {{"type", kLogError}, {"message", "kolbrant-scan: " + message}});
    }

    const TWriteClient& write_;
    TPositionEncoding encoding_ = TPositionEncoding::Utf16;
    bool initialized_ = false;
    bool shutDown_ = false;
    std::map<std::string, TTextDocument> documents_;
    std::vector<std::string> due_; // documents changed since their last check, in order
};

} // namespace

int ServeLanguageServer(const TReadClient& read, const TWriteClient& write) {
#ifdef __GLIBC__
    // Each change of a large document brings buffers of its size (the body,
    // the parser's, the text): kept in the heap for the next change rather
    // than given back to the system, they are not faulted in afresh each
    // time, which took more than half of a 4 MiB change's answer.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    auto inbox = std::make_shared<TInbox>();
    std::thread reader(ReadClient, read, inbox);
    // A reader that has not ended waits for input that may never come (the
    // client keeps its end open after "exit"): it is left to the process's end.
    struct TReaderEnd {
        std::thread& Reader;
        TInbox& Inbox;
        ~TReaderEnd() {
            std::unique_lock lock(Inbox.Mutex);
            bool ended = Inbox.Ended;
            lock.unlock();
            if (ended)
                Reader.join();
            else
                Reader.detach();
        }
    } readerEnd{reader, *inbox};

    TServer server(write);
    for (;;) {
        std::vector<TIncoming> items;
        bool ended = false;
        std::exception_ptr error;
        {
            std::unique_lock lock(inbox->Mutex);
            while (inbox->Items.empty() && !inbox->Ended) {
                // Waits in steps, so that a stop request is seen meanwhile.
                inbox->Arrived.wait_for(lock, std::chrono::milliseconds(200));
                if (int signal = PendingScanStop()) throw EScanInterrupted(signal);
            }
            items.swap(inbox->Items);
            ended = inbox->Ended;
            error = inbox->Error;
        }
        for (TIncoming& item : items)
            if (server.Handle(item)) return server.ExitCode();
        if (error) std::rethrow_exception(error);
        {
            // What came meanwhile is handled before the check.
            std::lock_guard lock(inbox->Mutex);
            if (!inbox->Items.empty()) continue;
        }
        server.CheckDue();
        if (ended) return server.ExitCode();
    }
}

} // namespace kolbrant
