#include "Memory.h"

namespace kolbrant {

// Large pages on Windows need a privilege a user is not given: the hint is
// left unasked.
void AdviseHugePages(void*, std::size_t) {}

} // namespace kolbrant
