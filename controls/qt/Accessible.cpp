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
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // A screen reader tells the share done, as the bar shows it.
        if (kind == QAccessible::Value) return gauge_->Text();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return QVariant::fromValue(gauge_->Progress()); }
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
