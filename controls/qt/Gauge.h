#pragma once

#include "GaugeRange.h"

#include <QWidget>

#include <cstdint>

namespace kolbrant {

// A horizontal progress bar painted by itself: single border, background
// clMoneyGreen, bar clGreen, the whole percentage centred as "%d%%".
class TGauge : public QWidget {
public:
    explicit TGauge(QWidget* parent);

    std::int64_t MinValue() const { return range_.MinValue(); }
    std::int64_t MaxValue() const { return range_.MaxValue(); }
    std::int64_t Progress() const { return range_.Progress(); }

    // Setting the maximum below the progress lowers the progress with it.
    void SetMaxValue(std::int64_t value);

    // Clamps the value to the range; repaints at once when the whole
    // percentage changes, so that progress shows while no messages run.
    void SetProgress(std::int64_t value);

    // 100 * (progress - min) / (max - min), truncated; 0 when max equals min.
    int PercentDone() const { return range_.PercentDone(); }

    // The text drawn on the bar.
    QString Text() const { return QStringLiteral("%1%").arg(PercentDone()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect InnerRect() const { return rect().adjusted(1, 1, -1, -1); }
    int BarWidth() const { return range_.BarWidth(InnerRect().width()); }
    // Makes a change of the values, and repaints what it changed.
    template <class TChange> void Change(TChange change);

    TGaugeRange range_;
};

} // namespace kolbrant
