#include "screens/platform/Platform.h"

#include <QtCore/QCoreApplication>

// What the desktop platforms share: a window shown is on the screen at once,
// and a program whose last screen has closed ends.

namespace kelumo {

void Platform::whenFirstOnScreen(QWidget &, std::function<void()> shown)
{
    shown();
}

void Platform::runEnded()
{
    QCoreApplication::quit();
}

} // namespace kelumo
