# Cross-build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, for std::thread and std::filesystem); tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOLBRANT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLBRANT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLBRANT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLBRANT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOLBRANT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run with no DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine runs the tests (and the tests' discovery while building) with a prefix
# of its own inside the build folder, so that nothing depends on ~/.wine, and
# without its debug messages.
find_program(KOLBRANT_WINE NAMES wine64 wine)
if(KOLBRANT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix ${KOLBRANT_WINE})
endif()
