// A library for LD_PRELOAD that makes every allocation of at least
// KOLBRANT_NO_MEMORY_FROM bytes (and, where KOLBRANT_NO_MEMORY_TO is set,
// below that many) fail, as when memory runs out. For programs built without
// sanitizers only: a sanitized program has an allocator of its own.

#include <cerrno>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
    static const char* text = std::getenv("KOLBRANT_NO_MEMORY_FROM");
    static const unsigned long from = text ? std::strtoul(text, nullptr, 10) : 0;
    static const char* toText = std::getenv("KOLBRANT_NO_MEMORY_TO");
    static const unsigned long to = toText ? std::strtoul(toText, nullptr, 10) : 0;
    if (from > 0 && size >= from && (to == 0 || size < to)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
