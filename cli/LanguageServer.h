#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace kolbrant {

// Reads up to size bytes the client sent, waiting until some come; returns 0
// at the input's end. May raise (EInOutError, EScanInterrupted): the server
// then ends with that error.
using TReadClient = std::function<std::size_t(unsigned char* buffer, std::size_t size)>;

// Writes bytes to the client at once; raises EInOutError when it cannot.
using TWriteClient = std::function<void(std::string_view bytes)>;

// The exit code of a server whose client sent "exit" after "shutdown", and
// of one that ended otherwise ("exit" alone, the input's end before "shutdown").
inline constexpr int kServerShutDown = 0;
inline constexpr int kServerNotShutDown = 1;

// kolbrant-scan --lsp: a Language Server Protocol 3.17 server (JSON-RPC 2.0,
// Content-Length framing) that checks each open document alone, as a file
// of its own with balances from 0, and publishes one Warning diagnostic per
// finding at the block's "{" (the "}" where no "{" is on record) with the
// rule id as its code and the message of --format=gnu. It serves until
// "exit", or until the input ends, and returns the exit code.
//
// Messages that came together are handled together before any check, so
// that changes coming faster than checks are checked once, the last text
// of each document. A malformed message (a header that cannot be read, a
// body past 64 MiB, JSON that does not parse, a member of the wrong type)
// is answered with an error or, where it has no id to answer, told in a
// window/logMessage, and the server goes on.
//
// read is called on a thread of its own, which holds a copy of it and ends
// when it returns 0 or raises; after "exit" the server returns without
// waiting for it. Raises the error read or write raised, and EScanInterrupted
// when a stop is requested (RequestScanStop) while it waits.
int ServeLanguageServer(const TReadClient& read, const TWriteClient& write);

} // namespace kolbrant
