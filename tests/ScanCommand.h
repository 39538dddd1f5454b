#pragma once

#include "TestFiles.h"

#include <string>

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

} // namespace kolbrant::test
