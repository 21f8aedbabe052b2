#include "screens/platform/Platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

// What the desktop platforms share: a window shown is on the screen at once,
// and a program whose last screen has closed ends.

namespace kelumo {

// Qt 6.4's painter takes a paint device's pixel ratio as 1 where it is
// less (QPainterPrivate::effectiveDevicePixelRatio), while the backing
// store, its clipping and its flushes are scaled by it: under a
// QT_SCALE_FACTOR below 1 every widget is drawn unscaled, from its top
// left, and only the parts its scaled clip lets through reach the screen.
// Such a factor is taken from Qt before the application reads it, and the
// screens are drawn at it by their own scale; from 1 up Qt scales them.
double Platform::environmentScale()
{
    static const double scale = [] {
        // Once the application object exists, Qt has read the factor.
        if (QCoreApplication::instance())
            return 1.0;
        bool valid = false;
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&valid);
        if (!valid || factor <= 0 || factor >= 1)
            return 1.0;
        qunsetenv("QT_SCALE_FACTOR");
        return factor;
    }();
    return scale;
}

void Platform::whenFirstOnScreen(QWidget &, std::function<void(std::chrono::milliseconds)> shown)
{
    shown(std::chrono::milliseconds(0));
}

void Platform::firstScreenOver(QWidget &)
{
}

void Platform::runEnded()
{
    QCoreApplication::quit();
}

} // namespace kelumo
