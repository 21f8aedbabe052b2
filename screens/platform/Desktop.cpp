#include "screens/platform/Platform.h"

#include <QtCore/QCoreApplication>

// What the desktop platforms share: a window shown is on the screen at once,
// and a program whose last screen has closed ends.

namespace kelumo {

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
