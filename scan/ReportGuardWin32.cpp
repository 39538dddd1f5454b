#include "ReportGuard.h"

namespace kolbrant {

// A report is created with a share mode that lets others read only, so an
// input that is a report (or a link to one) fails to open with the sharing
// violation, 32.
bool ListsAnyOf(const std::vector<std::string>&, const std::vector<std::uint64_t>*,
                const std::vector<TFileIdentity>&) {
    return false;
}

} // namespace kolbrant
