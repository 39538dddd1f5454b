#pragma once

#include "TestFiles.h"

#include <string>
#include <vector>

namespace kolbrant::test {

// The kolbrant-scan of this build (KOLBRANT_SCAN_COMMAND, set for each test
// program that runs it); under wine relative to the test program, as a build
// folder's path is no Windows path there.
inline const std::string& ScanCommand() {
#ifdef _WIN32
    static const std::string command = BesideTestProgram(KOLBRANT_SCAN_COMMAND);
#else
    static const std::string command = KOLBRANT_SCAN_COMMAND;
#endif
    return command;
}

// Runs that kolbrant-scan with these arguments in workingDir, input on its
// standard input.
inline TProcessResult RunScanCommand(const std::vector<std::string>& arguments,
                                     const std::string& input, const std::string& workingDir) {
    std::vector<std::string> argv = {ScanCommand()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    TProcessOptions options;
    options.Stdin = input;
    return RunProcess(argv, workingDir, options);
}

} // namespace kolbrant::test
