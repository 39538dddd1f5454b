// Every block kernel this processor runs against FeedByte: the input is cut
// into up to four files, each fed in pieces of random sizes (as they come, and
// scanned detached from what came before, then applied), and any
// difference in findings, bytes fed or the state left aborts. Setting
// KOLBRANT_FUZZ_KERNEL=NAME compares that kernel alone.

#include "KernelComparison.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <iostream>
#include <random>

namespace {

using namespace kolbrant;
using namespace kolbrant::test;

std::vector<TNamedKernel> KernelsToCompare() {
    std::vector<TNamedKernel> kernels = AvailableBlockKernels();
    if (const char* only = std::getenv("KOLBRANT_FUZZ_KERNEL"))
        std::erase_if(kernels, [&](const TNamedKernel& kernel) { return kernel.Name != only; });
    if (kernels.empty()) {
        std::cerr << "no such kernel here\n";
        std::abort();
    }
    return kernels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<TNamedKernel> kernels = KernelsToCompare();
    FuzzedDataProvider input(data, size);
    auto fileCount = input.ConsumeIntegralInRange<unsigned>(1, 4);
    auto splitSeed = input.ConsumeIntegral<std::uint64_t>();
    auto largestPiece = input.ConsumeIntegralInRange<std::size_t>(1, 9000);
    TFiles files;
    for (unsigned i = 1; i < fileCount; ++i)
        files.push_back(input.ConsumeRandomLengthString(size));
    files.push_back(input.ConsumeRemainingBytesAsString());

    const TOutcome expected = ByteByByte(files);
    for (const TNamedKernel& kernel : kernels)
        for (auto feed : {InBlocks, InDetachedPieces}) {
            std::mt19937_64 random(splitSeed);
            TOutcome got = feed(files, kernel.Kernel, [&](std::size_t) {
                return 1 + static_cast<std::size_t>(random() % largestPiece);
            });
            if (got != expected) {
                std::cerr << "kernel " << kernel.Name
                          << (feed == InBlocks ? "" : " in detached pieces")
                          << " differs from FeedByte\n  FeedByte: " << expected << "\n  "
                          << kernel.Name << ": " << got << "\n";
                std::abort();
            }
        }
    return 0;
}
