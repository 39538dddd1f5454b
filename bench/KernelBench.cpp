// kernel-bench FILE [NAME]: the scan's speed without any I/O. Reads FILE (up
// to 256 MiB of it) into memory once, then feeds it through every block kernel
// this processor has and through FeedByte (or only through the one NAME
// names), and prints each one's speed (median of five passes) and findings,
// after the kernel a scan uses here (KOLBRANT_KERNEL chooses another).

#include "BlockScan.h"
#include "BracketScanner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using namespace kolbrant;

double MedianSeconds(const std::function<void()>& pass) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        pass();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: kernel-bench FILE [portable|avx2|avx512|compress|FeedByte]\n", stderr);
        return 2;
    }
    std::string_view only = argc == 3 ? argv[2] : "";
    auto wanted = [&](std::string_view name) { return only.empty() || only == name; };
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> text(256u << 20);
    in.read(reinterpret_cast<char*>(text.data()), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const double gigabytes = static_cast<double>(text.size()) / 1e9;

    std::printf("kernel in use: %s\n", std::string(ChosenBlockKernel().Name).c_str());
    auto report = [&](const char* name, double seconds, long findings) {
        std::printf("%-9s %6.2f GB/s  %ld findings\n", name, gigabytes / seconds, findings);
    };
    for (const TNamedKernel& kernel : AvailableBlockKernels()) {
        if (!wanted(kernel.Name)) continue;
        long findings = 0;
        double seconds = MedianSeconds([&] {
            findings = 0;
            TBracketScanner scanner(kernel.Kernel);
            scanner.StartRun();
            scanner.BeginFile(argv[1]);
            auto count = [&](const TBracketFinding&) { ++findings; };
            // In pieces of 64 KiB, as the run reads them.
            for (std::size_t at = 0; at < text.size(); at += 65536)
                scanner.FeedBlock(text.data() + at, std::min<std::size_t>(65536, text.size() - at),
                                  count);
        });
        report(std::string(kernel.Name).c_str(), seconds, findings);
    }
    if (!wanted("FeedByte")) return 0;
    long findings = 0;
    double seconds = MedianSeconds([&] {
        findings = 0;
        TBracketScanner scanner;
        scanner.StartRun();
        scanner.BeginFile(argv[1]);
        auto count = [&](const TBracketFinding&) { ++findings; };
        for (std::uint8_t b : text)
            scanner.FeedByte(b, count);
    });
    report("FeedByte", seconds, findings);
    return 0;
}
