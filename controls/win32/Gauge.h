#pragma once

#include "Control.h"
#include "GaugeRange.h"

#include <cstdint>
#include <string>

namespace kolbrant {

// A horizontal progress bar painted by itself: single border, background
// clMoneyGreen, bar clGreen, the whole percentage centred as "%d%%".
class TGauge : public TControl {
public:
    explicit TGauge(TForm* form);

    std::int64_t MinValue() const { return range_.MinValue(); }
    std::int64_t MaxValue() const { return range_.MaxValue(); }
    std::int64_t Progress() const { return range_.Progress(); }

    // Setting the maximum below the progress lowers the progress with it.
    void SetMaxValue(std::int64_t value);

    // Clamps the value to the range; repaints at once when the whole
    // percentage changes, so that progress shows while no messages run.
    void SetProgress(std::int64_t value);

    int PercentDone() const { return range_.PercentDone(); }

    // The text drawn on the bar.
    std::string Text() const { return std::to_string(PercentDone()) + "%"; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    RECT InnerRect() const;
    int BarWidth() const;
    // Makes a change of the values, and repaints what it changed.
    template <class TChange> void Change(TChange change);
    void Paint();

    TGaugeRange range_;
};

} // namespace kolbrant
