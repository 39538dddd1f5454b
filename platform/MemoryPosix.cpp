#include "Memory.h"

#include <sys/mman.h>

namespace kolbrant {

void AdviseHugePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Transparent huge pages given only where asked for (the "madvise"
    // setting, the kernels' default) are taken up here.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace kolbrant
