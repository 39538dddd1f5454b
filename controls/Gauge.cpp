/*
 * Paints a progress bar whose setters keep the progress between the minimum and the maximum. Each
 * setter notes the whole percent before its change, and Changed paints at once only when that
 * percent moved, otherwise queueing an ordinary update.
 */
#include "Gauge.h"

#include <QPainter>

#include <algorithm>

namespace kolbrant {

namespace {

const QColor kMoneyGreen(192, 220, 192);
const QColor kGreen(0, 128, 0);

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::SetMaxValue(std::int64_t value) {
    int before = PercentDone();
    maxValue_ = std::max(value, minValue_);
    progress_ = std::min(progress_, maxValue_);
    Changed(before);
}

void TGauge::SetProgress(std::int64_t value) {
    int before = PercentDone();
    progress_ = std::clamp(value, minValue_, maxValue_);
    Changed(before);
}

int TGauge::PercentDone() const {
    // An empty range shows 0 rather than dividing by zero.
    if (maxValue_ == minValue_) return 0;
    // 128-bit, so that progress near the 64-bit limit cannot overflow.
    auto done = static_cast<__int128>(progress_ - minValue_) * 100;
    return static_cast<int>(done / (maxValue_ - minValue_));
}

void TGauge::Changed(int percentBefore) {
    if (PercentDone() != percentBefore)
        repaint();
    else
        update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.fillRect(inside, kMoneyGreen);
    int barWidth = 0;
    // With a range of 0 to 200, progress 50 and an inside width of 98, the bar is 50 * 98 / 200 =
    // 24 pixels wide.
    if (maxValue_ > minValue_)
        barWidth = static_cast<int>(static_cast<__int128>(progress_ - minValue_) * inside.width() /
                                    (maxValue_ - minValue_));
    QRect bar(inside.left(), inside.top(), barWidth, inside.height());
    painter.fillRect(bar, kGreen);
    // The text is dark over the background and light over the bar.
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, Text());
    // The second, white pass shows only where the bar is.
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, Text());
}

} // namespace kolbrant
