#pragma once

class QObject;
class QAccessibleInterface;
class QString;

namespace kolbrant {

// What screen readers learn of our controls (AT-SPI on Linux): the form is
// a window, a label is text, the gauge a progress bar whose value is its
// progress. Installed by the application object as Qt's factory.
QAccessibleInterface* AccessibleControl(const QString& className, QObject* object);

} // namespace kolbrant
