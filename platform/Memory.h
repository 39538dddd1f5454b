#pragma once

#include <cstddef>

namespace kolbrant {

// Asks the system to back this memory (aligned to 2 MiB, a whole number of
// 2 MiB long) with huge pages, where it offers them: filling it then costs
// a page fault per 2 MiB instead of one per 4 KiB. A hint; nothing changes
// where it is not taken.
void AdviseHugePages(void* memory, std::size_t bytes);

} // namespace kolbrant
