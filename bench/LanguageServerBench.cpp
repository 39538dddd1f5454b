// language-server-bench KOLBRANT_SCAN [RUNS]: how fast kolbrant-scan --lsp
// answers a change. Starts the server on pipes as an editor does, opens a
// document of 4 MiB with 1,000 findings (CR LF lines, a non-ASCII line now
// and then, so that positions are counted in UTF-16), then times RUNS
// didChange notifications (default 20) of each kind, from the first byte
// written to the last byte of the publishDiagnostics that answers it (the
// client's own making of the message and reading of the answer left out): the
// whole text sent again, and one character typed (an incremental change);
// then one character typed into a document of 4 MiB without a finding.
// Prints the median and the slowest of each.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDocumentSize = 4u << 20;
constexpr int kFindings = 1000;

// C-like text: balanced blocks, every so many bytes one that lacks a ")".
std::string MakeDocument(int findings) {
    std::string text;
    const std::size_t every = kDocumentSize / kFindings;
    std::size_t nextFinding = every / 2;
    int found = 0, line = 0;
    while (text.size() < kDocumentSize - 200) {
        if (++line % 40 == 0) text += "// žluťoučký kůň úpěl ďábelské ódy 😀\r\n";
        if (found < findings && text.size() >= nextFinding) {
            text += "int f" + std::to_string(found) + "(int a) { return g((a, 1); }\r\n";
            ++found;
            nextFinding += every;
        } else {
            text += "    if (x[i] > y) { z = h(x[i], y[j]); }\r\n";
        }
    }
    if (found != findings) throw std::runtime_error("the document holds too few findings");
    text.resize(kDocumentSize, ' ');
    return text;
}

class TServer {
public:
    explicit TServer(const char* program) {
        int toServer[2], fromServer[2];
        if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toServer[0], 0);
            ::dup2(fromServer[1], 1);
            ::close(toServer[1]);
            ::close(fromServer[0]);
            ::execl(program, program, "--lsp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toServer[0]);
        ::close(fromServer[1]);
        in_ = toServer[1];
        out_ = fromServer[0];
    }

    ~TServer() {
        ::close(in_);
        ::close(out_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    // A message as the client writes it; made before a timing starts.
    static std::string Framed(const json& message) {
        std::string body = message.dump();
        return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    void Send(const json& message) { Write(Framed(message)); }

    void Write(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t wrote = ::write(in_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) throw std::runtime_error("the server stopped reading");
            done += static_cast<std::size_t>(wrote);
        }
    }

    // The next message's body, as bytes; parsed by the caller after timing.
    std::string ReceiveBody() {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            Fill();
        std::size_t length = std::stoul(buffer_.substr(std::strlen("Content-Length: ")));
        while (buffer_.size() < end + 4 + length)
            Fill();
        std::string body = buffer_.substr(end + 4, length);
        buffer_.erase(0, end + 4 + length);
        return body;
    }

    // The diagnostics published for this version, waited for.
    std::string ReceivePublished(int version) {
        const std::string wanted = "\"version\":" + std::to_string(version) + "}";
        for (;;) {
            std::string body = ReceiveBody();
            if (body.find("publishDiagnostics") != std::string::npos &&
                body.ends_with(wanted + "}"))
                return body;
        }
    }

private:
    void Fill() {
        char chunk[65536];
        ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got <= 0) throw std::runtime_error("the server ended");
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

json Notification(const char* method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

void Report(const char* what, std::vector<double> milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%-44s median %6.1f ms, slowest %6.1f ms (%zu runs)\n", what,
                milliseconds[milliseconds.size() / 2], milliseconds.back(), milliseconds.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: language-server-bench KOLBRANT_SCAN [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc == 3 ? std::stoi(argv[2]) : 20;
    const std::string document = MakeDocument(kFindings);
    TServer server(argv[1]);
    server.Send({{"jsonrpc", "2.0"},
                 {"id", 1},
                 {"method", "initialize"},
                 {"params", {{"processId", nullptr}, {"capabilities", json::object()}}}});
    std::printf("position encoding: %s\n",
                json::parse(server.ReceiveBody())["result"]["capabilities"]["positionEncoding"]
                    .get<std::string>()
                    .c_str());
    server.Send(Notification("initialized", json::object()));

    int version = 0;
    // Sends a message and waits for the diagnostics of the version it makes:
    // the milliseconds between, and how many diagnostics came.
    auto timed = [&](const std::string& uri, const char* method, json params) {
        params["textDocument"]["uri"] = uri;
        params["textDocument"]["version"] = ++version;
        std::string bytes = TServer::Framed(Notification(method, std::move(params)));
        auto start = Clock::now();
        server.Write(bytes);
        std::string body = server.ReceivePublished(version);
        double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return std::pair(elapsed, json::parse(body)["params"]["diagnostics"].size());
    };
    auto open = [&](const std::string& uri, const std::string& text, std::size_t findings) {
        auto [opened, diagnostics] = timed(
            uri, "textDocument/didOpen", {{"textDocument", {{"languageId", "c"}, {"text", text}}}});
        std::printf("%s: %zu bytes, %zu diagnostics; opened in %.1f ms\n", uri.c_str(), text.size(),
                    diagnostics, opened);
        if (diagnostics != findings) throw std::runtime_error("the open was answered wrong");
    };
    auto change = [&](const std::string& uri, json changes, std::size_t findings) {
        auto [elapsed, diagnostics] =
            timed(uri, "textDocument/didChange", {{"contentChanges", std::move(changes)}});
        if (diagnostics != findings)
            throw std::runtime_error("a change was answered with other findings");
        return elapsed;
    };
    // A letter typed into a line in the middle of a document, then taken back.
    auto typeOrTakeBack = [](int i) {
        const json at = {{"line", 50000}, {"character", 4}};
        json range = {{"start", at}, {"end", i % 2 ? json{{"line", 50000}, {"character", 5}} : at}};
        return json{{{"range", range}, {"text", i % 2 ? "" : "x"}}};
    };

    const std::string big = "file:///bench/big.c", clean = "file:///bench/clean.c";
    open(big, document, kFindings);
    std::vector<double> whole, typed, typedClean;
    for (int i = 0; i < runs; ++i)
        whole.push_back(change(big, {{{"text", document}}}, kFindings));
    for (int i = 0; i < runs; ++i)
        typed.push_back(change(big, typeOrTakeBack(i), kFindings));
    open(clean, MakeDocument(0), 0);
    for (int i = 0; i < runs; ++i)
        typedClean.push_back(change(clean, typeOrTakeBack(i), 0));
    Report("didChange, the whole 4 MiB text:", whole);
    Report("didChange, one character typed:", typed);
    Report("the same, in 4 MiB without a finding:", typedClean);

    server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    server.ReceiveBody();
    server.Send(Notification("exit", nullptr));
    return 0;
}
