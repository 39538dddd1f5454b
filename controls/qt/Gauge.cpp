#include "Gauge.h"

#include <QAccessible>
#include <QPainter>

namespace kolbrant {

namespace {

const QColor kMoneyGreen(192, 220, 192);
const QColor kGreen(0, 128, 0);

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::SetMaxValue(std::int64_t value) {
    Change([&] { range_.SetMaxValue(value); });
}

void TGauge::SetProgress(std::int64_t value) {
    Change([&] { range_.SetProgress(value); });
}

// Only what is drawn counts: a step that moves neither the text nor the bar
// paints nothing, so that a run over many files does not repaint the gauge
// with every file.
template <class TChange> void TGauge::Change(TChange change) {
    int percentBefore = PercentDone(), barBefore = BarWidth();
    change();
    if (PercentDone() != percentBefore) {
        repaint();
        // Screen readers hear of each whole percent, as the eye sees it.
        QAccessibleValueChangeEvent changed(this, QVariant::fromValue(Progress()));
        QAccessible::updateAccessibility(&changed);
    } else if (BarWidth() != barBefore) {
        update();
    }
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inside = InnerRect();
    painter.fillRect(rect(), palette().color(QPalette::WindowText)); // the single border
    painter.fillRect(inside, kMoneyGreen);
    QRect bar(inside.left(), inside.top(), BarWidth(), inside.height());
    painter.fillRect(bar, kGreen);
    // The text is dark over the background and light over the bar.
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, Text());
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, Text());
}

} // namespace kolbrant
