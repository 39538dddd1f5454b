/*
 * Supplies accessibility interfaces for the application's own widgets. AccessibleControl maps a
 * TGauge to a progress bar whose value, range and step are read from the gauge at each query. It
 * maps a TLabel to static text and a TForm to a window, and returns null for any other object.
 */
#include "Accessible.h"

#include "Form.h"
#include "Gauge.h"
#include "StdControls.h"

#include <QAccessibleWidget>

namespace kolbrant {

namespace {

class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TGaugeAccessible(TGauge* gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar), gauge_(gauge) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return QVariant::fromValue(gauge_->Progress()); }
    // The gauge cannot be changed by assistive tools, so a value they set is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return QVariant::fromValue(gauge_->MaxValue()); }
    QVariant minimumValue() const override { return QVariant::fromValue(gauge_->MinValue()); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TGauge* gauge_;
};

} // namespace

QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    if (auto* gauge = dynamic_cast<TGauge*>(object)) return new TGaugeAccessible(gauge);
    if (auto* label = dynamic_cast<TLabel*>(object))
        return new QAccessibleWidget(label, QAccessible::StaticText);
    if (auto* form = dynamic_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

} // namespace kolbrant
