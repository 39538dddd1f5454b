#pragma once

#include <algorithm>
#include <cstdint>

namespace kolbrant {

// The values of a progress gauge: a minimum, a maximum and a progress kept
// between them, and what they show.
class TGaugeRange {
public:
    std::int64_t MinValue() const { return minValue_; }
    std::int64_t MaxValue() const { return maxValue_; }
    std::int64_t Progress() const { return progress_; }

    // Setting the maximum below the progress lowers the progress with it.
    void SetMaxValue(std::int64_t value) {
        maxValue_ = std::max(value, minValue_);
        progress_ = std::min(progress_, maxValue_);
    }

    // Clamps the value to the range.
    void SetProgress(std::int64_t value) { progress_ = std::clamp(value, minValue_, maxValue_); }

    // 100 * (progress - min) / (max - min), truncated; 0 when max equals min.
    int PercentDone() const { return static_cast<int>(Share(100)); }

    // The share of a bar this many pixels long that the progress fills.
    int BarWidth(int fullWidth) const { return static_cast<int>(Share(fullWidth)); }

private:
    // 128-bit, so that progress near the 64-bit limit cannot overflow.
    __int128 Share(int whole) const {
        if (maxValue_ == minValue_) return 0;
        return static_cast<__int128>(progress_ - minValue_) * whole / (maxValue_ - minValue_);
    }

    std::int64_t minValue_ = 0;
    std::int64_t maxValue_ = 100;
    std::int64_t progress_ = 0;
};

} // namespace kolbrant
