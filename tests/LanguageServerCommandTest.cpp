// kolbrant-scan --lsp as a client starts it: a process on pipes.

#include "ScanCommand.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <poll.h>
#include <unistd.h>
#endif

namespace kolbrant {
namespace {

using test::RunProcess;
using test::TProcessOptions;
using test::TProcessResult;
using test::TTempDir;

const std::string kCommand = test::ScanCommand();

std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kInitialize =
    Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
const std::string kShutdown = Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
const std::string kExit = Framed(R"({"jsonrpc":"2.0","method":"exit"})");

// The messages go over the process's own standard input and output, bytes
// as they are (no CR LF made of a LF on Windows); the exit code tells
// whether shutdown came before the end.
TEST(LanguageServerCommand, ServesOnStandardInputAndOutput) {
    TTempDir work;
    const std::string open =
        Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
               R"({"uri":"file:///a.c","languageId":"c","version":1,"text":"x\n{(\r\n}"}}})");
    TProcessResult served = test::RunScanCommand(
        {"--lsp"}, kInitialize + open + kShutdown + kExit + kInitialize, work.Path());
    EXPECT_EQ(served.ExitCode, 0) << served.Stderr;
    EXPECT_EQ(served.Stderr, "");
    const std::string published =
        R"j({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":)j"
        R"j([{"code":"KB1","message":"blok chybí 1x pravá kulatá závorka - )","range":{"end":)j"
        R"j({"character":1,"line":1},"start":{"character":0,"line":1}},"severity":2,)j"
        R"j("source":"kolbrant"}],"uri":"file:///a.c","version":1}})j";
    EXPECT_NE(
        served.Stdout.find(Framed(published) + Framed(R"({"id":2,"jsonrpc":"2.0","result":null})")),
        std::string::npos)
        << served.Stdout;
    EXPECT_TRUE(served.Stdout.starts_with("Content-Length: ")) << served.Stdout;

    EXPECT_EQ(test::RunScanCommand({"--lsp", "--stdio"}, kInitialize + kExit, work.Path()).ExitCode,
              1);
    EXPECT_EQ(test::RunScanCommand({"--lsp"}, kInitialize, work.Path()).ExitCode, 1);
    EXPECT_EQ(test::RunScanCommand({"--lsp"}, kInitialize + kShutdown, work.Path()).ExitCode, 0);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--lsp", "."}, {"--lsp", "--format=gnu"}, {"--stdio"}}) {
        TProcessResult refused = test::RunScanCommand(arguments, kInitialize, work.Path());
        EXPECT_EQ(refused.ExitCode, 2) << arguments.back();
        EXPECT_EQ(refused.Stdout, "") << arguments.back();
    }
}

#ifndef _WIN32
// A server waiting for its client ends on SIGTERM as the command does.
TEST(LanguageServerCommand, ASignalEndsIt) {
    TTempDir work;
    int input[2], output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    TProcessOptions options;
    options.StdinFd = input[0];
    options.StdoutFd = output[1];
    std::string answer;
    options.WhileRunning = [&](pid_t server) {
        ::close(input[0]);
        ::close(output[1]);
        // Once initialize is answered the server is waiting, its signals taken.
        ASSERT_EQ(::write(input[1], kInitialize.data(), kInitialize.size()),
                  static_cast<ssize_t>(kInitialize.size()));
        char chunk[4096];
        pollfd answered{output[0], POLLIN, 0};
        for (ssize_t got; answer.find("serverInfo") == std::string::npos &&
                          ::poll(&answered, 1, 20000) == 1 &&
                          (got = ::read(output[0], chunk, sizeof chunk)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(got));
        ::kill(server, SIGTERM);
    };
    TProcessResult served = RunProcess({kCommand, "--lsp"}, work.Path(), options);
    ::close(input[1]); // held open until then: the server saw no end of its input
    ::close(output[0]);
    EXPECT_NE(answer.find("serverInfo"), std::string::npos) << answer;
    EXPECT_EQ(served.ExitCode, 128 + SIGTERM);
    EXPECT_EQ(served.Stderr, "Prohledávání přerušeno (SIGTERM).\n");
}
#endif

} // namespace
} // namespace kolbrant
